#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TypeName.h"

#include <vector>

namespace orvia {

// Base of a component that exists once per process and survives scene loads:
// `class TenjinAnalytics : public SingletonComponent<TenjinAnalytics>`. Instance() finds the one
// in the loaded scenes or creates it on a node named after the class; a component that registers
// itself uses SetInstance, which removes a second one. Duplicates found in the scenes are all
// destroyed (with an error in the log) and replaced by a fresh one. While the application closes
// no new instance is created. Main thread only.
template <typename T>
class SingletonComponent : public Component {
public:
    static T* Instance() {
        if (T* registered = _instance.Get()) {
            return registered;
        }
        std::vector<T*> found;
        SceneManager::SceneRoot()->GetComponentsInChildren<T>(found);
        SceneManager::PersistentRoot()->GetComponentsInChildren<T>(found);
        std::erase_if(found, [](T* component) { return component->GetNode()->IsDestroying(); });
        if (found.size() == 1) {
            _instance = found.front();
            found.front()->GetNode()->SetName(TypeName::Of<T>());
            return found.front();
        }
        if (found.size() > 1) {
            Log::Error("You have more than one {} in the scene. You only need 1, it's a singleton!", TypeName::Of<T>());
            for (T* component : found) {
                Node::Destroy(component->GetNode());
            }
        }
        if (MainThreadHelper::IsApplicationClosing()) {
            return nullptr;
        }
        Node* node = SceneManager::PersistentRoot()->CreateChild(TypeName::Of<T>());
        T* created = node->AddComponent<T>();
        _instance = created;
        return created;
    }

    static void SetInstance(T* component) {
        if (!component) {
            return;
        }
        T* registered = _instance.Get();
        if (registered == component) {
            return;
        }
        if (registered) {
            Node::Destroy(component->GetNode());
            return;
        }
        _instance = component;
        if (!MainThreadHelper::IsApplicationClosing()) {
            Node::DontDestroyOnLoad(component->GetNode());
        }
    }

protected:
    SingletonComponent() = default;

private:
    static inline Handle<T> _instance;
};

}  // namespace orvia
