#pragma once

namespace orvia {

class Node;

// A screen element that the element pool (Pool) hands out and takes back. The root component of
// every pool template implements it; its class is the key the pool files the element under.
// Main thread only.
class IPoolable {
public:
    virtual ~IPoolable() = default;

    // The element's node.
    virtual Node* Transform() = 0;
};

}  // namespace orvia
