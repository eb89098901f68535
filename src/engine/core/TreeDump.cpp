/*
 * Renders a node subtree as text. Dump starts with an empty string and Append recurses over it,
 * writing a node's line before those of its children, inactive ones included. Line joins the path,
 * the bounds from RectInParent, the node's own active flag and the component names.
 */
#include "engine/core/TreeDump.h"

#include "engine/core/Node.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#if defined(__GNUG__) || defined(__clang__)
#include <cxxabi.h>
#endif

namespace orvia {

std::string TreeDump::Number(float value) {
    // Rounded first, so that -0.001 prints as 0 and 99.999 as 100.
    double rounded = std::round(static_cast<double>(value) * 100.0) / 100.0;
    // Negative zero also equals 0.0; assigning drops its sign, which would otherwise print as -0.
    if (rounded == 0.0) {
        rounded = 0.0;
    }
    std::string text = fmt::format("{:.2f}", rounded);
    // The point stops the stripping, so zeros of the whole part survive: 40.00 becomes 40. and
    // then 40, while 12.50 ends at 12.5.
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

std::string TreeDump::TypeName(const Component& component) {
    const char* mangled = typeid(component).name();
    std::string name = mangled;
#if defined(__GNUG__) || defined(__clang__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with free; on failure the
    // mangled name stays.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled) {
        name = demangled.get();
    }
#endif
    // Drop namespaces and enclosing classes, but not inside template arguments.
    const std::size_t templateStart = name.find('<');
    // Searches backwards from the first '<', or from the end when there is none, so
    // ns::Box<ns::Item> becomes Box<ns::Item>.
    const std::size_t scope = name.rfind("::", templateStart);
    if (scope != std::string::npos) {
        name.erase(0, scope + 2);
    }
    return name;
}

Rect TreeDump::RectInParent(const Node& node) {
    const Rect local = node.LocalRect();
    const Vec2 position = node.LocalPosition();
    const Mat3 transform = MakeTransform(position, node.Rotation(), node.LocalScale());
    // All four corners are needed because rotation can carry any of them to an extreme: at scale
    // 1, a 200 by 40 rect given a quarter turn has bounds of 40 by 200.
    const Vec2 corners[4] = {
        TransformPoint(transform, {local.x, local.y}),
        TransformPoint(transform, {local.x, local.y + local.height}),
        TransformPoint(transform, {local.x + local.width, local.y + local.height}),
        TransformPoint(transform, {local.x + local.width, local.y}),
    };
    return Rect::Bounds(corners);
}

std::string TreeDump::Line(const Node& node) {
    const Rect rect = RectInParent(node);
    std::string line = fmt::format("{} ({}, {}, {}, {}) {} [", node.Path(), Number(rect.x),
                                   Number(rect.y), Number(rect.width), Number(rect.height),
                                   node.ActiveSelf() ? "active" : "inactive");
    bool first = true;
    for (const auto& component : node.Components()) {
        if (!first) {
            line += ", ";
        }
        first = false;
        line += TypeName(*component);
    }
    line += ']';
    return line;
}

void TreeDump::Append(const Node& node, std::string& out) {
    out += Line(node);
    out += '\n';
    for (const auto& child : node.Children()) {
        Append(*child, out);
    }
}

std::string TreeDump::Dump(const Node& root) {
    std::string out;
    Append(root, out);
    return out;
}

}  // namespace orvia
