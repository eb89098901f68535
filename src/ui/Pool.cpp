/*
 * Keeps idle screen elements in stacks filed by class and builds a new copy when a stack has none
 * to give. Templates are registered by name; Init looks up the asset's entries among those names,
 * files each match under its class and builds the requested copies. Taking moves an element under
 * its new parent and then notifies it, while releasing notifies it first and then parks it. All
 * steps share one registry, and a template must be registered before Init, because copies are made
 * only from what Init has filed.
 */
#include "ui/Pool.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "engine/core/SceneManager.h"
#include "ui/Blocker.h"
#include "ui/IReceiveble.h"
#include "ui/IReleasable.h"
#include "ui/LoadingBlocker.h"
#include "ui/Theme.h"

#include <exception>
#include <map>
#include <optional>
#include <unordered_map>

namespace orvia {

namespace {

// Kept out of the header: the registry, the templates taken from the asset (StoredObjects) and
// the stacks of idle elements (Objects).
struct PoolRegistry {
    // The builder, the class its copies are filed under, the class name for log messages, and the
    // function that finds that class's component on a built node.
    struct Entry {
        LayoutTemplate layout;
        std::type_index type = typeid(void);
        std::string className;
        Component* (*find)(Node&) = nullptr;
    };
    // The transparent comparison lets HasTemplate search with a string_view without making a
    // std::string.
    std::map<std::string, Entry, std::less<>> templates;
    // Filled by Init alone; a class absent here cannot be copied, even when its template is
    // registered.
    std::unordered_map<std::type_index, Entry> storedObjects;
    // Handles rather than pointers, because an element's node can be destroyed while its entry is
    // still in the stack.
    std::unordered_map<std::type_index, std::vector<Handle<Component>>> objects;
    std::unique_ptr<Pool> instance;
    Handle<Node> root;
    // Reset leaves this set, as it leaves the registered templates in place.
    bool builtInsRegistered = false;
};

// Constructed on the first call, so a registration made during static initialisation already finds
// it ready.
PoolRegistry& Registry() {
    static PoolRegistry registry;
    return registry;
}

}  // namespace

void Pool::AddTemplate(TemplateInfo info) {
    PoolRegistry& registry = Registry();
    PoolRegistry::Entry entry{std::move(info.layout), info.type, std::move(info.className), info.find};
    // Copied out first, since the call below moves from the entry that holds the name.
    std::string name = entry.layout.name;
    registry.templates.insert_or_assign(std::move(name), std::move(entry));
}

bool Pool::HasTemplate(std::string_view name) {
    PoolRegistry& registry = Registry();
    return registry.templates.find(name) != registry.templates.end();
}

Pool& Pool::Instance() {
    PoolRegistry& registry = Registry();
    if (!registry.instance) {
        registry.instance = Load();
    }
    if (!registry.builtInsRegistered) {
        // The ui's own elements; the rest of the game registers its templates at start-up.
        registry.builtInsRegistered = true;
        // A template already registered under this name is kept, so the game can supply its own
        // before the first Instance call.
        if (!HasTemplate(Theme::BlockerTemplate)) {
            RegisterTemplate<Blocker>(Theme::BlockerTemplate, &Theme::BuildBlocker);
        }
        if (!HasTemplate(Theme::LoadingBlockerTemplate)) {
            RegisterTemplate<LoadingBlocker>(Theme::LoadingBlockerTemplate, &Theme::BuildLoadingBlocker);
        }
    }
    return *registry.instance;
}

std::unique_ptr<Pool> Pool::Load() {
    const std::optional<nlohmann::json> json = Resources::LoadJson(AssetName);
    if (!json) {
        Log::Error("Created new Pool");
        return std::unique_ptr<Pool>(new Pool({}));
    }
    std::vector<Poolable> objects;
    try {
        // A missing list gives an empty pool, and a missing field takes its default: an entry with
        // only an Element has a count of 0, so Init files its template but builds no copies.
        if (const auto list = json->find("_objects"); list != json->end()) {
            for (const nlohmann::json& item : *list) {
                Poolable entry;
                entry.Element = item.value("Element", std::string());
                entry.PrePoolCount = item.value("PrePoolCount", 0);
                objects.push_back(std::move(entry));
            }
        }
    } catch (const std::exception& error) {
        Log::Error("[Pool] {0} has an entry of the wrong kind ({1}); using an empty pool", AssetName, error.what());
        // Entries read before the bad one are dropped too, so the pool is never half filled.
        objects.clear();
    }
    return std::unique_ptr<Pool>(new Pool(std::move(objects)));
}

Node* Pool::Root() {
    PoolRegistry& registry = Registry();
    if (!registry.root) {
        Node* root = SceneManager::PersistentRoot()->CreateChild("Pool");
        root->SetActive(false);
        registry.root = root;
    }
    return registry.root.Get();
}

void Pool::Init() {
    PoolRegistry& registry = Registry();
    // This call also registers the ui's own templates, which the lookups below may need.
    const Pool& pool = Instance();
    for (const Poolable& entry : pool._objects) {
        if (entry.Element.empty()) {
            continue;
        }
        const auto found = registry.templates.find(entry.Element);
        if (found == registry.templates.end() || found->second.layout.IsEmpty()) {
            Log::Warning("[Pool] No template is registered for element {0}; the entry is skipped", entry.Element);
            continue;
        }
        const PoolRegistry::Entry& info = found->second;
        registry.storedObjects.insert_or_assign(info.type, info);
        registry.objects[info.type].clear();
        for (int i = 0; i < entry.PrePoolCount; ++i) {
            Component* copy = MakeCopy(info.type, info.className, false);
            if (!copy) {
                // Stops at the first failure instead of logging the same error for each remaining
                // copy.
                break;
            }
            copy->GetNode()->SetLocalPosition(Vec2(0.0f));
            registry.objects[info.type].emplace_back(copy);
        }
    }
}

Component* Pool::MakeCopy(std::type_index key, const std::string& className, bool forGet) {
    PoolRegistry& registry = Registry();
    const auto found = registry.storedObjects.find(key);
    if (found == registry.storedObjects.end()) {
        Log::Error("[Pool] Missing reference on object {0}", className);
        return nullptr;
    }
    // Copied by value: a builder may register templates, which must not pull the entry away.
    const PoolRegistry::Entry info = found->second;
    // Built under the inactive holder, so that nothing of it wakes before it is taken.
    Node* node = Root()->CreateChild(info.layout.name);
    try {
        info.layout.build(*node);
    } catch (const std::exception& error) {
        Log::Exception(error);
        // Removes the half-built node, which would otherwise stay under the holder with no stack
        // entry pointing to it.
        Node::DestroyImmediate(node);
        Log::Error("[Pool] Can't create element {0}", className);
        return nullptr;
    }
    Component* component = info.find(*node);
    if (!component) {
        Node::DestroyImmediate(node);
        if (forGet) {
            Log::Error("[Pool] Script {0} not associated on object {1}", className, info.layout.name);
        } else {
            Log::Error("[Pool] Can't create element {0}", className);
        }
        return nullptr;
    }
    return component;
}

Component* Pool::Take(std::type_index key, const std::string& className, Node* parent) {
    // Called for its effects: the asset is loaded and the built-in templates are registered on
    // first use.
    Instance();
    PoolRegistry& registry = Registry();
    Component* element = nullptr;
    if (auto stack = registry.objects.find(key); stack != registry.objects.end()) {
        // Elements that died with a scene are simply dropped.
        while (!element && !stack->second.empty()) {
            // The entry is popped whether or not its element is alive. With a live A below a dead
            // B, the first pass drops B and the second returns A.
            element = stack->second.back().Get();
            stack->second.pop_back();
        }
    }
    if (!element) {
        element = MakeCopy(key, className, true);
    }
    if (!element) {
        return nullptr;
    }
    Node* node = element->GetNode();
    Node* target = parent ? parent : SceneManager::SceneRoot();
    node->SetParent(target, ReparentMode::KeepLocal);
    node->SetAsLastSibling();
    // Told after the move, so OnReceive already sees the new parent and sibling position.
    if (auto* receiver = dynamic_cast<IReceiveble*>(element)) {
        receiver->OnReceive();
    }
    return element;
}

void Pool::ReleaseNode(Node* node) {
    if (!node) {
        return;
    }
    auto* poolable = node->GetComponent<IPoolable>();
    if (!poolable) {
        return;
    }
    Node* root = Root();
    // Already idle: releasing it again would hand it out twice.
    if (node->Parent() == root) {
        return;
    }
    // The key is the component's concrete class, so an element released as a bare node or through
    // a base pointer still goes to the stack that Get searches for that class.
    const std::type_index key = typeid(*poolable);
    if (auto* releasable = dynamic_cast<IReleasable*>(poolable)) {
        releasable->OnRelease();
    }
    node->SetParent(root, ReparentMode::KeepLocal);
    node->SetLocalPosition(Vec2(0.0f));
    Registry().objects[key].emplace_back(dynamic_cast<Component*>(poolable));
}

std::size_t Pool::IdleCount(std::type_index key) {
    PoolRegistry& registry = Registry();
    const auto stack = registry.objects.find(key);
    if (stack == registry.objects.end()) {
        return 0;
    }
    std::size_t count = 0;
    for (const Handle<Component>& element : stack->second) {
        // Dead entries stay in the stack until Take pops them, so they are left out of the count.
        count += element ? 1 : 0;
    }
    return count;
}

void Pool::Reset() {
    PoolRegistry& registry = Registry();
    if (Node* root = registry.root.Get()) {
        // Destroys the idle elements along with their holder; elements in use hang under other
        // parents and are not touched.
        Node::DestroyImmediate(root);
    }
    registry.root.Reset();
    registry.objects.clear();
    registry.storedObjects.clear();
    // The next Instance call loads the asset again, but Init must also run again before anything
    // can be taken, since the filed templates are gone.
    registry.instance.reset();
}

}  // namespace orvia
