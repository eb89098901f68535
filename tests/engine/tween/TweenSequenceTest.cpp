#include "engine/core/Clock.h"
#include "engine/core/FrameEvents.h"
#include "engine/render/Graphic.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/Sequence.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include "support/LogCapture.h"

#include "support/TweenTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orvia {
namespace {

class Countdown : public Component {
public:
    float FillAmount() const { return _fill; }
    void SetFillAmount(float amount) { _fill = amount; }

private:
    float _fill = 1.0f;
};

class TweenSequenceTest : public test::TweenTestFixture {
protected:
    std::function<void()> Noting(std::string entry) {
        return [this, entry] { journal.push_back(entry); };
    }
};

TEST_F(TweenSequenceTest, AppendIntervalJoinAndCallbacksFollowTheTimeline) {
    // The vanish animation of an item: grow, wait, then shrink and fade out together.
    Node* item = Root()->CreateChild("Item");
    auto* image = item->AddComponent<Graphic>();
    Sequence sequence = Sequence::Create()
                            .Append(Tweens::Scale(item, 1.5f, 0.25f).SetEase(Ease::Linear))
                            .AppendInterval(0.25f)
                            .Append(Tweens::Scale(item, 0.0f, 0.5f).SetEase(Ease::Linear))
                            .Join(Tweens::Fade(image, 0.0f, 0.5f).SetEase(Ease::Linear))
                            .InsertCallback(0.6f, Noting("at 0.6"))
                            .AppendCallback(Noting("at the end"))
                            .OnComplete(Noting("complete"));
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);

    struct Sample {
        int frame;
        float scale;
        float alpha;
        std::vector<std::string> journal;
    };
    const Sample samples[] = {
        {6, 1.2f, 1.0f, {}},
        {15, 1.5f, 1.0f, {}},
        {24, 1.5f, 1.0f, {}},  // in the interval
        {35, 1.25f, 0.833333f, {}},
        {37, 1.15f, 0.766667f, {"at 0.6"}},
        {45, 0.75f, 0.5f, {"at 0.6"}},
        {60, 0.0f, 0.0f, {"at 0.6", "at the end", "complete"}},
    };
    int frame = 0;
    for (const Sample& sample : samples) {
        Step(sample.frame - frame);
        frame = sample.frame;
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_NEAR(item->LocalScale().x, sample.scale, 1e-4f);
        EXPECT_NEAR(image->Alpha(), sample.alpha, 1e-4f);
        EXPECT_EQ(journal, sample.journal);
    }
    EXPECT_EQ(item->LocalScale().x, 0.0f);
    EXPECT_EQ(image->Alpha(), 0.0f);
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(TweenSequenceTest, InsertAndPrependIntervalPlaceItemsInTime) {
    float a = 0.0f;
    float b = 0.0f;
    Sequence sequence = Sequence::Create()
                            .Insert(0.5f, Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { a = v; }).SetEase(Ease::Linear))
                            .Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { b = v; }).SetEase(Ease::Linear))
                            .PrependInterval(0.5f);
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.75f);
    Step(54);  // 0.9 s: nothing has started yet
    EXPECT_EQ(a, 0.0f);
    Step(21);  // 1.25 s
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.0f);
    Step(24);  // 1.65 s
    EXPECT_EQ(a, 1.0f);
    EXPECT_NEAR(b, 0.6f, 1e-4f);
    Step(6);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(TweenSequenceTest, ANestedSequencePlaysInsideItsSlot) {
    float x = 0.0f;
    float y = 0.0f;
    Sequence inner = Sequence::Create()
                         .AppendCallback(Noting("inner begins"))
                         .Append(Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { x = v; }).SetEase(Ease::Linear))
                         .AppendCallback(Noting("inner ends"));
    Sequence outer = Sequence::Create()
                         .AppendInterval(0.25f)
                         .Append(inner)
                         .Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { y = v; }).SetEase(Ease::Linear));
    EXPECT_TRUE(inner.IsNested());
    EXPECT_FLOAT_EQ(outer.Duration(), 1.0f);
    Step(14);
    EXPECT_TRUE(journal.empty());
    Step(16);  // 0.5 s
    EXPECT_EQ(journal, std::vector<std::string>{"inner begins"});
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    Step(24);  // 0.9 s
    EXPECT_EQ(journal, (std::vector<std::string>{"inner begins", "inner ends"}));
    EXPECT_EQ(x, 1.0f);
    EXPECT_NEAR(y, 0.6f, 1e-4f);
    Step(6);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive()) << "killed with its sequence";
}

TEST_F(TweenSequenceTest, LoopedSequencesRestartFromTheStartValuesOrPlayBackwards) {
    struct Sample {
        int frame;
        float scale;
    };
    struct Case {
        LoopType type;
        std::vector<Sample> samples;
        float end;
        std::vector<std::string> journal;  // what the callback at 0 wrote
    };
    // One loop: 1 -> 2 in 0.25 s, then 2 -> 1.5 in 0.25 s; two loops.
    const Case cases[] = {
        {LoopType::Restart, {{6, 1.4f}, {21, 1.8f}, {36, 1.4f}, {51, 1.8f}}, 1.5f, {"begin", "begin"}},
        {LoopType::Yoyo, {{6, 1.4f}, {21, 1.8f}, {36, 1.7f}, {54, 1.4f}}, 1.0f, {"begin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type == LoopType::Restart ? "restart" : "yoyo");
        journal.clear();
        int stepCompletes = 0;
        Node* node = Root()->CreateChild("Icon");
        Sequence sequence = Sequence::Create()
                                .AppendCallback(Noting("begin"))
                                .Append(Tweens::Scale(node, 2.0f, 0.25f).SetEase(Ease::Linear))
                                .Append(Tweens::Scale(node, 1.5f, 0.25f).SetEase(Ease::Linear))
                                .SetLoops(2, c.type)
                                .OnStepComplete([&] { ++stepCompletes; });
        int frame = 0;
        for (const Sample& sample : c.samples) {
            Step(sample.frame - frame);
            frame = sample.frame;
            EXPECT_NEAR(node->LocalScale().x, sample.scale, 1e-4f) << "frame " << frame;
        }
        Step(60 - frame);
        EXPECT_EQ(node->LocalScale().x, c.end);
        EXPECT_EQ(stepCompletes, 2);
        EXPECT_EQ(journal, c.journal);
        EXPECT_FALSE(sequence.IsActive());
    }
}

TEST_F(TweenSequenceTest, AnEndlessCycleCanRestartItselfFromACallbackAndBePaused) {
    // The promotional button's cycle: hidden for a while, shown only when a video is ready,
    // then a countdown, then hidden again; built paused and looping forever.
    Node* button = Root()->CreateChild("PremiumHint");
    auto* countdown = button->AddComponent<Countdown>();
    bool videoReady = false;
    bool enabled = false;
    Sequence flow;
    flow = Sequence::Create()
               .AppendCallback([&] { button->SetLocalScale(0.0f); })
               .AppendInterval(1.0f)
               .AppendCallback([&] {
                   if (!videoReady) {
                       flow.Restart();
                   }
               })
               .Append(Tweens::Scale(button, 1.0f, 0.2f).SetEase(Ease::OutBack))
               .AppendCallback([&] { enabled = true; })
               .Append(Tweens::Fill(countdown, 0.0f, 0.5f).SetEase(Ease::Linear))
               .AppendCallback([&] { enabled = false; })
               .Append(Tweens::Scale(button, 0.0f, 0.2f).SetEase(Ease::InBack))
               .SetLoops(-1)
               .SetAutoKill(false)
               .Pause();
    Step(120);
    EXPECT_EQ(button->LocalScale().x, 1.0f) << "built paused: nothing runs";

    flow.Play();
    Step(90);  // restarted once at 1 s, since no video was ready
    EXPECT_EQ(button->LocalScale().x, 0.0f);
    EXPECT_FALSE(enabled);
    videoReady = true;
    Step(36);  // the cycle restarted at frame 60: now 1.1 s into it, growing
    EXPECT_GT(button->LocalScale().x, 0.0f);
    Step(14);  // 1.333 s: shown, counting down
    EXPECT_EQ(button->LocalScale().x, 1.0f);
    EXPECT_TRUE(enabled);
    EXPECT_NEAR(countdown->FillAmount(), 1.0f - 0.1333f / 0.5f, 1e-3f);
    Step(30);  // 1.833 s: shrinking
    EXPECT_FALSE(enabled);
    EXPECT_LT(button->LocalScale().x, 1.0f);
    Step(10);  // 0.1 s into the second loop: hidden, countdown full again
    EXPECT_EQ(button->LocalScale().x, 0.0f);
    EXPECT_EQ(countdown->FillAmount(), 1.0f);
    EXPECT_EQ(flow.CompletedLoops(), 1);

    flow.Pause();
    Step(120);
    EXPECT_FALSE(flow.IsPlaying());
    EXPECT_EQ(button->LocalScale().x, 0.0f);
    EXPECT_FALSE(enabled);

    // Moved to its beginning and played, the cycle runs its opening callback again.
    button->SetLocalScale(1.0f);
    flow.Goto(0.0f);
    flow.Play();
    Step(1);
    EXPECT_EQ(button->LocalScale().x, 0.0f);
    flow.Kill();
}

TEST_F(TweenSequenceTest, CompleteSkipsInnerCallbacksAndGotoJumpsBothWays) {
    Node* node = Root()->CreateChild("Node");
    Sequence sequence = Sequence::Create()
                            .Append(Tweens::AnchoredPositionX(node, 100.0f, 0.5f).SetEase(Ease::Linear))
                            .AppendCallback(Noting("middle"))
                            .Append(Tweens::AnchoredPositionY(node, 50.0f, 0.5f).SetEase(Ease::Linear))
                            .SetAutoKill(false)
                            .OnComplete(Noting("complete"));
    sequence.Goto(0.75f);
    EXPECT_EQ(node->AnchoredPosition(), Vec2(100.0f, 25.0f));
    sequence.Goto(0.25f);
    EXPECT_EQ(node->AnchoredPosition(), Vec2(50.0f, 0.0f));
    sequence.Complete();
    EXPECT_EQ(node->AnchoredPosition(), Vec2(100.0f, 50.0f));
    EXPECT_EQ(journal, std::vector<std::string>{"complete"});
    // Played again from the start, the inner callback fires on the way.
    sequence.Restart();
    EXPECT_EQ(node->AnchoredPosition(), Vec2(0.0f, 0.0f));
    Step(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"complete", "middle", "complete"}));
}

TEST_F(TweenSequenceTest, ACallbackMayKillOrRestartItsOwnSequence) {
    // Killed by its own callback: the tween that starts at the same moment never writes.
    int writes = 0;
    Sequence killer;
    killer = Sequence::Create()
                 .AppendInterval(0.1f)
                 .AppendCallback([&] { killer.Kill(); })
                 .Join(Tweens::Value(0.0f, 1.0f, 0.5f, [&](float) { ++writes; }));
    Step(10);
    EXPECT_FALSE(killer.IsActive());
    EXPECT_EQ(writes, 0);

    // Restarted by its own callback: it plays again from the top, callbacks at 0 included.
    int starts = 0;
    int checks = 0;
    Sequence again;
    again = Sequence::Create()
                .AppendCallback([&] { ++starts; })
                .AppendInterval(0.1f)
                .AppendCallback([&] {
                    if (checks++ < 2) {
                        again.Restart();
                    }
                });
    Step(30);
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(checks, 3);
    EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenSequenceTest, TheSequenceOwnsItsTweens) {
    LogCapture log;
    Node* node = Root()->CreateChild("Node");
    int innerKills = 0;
    Tween inner = Tweens::Scale(node, 2.0f, 0.5f).SetEase(Ease::Linear).OnKill([&] { ++innerKills; });
    Tween forever = Tweens::Scale(node, 3.0f, 0.5f).SetLoops(-1);
    Sequence sequence = Sequence::Create().Append(inner).Append(forever);
    EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f) << "a tween that loops forever counts once in a sequence";
    EXPECT_TRUE(log.Contains("plays once inside a sequence"));

    // The inner tween is driven by the sequence only.
    inner.Pause();
    inner.Kill();
    EXPECT_TRUE(log.Contains("Pause is ignored on a tween inside a sequence"));
    EXPECT_TRUE(inner.IsActive());
    Step(15);
    EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-4f);

    // A started sequence takes no more tweens, and a tween can be in one sequence only.
    log.Clear();
    Tween refused = Tweens::Scale(node, 1.0f, 0.5f);
    sequence.Append(refused);
    EXPECT_TRUE(log.Contains("has started"));
    refused.Kill();
    Sequence other = Sequence::Create().Append(inner);
    EXPECT_TRUE(log.Contains("already playing or in a sequence"));
    EXPECT_FLOAT_EQ(other.Duration(), 0.0f);

    sequence.Kill();
    EXPECT_FALSE(inner.IsActive());
    EXPECT_FALSE(forever.IsActive());
    EXPECT_EQ(innerKills, 1);
    Step(15);
    EXPECT_NEAR(node->LocalScale().x, 1.5f, 1e-4f) << "nothing moves after the kill";
}

TEST_F(TweenSequenceTest, ASequenceCanBeAwaitedAndReplaced) {
    // The strip icon's found animation: killed and rebuilt when it is asked for again.
    Node* icon = Root()->CreateChild("Icon");
    auto* image = icon->AddComponent<Graphic>();
    auto play = [&] {
        Tweens::Kill(icon);
        Tweens::Kill(image);
        return Sequence::Create()
            .Append(Tweens::Scale(icon, 0.0f, 0.5f).SetEase(Ease::InBack))
            .Join(Tweens::Fade(image, 0.0f, 0.5f).SetEase(Ease::InOutCubic));
    };
    Sequence first = play();
    Step(10);
    Sequence second = play();
    EXPECT_FALSE(first.IsActive());
    EXPECT_EQ(TweenManager::ActiveCount(), 1u);
    Step(30);
    EXPECT_EQ(icon->LocalScale().x, 0.0f);
    EXPECT_EQ(image->Alpha(), 0.0f);
    EXPECT_FALSE(second.IsActive());
}

}  // namespace
}  // namespace orvia
