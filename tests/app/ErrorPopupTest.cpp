// The loading flows' two error dialogs: the no-internet popup answers every way of closing once
// the close animation has run, the server-error popup answers a retry at once.

#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "localization/Texts.h"
#include "ui/IResultSender.h"
#include "ui/PopupManager.h"
#include "ui/PopupTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

using Localization::Texts;

class ErrorPopupFixture : public test::PopupTest {
protected:
    ErrorPopupFixture() : PopupTest({NoInternetPopup::Template(), ServerErrorPopup::Template()}) {}
    // The language is static, so a test that changed it must not pass it on to the next one.
    ~ErrorPopupFixture() override { Texts::SetLanguage(SystemLanguage::English); }

    // Opens the popup as the loading flows do and asks for its answer at once.
    template <typename T>
    Task<bool> OpenAndWait() {
        // The result interface is found by a run-time cast, which gives null if the popup does not
        // send a bool. ASSERT macros need a void function, so a failure is recorded with EXPECT
        // and the caller gets a completed false instead of a null dereference.
        auto* sender = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<T>(true));
        EXPECT_NE(sender, nullptr);
        return sender ? sender->WaitForResult() : Task<bool>::FromResult(false);
    }

    void TapBackdrop() { Tap(BackdropPoint()); }

    // A missing node fails with its path and yields an empty string, so the test goes on to its
    // next check without touching a null pointer.
    std::string TextAt(const std::string& path) const {
        const Text* text = app.Find<Text>(path);
        EXPECT_NE(text, nullptr) << path;
        return text ? text->GetText() : std::string();
    }
};

// Describes one popup to the typed suite: its type, its root node, when a retry is answered and
// which texts it shows. The texts are functions rather than constants so that they are looked up
// in the language set at the time of the call.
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
    // Turns a path inside the popup into a full one: "Frame/Close" becomes
    // "PopupManager/NoInternetPopup/Frame/Close" for the first case.
    static std::string At(const char* part) { return std::string(TCase::Root) + "/" + part; }
};

using ErrorPopups = ::testing::Types<NoInternetCase, ServerErrorCase>;
// Every typed test below is compiled and run once for each case struct. The test bodies are
// therefore templates, which is why inherited members need this-> in front.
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
        // A second task that follows the closing itself, taken before the tap so that the moment
        // of the answer can be compared with the end of the close.
        Task<> closed = this->manager->template GetView<Popup>()->WaitForClose();
        this->app.StepFrames(test::AnimationFrames);
        if (c.tapPath) {
            this->Tap(this->At(c.tapPath));
        } else {
            this->TapBackdrop();
        }
        // The top popup is already null when the close begins, so it cannot tell when the
        // animation has ended; the closed task does that.
        EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "the tap starts the close";
        EXPECT_FALSE(closed.IsCompleted());
        // Only the two retry rows of the server-error popup come through here. Its other three
        // rows, and all five of the no-internet popup, must still be unanswered at this point.
        if (c.result && TypeParam::RetryAnswersAtOnce) {
            ASSERT_TRUE(result.IsCompleted()) << "a retry answers before the close animation";
        } else {
            EXPECT_FALSE(result.IsCompleted()) << "the answer waits for the close animation";
            ASSERT_TRUE(this->app.RunUntil([&] { return result.IsCompleted(); }, 60));
        }
        EXPECT_EQ(result.Result(), c.result);
        // After an immediate retry answer the close is still running, so it is waited for
        // separately. The next row opens the same popup and needs this one finished.
        ASSERT_TRUE(this->app.RunUntil([&] { return closed.IsCompleted(); }, 60));
        this->app.StepFrames(test::BackdropFrames);
    }
}

TYPED_TEST(ErrorPopupTest, ASecondWaiterTakesOverAndTheFirstHearsFalse) {
    using Popup = typename TestFixture::Popup;
    Task<bool> first = this->template OpenAndWait<Popup>();
    // Asking again while the popup is open replaces the first waiter, whose task must complete
    // with false at once, before any frame is stepped. That way no caller is left waiting for
    // ever.
    Task<bool> second = this->manager->template GetView<Popup>()->WaitForResult();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(first.Result());
    this->app.StepFrames(test::AnimationFrames);
    this->Tap(this->At("Frame/Buttons/Primary"));
    if (TypeParam::RetryAnswersAtOnce) {
        ASSERT_TRUE(second.IsCompleted());
    } else {
        ASSERT_TRUE(this->app.RunUntil([&] { return second.IsCompleted(); }, 60));
    }
    EXPECT_TRUE(second.Result());
    this->app.StepFrames(test::AnimationFrames + test::BackdropFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);

    // Nobody asked during the next opening: closing it answers no one and breaks nothing.
    PopupManager::Open<Popup>(true);
    this->app.StepFrames(test::AnimationFrames);
    this->Tap(this->At("Frame/Close"));
    this->app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
}

TYPED_TEST(ErrorPopupTest, ShowsItsTextsInTheLanguageOfEachOpening) {
    using Popup = typename TestFixture::Popup;
    // The same popup is opened once per language, so texts that were filled in only at the first
    // opening would fail in the German round.
    for (const SystemLanguage language : {SystemLanguage::English, SystemLanguage::German}) {
        SCOPED_TRACE(static_cast<int>(language));
        Texts::SetLanguage(language);
        PopupManager::Open<Popup>(true);
        this->app.StepFrames(test::AnimationFrames);
        EXPECT_EQ(this->TextAt(this->At("Frame/Title")), TypeParam::Title());
        EXPECT_EQ(this->TextAt(this->At("Frame/Message")), TypeParam::Message());
        EXPECT_EQ(this->TextAt(this->At("Frame/Buttons/Primary/Label")), Texts::Button_Retry());
        this->Tap(this->At("Frame/Close"));
        this->app.StepFrames(test::AnimationFrames + test::BackdropFrames);
    }
    // Guards the loop above: if both languages gave the same label, its comparison would pass even
    // if the popup ignored the change of language.
    EXPECT_NE(Texts::Get("Button_Retry", SystemLanguage::German), Texts::Get("Button_Retry", SystemLanguage::English));
}

}  // namespace
}  // namespace orvia
