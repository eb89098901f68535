#pragma once

#include "engine/core/Clock.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvia::test {

// Steps whole frames the way the application does: clock, frame start, the tween hook, then
// the end-of-frame destruction of nodes. Tween tests derive from it.
class TweenTestFixture : public ::testing::Test {
protected:
    static constexpr std::chrono::nanoseconds FrameSpan{16'666'667};  // 60 Hz

    void SetUp() override {
        Time::SetClock(&clock);
        TweenManager::Install();
        TweenManager::Reset();
    }
    void TearDown() override {
        TweenManager::Reset();
        SceneManager::Reset();
        Time::SetClock(nullptr);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(FrameSpan);
            Time::BeginFrame();
            FrameEvents::PostUpdate().Invoke();
            Node::FlushDestroyed();
        }
    }

    Node* Root() { return SceneManager::SceneRoot(); }

    FakeClock clock;
    // Lives as long as the fixture, so that callbacks still pending at TearDown may write to it.
    std::vector<std::string> journal;
};

}  // namespace orvia::test
