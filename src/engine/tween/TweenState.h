#pragma once

#include "engine/tween/Ease.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

namespace orvia {

// One entry on a sequence's timeline: a tween it owns, or a callback (child is null).
struct SequenceItem {
    double start = 0.0;
    TweenState* child = nullptr;
    std::function<void()> callback;
    bool reached = false;  // the playhead has passed this callback in the current loop
};

// The getter and setter of a free-value tween, kept inside the pooled state so that the tween's
// reader and writer can reach them through a plain pointer.
struct FloatAccess {
    std::function<float()> get;
    std::function<void(float)> set;
};
struct Vec2Access {
    std::function<Vec2()> get;
    std::function<void(Vec2)> set;
};
struct ColorAccess {
    std::function<Color()> get;
    std::function<void(Color)> set;
};

// The pooled state behind a Tween handle, owned by TweenManager; engine-internal, nothing
// outside the tween files includes it. The fields read on every step come first so that
// stepping thousands of tweens touches as little memory as possible. Main thread only.
struct alignas(64) TweenState {
    // --- Read on every step (the first two cache lines) --------------------------------------
    double time = 0.0;      // position on the timeline, the delay included
    double delay = 0.0;
    double duration = 0.0;  // one loop (for a sequence: the span of its timeline)
    float timeScale = 1.0f;
    float overshoot = Easing::BackOvershoot;
    int loops = 1;  // negative: forever
    int loopIndex = 0;
    std::uint32_t version = 0;  // bumped by every jump (restart, goto, complete, kill)
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    UpdateType update = UpdateType::Scaled;
    bool isSequence = false;
    bool playing = true;
    bool started = false;
    bool complete = false;
    bool killed = false;
    bool autoKill = true;
    bool hasCustomEase = false;
    bool hasOnUpdate = false;
    bool relative = false;
    void* target = nullptr;
    TweenWriter write = nullptr;
    Object::Life* targetLife = nullptr;  // kept alive by targetToken
    Object::Life* linkLife = nullptr;    // kept alive by linkToken
    TweenState* parent = nullptr;        // the sequence this tween belongs to
    TweenValue start{0.0f};
    TweenValue change{0.0f};
    TweenValue end{0.0f};  // until the start is captured: the requested end (or offset)

    // --- Set up once, read on events -------------------------------------------------------
    double seqPos = 0.0;  // a sequence's last applied position within one loop
    TweenReader read = nullptr;
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // bumped on kill: older handles stop resolving
    bool fromSet = false;
    bool locked = false;  // a sequence that takes no more items
    bool free = true;     // sitting in the pool, unused
    std::shared_ptr<Object::Life> targetToken;
    std::shared_ptr<Object::Life> linkToken;
    const Object* targetObject = nullptr;
    const Object* linkObject = nullptr;
    EaseCurve customEase;
    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    std::function<void()> onKill;
    std::variant<std::monostate, FloatAccess, Vec2Access, ColorAccess> access;
    std::vector<SequenceItem> items;  // sorted by start; equal starts keep their order
    double lastInsert = 0.0;
    std::vector<TweenAwaiter*> awaiters;

    bool IsInfinite() const { return loops < 0; }
    // Delay plus every loop; infinity for a tween that loops forever.
    double FullTime() const {
        return IsInfinite() ? std::numeric_limits<double>::infinity() : delay + duration * loops;
    }

    // Back to a fresh state for reuse, keeping the index, the generation and the vectors'
    // capacity (so that a recycled sequence allocates nothing for its items).
    void Clear() {
        time = delay = duration = seqPos = 0.0;
        start = change = end = TweenValue(0.0f);
        target = nullptr;
        read = nullptr;
        write = nullptr;
        targetLife = linkLife = nullptr;
        parent = nullptr;
        timeScale = 1.0f;
        overshoot = Easing::BackOvershoot;
        loops = 1;
        loopIndex = 0;
        ease = Ease::OutQuad;
        loopType = LoopType::Restart;
        update = UpdateType::Scaled;
        isSequence = false;
        playing = true;
        started = complete = killed = false;
        autoKill = true;
        relative = fromSet = locked = hasCustomEase = hasOnUpdate = false;
        targetToken.reset();
        linkToken.reset();
        targetObject = linkObject = nullptr;
        customEase = nullptr;
        onStart = nullptr;
        onUpdate = nullptr;
        onStepComplete = nullptr;
        onComplete = nullptr;
        onKill = nullptr;
        access = std::monostate{};
        items.clear();
        lastInsert = 0.0;
        awaiters.clear();
    }
};

}  // namespace orvia
