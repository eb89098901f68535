#pragma once

#include <memory>
#include <vector>

namespace orvia {

class Level;

// Sorting of level lists by when the player started them. Pure; main thread (it reads the
// levels' progress).
class LevelExtension {
public:
    // Sorts the positions minIndex..maxIndex (inclusive) in place by the progress's
    // DateStarted, latest first, with a Lomuto quicksort whose pivot is the last element.
    // Levels started at the same moment may change their relative order; the result is the
    // same as the textbook recursion's, but the recursion takes the smaller side so that long
    // runs of equal dates cannot exhaust the stack. Returns `levels`.
    static std::vector<std::shared_ptr<Level>>& QuickSort(std::vector<std::shared_ptr<Level>>& levels,
                                                          int minIndex, int maxIndex);

private:
    static int Partition(std::vector<std::shared_ptr<Level>>& levels, int minIndex, int maxIndex);
};

}  // namespace orvia
