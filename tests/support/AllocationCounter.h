#pragma once

namespace orvia::testing {

// Whether the test program counts its allocations: it replaces the global operator new with one
// that counts, except under the sanitizers, which bring their own.
bool CountsAllocations();
// Every operator new of the program so far, on any thread.
long long AllocationCount();

}  // namespace orvia::testing
