#pragma once

#include <functional>
#include <string>
#include <utility>

namespace orvia {

class Node;

// The template of a screen element: the name its copies get and the builder function that fills
// a fresh node with the element's nodes and components (the game's layouts are code, their looks
// come from Theme). View managers and the element pool make their copies from these; an empty
// template (no builder) stands for "not set". A plain value; copies share nothing but the builder.
struct LayoutTemplate {
    std::string name;
    std::function<void(Node&)> build;

    LayoutTemplate() = default;
    LayoutTemplate(std::string templateName, std::function<void(Node&)> builder)
        : name(std::move(templateName)), build(std::move(builder)) {}

    bool IsEmpty() const { return !build; }
};

}  // namespace orvia
