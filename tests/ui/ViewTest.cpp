/*
 * Walks one view by hand through create, open and close, and checks in which order its hooks, stop
 * tokens and static events come. A recording view keeps copies of its four tokens and notes in
 * each hook whether the matching copy has fired yet. Start tokens must fire before their hook and
 * complete tokens after it.
 */
#include "ui/View.h"

#include "engine/core/Node.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// Writes down each hook with the state of the tokens it was handed before the step.
class RecordingView final : public View {
public:
    std::vector<std::string> log;
    std::stop_token openStart, openComplete, closeStart, closeComplete;

    // Call this before the first step. A token is replaced once it has fired, so a copy taken
    // later would belong to the next round and would not show the firing under test.
    void TakeTokens() {
        openStart = OpenStartToken();
        openComplete = OpenCompleteToken();
        closeStart = CloseStartToken();
        closeComplete = CloseCompleteToken();
    }
    // Asks the view again instead of returning the saved copy, which lets a test see the fresh
    // token that replaced the fired one.
    std::stop_token CurrentOpenStart() const { return OpenStartToken(); }

protected:
    void OnCreate() override { log.push_back("create"); }
    void OnOpenStart() override { Write("open start", openStart); }
    void OnOpenComplete() override { Write("open complete", openComplete); }
    void OnCloseStart() override { Write("close start", closeStart); }
    void OnCloseComplete() override { Write("close complete", closeComplete); }

private:
    // The state is read at the moment the hook runs, so the text in the log captures whether the
    // token fired before or after the hook.
    void Write(const char* step, const std::stop_token& token) {
        log.push_back(std::string(step) + (token.stop_requested() ? " (fired)" : " (not yet)"));
    }
};

TEST(ViewTest, StartTokensFireBeforeTheirHookAndCompleteTokensAfterIt) {
    test::TestApplication app;
    auto* view = app.SceneRoot()->CreateChild("View")->AddComponent<RecordingView>();
    std::vector<std::string> events;
    // This handler also compares the pointer, so an event raised for another view would be logged
    // as a question mark and fail the test.
    ScopedSubscription<View*> a(View::OpenStart(), [&](View* v) { events.push_back(v == view ? "OpenStart" : "?"); });
    ScopedSubscription<View*> b(View::OpenComplete(), [&](View*) { events.push_back("OpenComplete"); });
    ScopedSubscription<View*> c(View::CloseStart(), [&](View*) { events.push_back("CloseStart"); });
    ScopedSubscription<View*> d(View::CloseComplete(), [&](View*) { events.push_back("CloseComplete"); });

    // The log expects create first, and the tokens are taken between creation and opening so that
    // the copies cover all four steps.
    view->Create();
    view->TakeTokens();
    view->StartOpen();
    view->CompleteOpen();
    view->StartClose();
    view->CompleteClose();
    // The start steps show their token already fired inside the hook, while the complete steps
    // show it still pending.
    EXPECT_EQ(view->log, (std::vector<std::string>{"create", "open start (fired)", "open complete (not yet)",
                                                   "close start (fired)", "close complete (not yet)"}));
    EXPECT_EQ(events, (std::vector<std::string>{"OpenStart", "OpenComplete", "CloseStart", "CloseComplete"}));
    // Every token fired once the steps are over, and each was replaced by a fresh one.
    EXPECT_TRUE(view->openStart.stop_requested());
    EXPECT_TRUE(view->openComplete.stop_requested());
    EXPECT_TRUE(view->closeStart.stop_requested());
    EXPECT_TRUE(view->closeComplete.stop_requested());
    // The saved copy of the same token has fired by now, so a pending one here must be a new
    // token.
    EXPECT_FALSE(view->CurrentOpenStart().stop_requested());
    EXPECT_EQ(view->Transform(), view->GetNode());
}

TEST(ViewTest, TheDefaultAnimationsCompleteAtOnce) {
    test::TestApplication app;
    auto* view = app.SceneRoot()->CreateChild("View")->AddComponent<RecordingView>();
    EXPECT_TRUE(view->PlayOpenAnimation().IsCompleted());
    EXPECT_TRUE(view->PlayCloseAnimation().IsCompleted());
}

}  // namespace
}  // namespace orvia
