#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "tasks/TypeName.h"
#include "ui/IPoolable.h"
#include "ui/LayoutTemplate.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace orvia {

// One entry of the pool asset: the template of an element (by the name it was registered under)
// and how many copies of it to make at start-up.
struct Poolable {
    std::string Element;
    int PrePoolCount = 0;
};

// The process-wide pool of small screen elements that come and go (transition shields, the
// loading indicator, list buttons, level items, miss markers): Get takes an element of a class
// under a parent, Release hands it back; idle elements wait under one inactive holder node
// "Pool" that survives scene loads, so they are hidden without being deactivated themselves.
// Elements are filed by the class of the IPoolable component on their root; the last one
// released is the first one taken again. Elements taken under a scene object and never released
// die with their scene, and the pool forgets them.
//
// Which templates exist, and how many copies Init makes of each, comes from the settings asset
// "UI/Pool" (resources/UI/Pool.json):
//
//   { "_objects": [ { "Element": "Blocker", "PrePoolCount": 2 }, ... ] }
//
// where each Element names a template registered with RegisterTemplate (the ui's own Blocker
// and LoadingBlocker are registered already; the other subsystems register theirs at start-up,
// before Init). Only classes listed in the asset can be taken. Failures are logged with the
// "[Pool]" messages and Get returns nullptr; callers must cope with that. Static; main thread
// only.
class Pool {
public:
    static constexpr const char* AssetName = "UI/Pool";

    // Makes the start-up copies of every entry of the asset, in list order. An entry of a class
    // seen before replaces its template and empties its stack.
    static void Init();

    // An idle element of class T (or a new copy of its template) as the last child of `parent`
    // (the scene root when null), keeping its local placement; told OnReceive when it is an
    // IReceiveble. Null when the class has no template or the copy failed.
    template <typename T>
    static T* Get(Node* parent) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<IPoolable, T>,
                      "pooled elements are components implementing IPoolable");
        Component* element = Take(typeid(T), TypeName::Of<T>(), parent);
        return element ? dynamic_cast<T*>(element) : nullptr;
    }

    // Parks the element (a node or any of its components) under the holder: OnRelease first
    // when it is an IReleasable, then local position zero. An object without an IPoolable
    // component, or one that is idle already, is left alone.
    template <typename T>
    static void Release(T* element) {
        if (!element) {
            return;
        }
        if constexpr (std::is_base_of_v<Node, T>) {
            ReleaseNode(element);
        } else if constexpr (std::is_base_of_v<Component, T>) {
            ReleaseNode(element->GetNode());
        } else {
            static_assert(std::is_base_of_v<IPoolable, T>, "release a node, a component or a pooled element");
            ReleaseNode(element->Transform());
        }
    }

    // The asset, loaded on first use; an empty one, with the error "Created new Pool", when the
    // resources folder has none.
    static Pool& Instance();
    const std::vector<Poolable>& Objects() const { return _objects; }

    // Makes `build` the template named `name`, whose root carries a component of class T (the
    // key its copies are filed under). A later registration of the name replaces the earlier.
    template <typename T>
    static void RegisterTemplate(std::string name, std::function<void(Node&)> build) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<IPoolable, T>,
                      "pooled elements are components implementing IPoolable");
        AddTemplate(TemplateInfo{LayoutTemplate(std::move(name), std::move(build)), typeid(T), TypeName::Of<T>(),
                                 [](Node& node) -> Component* { return node.GetComponent<T>(); }});
    }
    static bool HasTemplate(std::string_view name);

    // The holder of idle elements, made on first use.
    static Node* Root();
    // Idle elements of class T (tests and diagnostics).
    template <typename T>
    static std::size_t IdleCount() {
        return IdleCount(typeid(T));
    }

    // Forgets the asset, the templates taken from it and every idle element, destroying the
    // holder (tests). Registered templates stay.
    static void Reset();

private:
    using FindComponent = Component* (*)(Node&);
    struct TemplateInfo {
        LayoutTemplate layout;
        std::type_index type;
        std::string className;
        FindComponent find;
    };

    explicit Pool(std::vector<Poolable> objects) : _objects(std::move(objects)) {}

    static void AddTemplate(TemplateInfo info);
    static Component* Take(std::type_index key, const std::string& className, Node* parent);
    // A new copy under the holder, or null (logged). `forGet` picks the message of a copy that
    // lacks its component, as Get and Init report it differently.
    static Component* MakeCopy(std::type_index key, const std::string& className, bool forGet);
    static void ReleaseNode(Node* node);
    static std::size_t IdleCount(std::type_index key);
    static std::unique_ptr<Pool> Load();

    std::vector<Poolable> _objects;
};

}  // namespace orvia
