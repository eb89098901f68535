#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace orvia {

// Base of everything that lives in the scene tree (nodes and components). It carries a name
// and a life token that checked handles watch, so that a tween, task or callback which outlives
// its object finds it gone instead of touching freed memory. Main thread only.
class Object {
public:
    explicit Object(std::string name = {}) : _name(std::move(name)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { _life->alive = false; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    struct Life {
        bool alive = true;
    };
    const std::shared_ptr<Life>& LifeToken() const { return _life; }

private:
    std::string _name;
    std::shared_ptr<Life> _life = std::make_shared<Life>();
};

// A non-owning reference to a node or component that reads as empty once the object is
// destroyed. Copyable, cheap; use it wherever something may outlive the object it refers to.
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) : _object(object), _life(object ? object->LifeToken() : nullptr) {}
    template <typename U>
    Handle(const Handle<U>& other) : _object(other.Get()), _life(other.Get() ? other.Get()->LifeToken() : nullptr) {}

    T* Get() const { return _life && _life->alive ? _object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        _object = nullptr;
        _life.reset();
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    T* _object = nullptr;
    std::shared_ptr<Object::Life> _life;
};

// A callable that runs `action` (a member function, or anything taking T&) on `owner` while it
// lives and does nothing once it is destroyed: for event subscriptions that may outlive their
// subscriber. Arguments the event passes go on to the action.
template <typename T, typename F>
auto WhileAlive(T* owner, F action) {
    return [owner = Handle<T>(owner), action = std::move(action)](auto&&... args) {
        if (T* object = owner.Get()) {
            std::invoke(action, *object, std::forward<decltype(args)>(args)...);
        }
    };
}

}  // namespace orvia
