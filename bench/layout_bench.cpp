// What the frame's layout pass costs on a large screen: a column of 500 rows, each a row of 9
// elements (5 001 laid-out nodes, more than any screen of the game holds). A full rebuild after
// the screen changes width (every rect moves), a rebuild that finds nothing to change, one row
// added to the list, and an idle pass, which must cost next to nothing and allocate nothing.

#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/layout/LayoutElement.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/layout/VerticalLayoutGroup.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Every allocation of the program, so that a benchmark can report how many a pass made.
std::atomic<std::uint64_t> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace {

using namespace orvia;

constexpr int Rows = 500;
constexpr int Columns = 9;
constexpr int NodeCount = 1 + Rows * (1 + Columns);

void AddRow(Node* list, int index) {
    Node* row = list->CreateChild("Row" + std::to_string(index));
    auto* layout = row->AddComponent<HorizontalLayoutGroup>();
    layout->SetSpacing(4);
    layout->SetPadding({8, 8, 2, 2});
    for (int c = 0; c < Columns; ++c) {
        Node* cell = row->CreateChild("Cell" + std::to_string(c));
        auto* element = cell->AddComponent<LayoutElement>(100.0f, 40.0f);
        element->SetMinWidth(20);
        element->SetFlexibleWidth(c % 3 == 0 ? 1.0f : -1.0f);
    }
}

Node* BuildList() {
    Node* list = SceneManager::SceneRoot()->CreateChild("List");
    list->SetSizeDelta({1000, 25000});
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(2);
    column->SetForcesChildExpandHeight(false);
    for (int r = 0; r < Rows; ++r) {
        AddRow(list, r);
    }
    LayoutRebuilder::RunLayoutPass();
    return list;
}

void FullRebuildAfterResize(benchmark::State& state) {
    Node* list = BuildList();
    float width = 1000;
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        width = width == 1000 ? 1010 : 1000;
        list->SetSizeDelta({width, 25000});
        LayoutRebuilder::RunLayoutPass();
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
    state.counters["nodes"] = NodeCount;
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    SceneManager::Reset();
}
BENCHMARK(FullRebuildAfterResize)->Unit(benchmark::kMillisecond);

void RebuildWithoutChanges(benchmark::State& state) {
    Node* list = BuildList();
    for (auto _ : state) {
        LayoutRebuilder::MarkLayoutForRebuild(list);
        LayoutRebuilder::RunLayoutPass();
    }
    state.SetItemsProcessed(state.iterations() * NodeCount);
    SceneManager::Reset();
}
BENCHMARK(RebuildWithoutChanges)->Unit(benchmark::kMillisecond);

void AddOneRow(benchmark::State& state) {
    Node* list = BuildList();
    int added = 0;
    for (auto _ : state) {
        AddRow(list, Rows + added++);
        LayoutRebuilder::RunLayoutPass();
        state.PauseTiming();
        Node::DestroyImmediate(list->Child(list->ChildCount() - 1));
        LayoutRebuilder::RunLayoutPass();
        state.ResumeTiming();
    }
    SceneManager::Reset();
}
BENCHMARK(AddOneRow)->Unit(benchmark::kMillisecond);

void IdlePass(benchmark::State& state) {
    BuildList();
    LayoutRebuilder::RunLayoutPass();
    const std::uint64_t before = allocations.load();
    for (auto _ : state) {
        LayoutRebuilder::RunLayoutPass();
    }
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    SceneManager::Reset();
}
BENCHMARK(IdlePass)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
