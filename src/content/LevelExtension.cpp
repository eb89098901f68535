#include "content/LevelExtension.h"

#include "content/Level.h"

#include <utility>

namespace orvia {

std::vector<std::shared_ptr<Level>>& LevelExtension::QuickSort(
    std::vector<std::shared_ptr<Level>>& levels, int minIndex, int maxIndex) {
    // Partitions of disjoint ranges do not affect each other, so sorting the smaller side first
    // (recursively) and the larger one in this loop gives exactly the order of the plain
    // "left recursive, right iterative" form while keeping the depth logarithmic.
    while (minIndex < maxIndex) {
        const int pivot = Partition(levels, minIndex, maxIndex);
        if (pivot - minIndex < maxIndex - pivot) {
            QuickSort(levels, minIndex, pivot - 1);
            minIndex = pivot + 1;
        } else {
            QuickSort(levels, pivot + 1, maxIndex);
            maxIndex = pivot - 1;
        }
    }
    return levels;
}

int LevelExtension::Partition(std::vector<std::shared_ptr<Level>>& levels, int minIndex,
                              int maxIndex) {
    const auto pivotDate = levels[maxIndex]->Progress().DateStarted();
    int i = minIndex;
    for (int j = minIndex; j < maxIndex; ++j) {
        if (!(levels[j]->Progress().DateStarted() < pivotDate)) {
            std::swap(levels[i], levels[j]);
            ++i;
        }
    }
    std::swap(levels[i], levels[maxIndex]);
    return i;
}

}  // namespace orvia
