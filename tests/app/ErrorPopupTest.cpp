// The loading flows' two error dialogs: the no-internet popup answers every way of closing once
// the close animation has run, the server-error popup answers a retry at once.

#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "localization/Texts.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/IResultSender.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int PopupAnimationFrames = 19;
// The backdrop's 0.5 s fade.
constexpr int BackdropFadeFrames = 31;

class ErrorPopupFixture : public ::testing::Test {
protected:
    ErrorPopupFixture() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        Node* cameraNode = app.SceneRoot()->CreateChild("Main Camera");
        cameraNode->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        manager = PopupManager::Create({NoInternetPopup::Template(), ServerErrorPopup::Template()});
        app.StepFrames(1);
    }

    ~ErrorPopupFixture() override {
        Pool::Reset();
        UIManager::ResetState();
        Texts::SetLanguage(SystemLanguage::English);
    }

    // Opens the popup as the loading flows do and asks for its answer at once.
    template <typename T>
    Task<bool> OpenAndWait() {
        auto* sender = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<T>(true));
        EXPECT_NE(sender, nullptr);
        return sender ? sender->WaitForResult() : Task<bool>::FromResult(false);
    }

    // Where the centre of a node is on screen.
    Vec2 ScreenCenter(const std::string& path) const {
        const Node* node = app.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }

    void Tap(const std::string& path) { touches.Tap(ScreenCenter(path)); }
    // A point on the backdrop, well away from the panel.
    void TapBackdrop() { touches.Tap({20.0f, 20.0f}); }

    std::string TextAt(const std::string& path) const {
        const Text* text = app.Find<Text>(path);
        EXPECT_NE(text, nullptr) << path;
        return text ? text->GetText() : std::string();
    }

    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
};

struct NoInternetCase {
    using Popup = NoInternetPopup;
    static constexpr const char* Root = "PopupManager/NoInternetPopup";
    static constexpr bool RetryAnswersAtOnce = false;
    static std::string Title() { return Texts::Error_NoInternet(); }
    static std::string Message() { return Texts::Message_CheckConnection(); }
};

struct ServerErrorCase {
    using Popup = ServerErrorPopup;
    static constexpr const char* Root = "PopupManager/ServerErrorPopup";
    static constexpr bool RetryAnswersAtOnce = true;
    static std::string Title() { return Texts::Error_Label(); }
    static std::string Message() { return Texts::Message_ServerError(); }
};

template <typename TCase>
class ErrorPopupTest : public ErrorPopupFixture {
protected:
    using Popup = typename TCase::Popup;
    static std::string At(const char* part) { return std::string(TCase::Root) + "/" + part; }
};

using ErrorPopups = ::testing::Types<NoInternetCase, ServerErrorCase>;
TYPED_TEST_SUITE(ErrorPopupTest, ErrorPopups);

TYPED_TEST(ErrorPopupTest, RetryAnswersTrueAndEveryOtherCloseFalseOnceClosed) {
    using Popup = typename TestFixture::Popup;
    struct Case {
        const char* way;
        const char* tapPath;  // null: the backdrop
        bool result;
    };
    // Retry comes back after the others to show each opening starts from false again.
    const Case cases[] = {
        {"retry", "Frame/Buttons/Primary", true},
        {"close button", "Frame/Close", false},
        {"backdrop", nullptr, false},
        {"retry again", "Frame/Buttons/Primary", true},
        {"close button again", "Frame/Close", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        Task<bool> result = this->template OpenAndWait<Popup>();
        Task<> closed = this->manager->template GetView<Popup>()->WaitForClose();
        this->app.StepFrames(PopupAnimationFrames);
        if (c.tapPath) {
            this->Tap(this->At(c.tapPath));
        } else {
            this->TapBackdrop();
        }
        EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "the tap starts the close";
        EXPECT_FALSE(closed.IsCompleted());
        if (c.result && TypeParam::RetryAnswersAtOnce) {
            ASSERT_TRUE(result.IsCompleted()) << "a retry answers before the close animation";
        } else {
            EXPECT_FALSE(result.IsCompleted()) << "the answer waits for the close animation";
            ASSERT_TRUE(this->app.RunUntil([&] { return result.IsCompleted(); }, 60));
        }
        EXPECT_EQ(result.Result(), c.result);
        ASSERT_TRUE(this->app.RunUntil([&] { return closed.IsCompleted(); }, 60));
        this->app.StepFrames(BackdropFadeFrames);
    }
}

TYPED_TEST(ErrorPopupTest, ASecondWaiterTakesOverAndTheFirstHearsFalse) {
    using Popup = typename TestFixture::Popup;
    Task<bool> first = this->template OpenAndWait<Popup>();
    Task<bool> second = this->manager->template GetView<Popup>()->WaitForResult();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    this->app.StepFrames(PopupAnimationFrames);
    this->Tap(this->At("Frame/Buttons/Primary"));
    if (TypeParam::RetryAnswersAtOnce) {
        ASSERT_TRUE(second.IsCompleted());
    } else {
        ASSERT_TRUE(this->app.RunUntil([&] { return second.IsCompleted(); }, 60));
    }
    EXPECT_TRUE(second.Result());
    this->app.StepFrames(PopupAnimationFrames + BackdropFadeFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);

    // Nobody asked during the next opening: closing it answers no one and breaks nothing.
    PopupManager::Open<Popup>(true);
    this->app.StepFrames(PopupAnimationFrames);
    this->Tap(this->At("Frame/Close"));
    this->app.StepFrames(PopupAnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TYPED_TEST(ErrorPopupTest, ShowsItsTextsInTheLanguageOfEachOpening) {
    using Popup = typename TestFixture::Popup;
    for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::German}) {
        SCOPED_TRACE(static_cast<int>(language));
        Texts::SetLanguage(language);
        PopupManager::Open<Popup>(true);
        this->app.StepFrames(PopupAnimationFrames);
        EXPECT_EQ(this->TextAt(this->At("Frame/Title")), TypeParam::Title());
        EXPECT_EQ(this->TextAt(this->At("Frame/Message")), TypeParam::Message());
        EXPECT_EQ(this->TextAt(this->At("Frame/Buttons/Primary/Label")), Texts::Button_Retry());
        this->Tap(this->At("Frame/Close"));
        this->app.StepFrames(PopupAnimationFrames + BackdropFadeFrames);
    }
    EXPECT_NE(Texts::Get("Button_Retry", SystemLanguage::German), Texts::Get("Button_Retry", SystemLanguage::English));
}

}  // namespace
}  // namespace orvia
