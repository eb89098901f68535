// A save that fails tells the player once, in a popup of its own with the reason, and play goes
// on while the kept writes are retried.

#include "app/SaveFailureNotice.h"

#include "app/SaveErrorPopup.h"
#include "localization/Texts.h"
#include "save/SaveManager.h"
#include "engine/core/SceneManager.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "ui/Theme.h"
#include "tasks/MainThreadHelper.h"
#include "ui/PopupManager.h"
#include "ui/PopupTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace orvia {
namespace {

using Localization::Texts;
using Failure = SaveManager::WriteFailure;

class SaveFailureNoticeTest : public test::PopupTest {
protected:
    SaveFailureNoticeTest() : PopupTest({SaveErrorPopup::Template()}) {
        SaveManager::ForgetFailedWrites();
        SaveFailureNotice::Init();
        // Each scene brings its camera, as the game's do.
        for (const char* scene : {"Loading", "Main"}) {
            SceneManager::Register(scene, [](Node& root) {
                root.CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
            });
        }
        Enter("Main");
    }

    void Enter(const char* scene) {
        SceneManager::LoadScene(scene);
        app.StepFrames(2);
    }
    ~SaveFailureNoticeTest() override {
        SaveFailureNotice::Shutdown();
        SaveManager::ForgetFailedWrites();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string Message() const {
        const Text* text = app.Find<Text>("PopupManager/SaveErrorPopup/Frame/Message");
        return text ? text->GetText() : std::string();
    }

    // A write that fails the way a missing folder does, through the save service itself.
    void FailAWrite() {
        const Task<> save = SaveManager::SaveJson(folder / "Gone" / "a.json", nlohmann::json::object());
        ASSERT_TRUE(app.RunUntil([&] { return save.IsCompleted(); }, 600));
    }

    // One folder per test process: the cases run side by side and each removes its own at the end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvia-save-notice-test-" + std::to_string(getpid()));
};

TEST_F(SaveFailureNoticeTest, EachReasonReadsPlainly) {
    EXPECT_EQ(SaveErrorPopup::MessageFor(Failure::DiskFull), Texts::Message_SaveDiskFull());
    EXPECT_EQ(SaveErrorPopup::MessageFor(Failure::NoPermission), Texts::Message_SaveNoPermission());
    EXPECT_EQ(SaveErrorPopup::MessageFor(Failure::Other), Texts::Message_SaveFailed());
    EXPECT_NE(Texts::Message_SaveDiskFull().find("space"), std::string::npos);
}

TEST_F(SaveFailureNoticeTest, TheFirstFailureOpensThePopupWithItsReasonAndLaterOnesDoNot) {
    SaveManager::WriteFailed().Invoke(Failure::DiskFull);
    app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), Get<SaveErrorPopup>());
    EXPECT_TRUE(SaveFailureNotice::HasTold());
    EXPECT_EQ(Message(), Texts::Message_SaveDiskFull());
    EXPECT_EQ(app.Find<Text>("PopupManager/SaveErrorPopup/Frame/Title")->GetText(), Texts::Error_CannotSave());

    Tap("PopupManager/SaveErrorPopup/Frame/Buttons/Primary");
    app.StepFrames(test::AnimationFrames + test::BackdropFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);

    SaveManager::WriteFailed().Invoke(Failure::NoPermission);
    app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "told once a run";
}

TEST_F(SaveFailureNoticeTest, AFailureWhileLoadingIsToldOnceTheMainScreenIsUp) {
    // The loading flow closes every popup when it switches scenes: the notice waits for it.
    Enter("Loading");
    SaveManager::WriteFailed().Invoke(Failure::NoPermission);
    app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_FALSE(SaveFailureNotice::HasTold());
    Enter("Main");
    app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), Get<SaveErrorPopup>());
    EXPECT_EQ(Message(), Texts::Message_SaveNoPermission());
}

TEST_F(SaveFailureNoticeTest, APreferenceSaveThatFailsIsToldToo) {
    // The consent and the settings live in the preference store: lost on every start unless told.
    PreferenceStore::SaveFailed().Invoke(std::make_error_code(std::errc::read_only_file_system));
    app.StepFrames(test::AnimationFrames);
    EXPECT_EQ(PopupManager::TopPopup(), Get<SaveErrorPopup>());
    EXPECT_EQ(Message(), Texts::Message_SaveNoPermission());
}

TEST_F(SaveFailureNoticeTest, KeptWritesAreRetriedWhileTheGameRuns) {
    FailAWrite();
    ASSERT_TRUE(app.RunUntil([] { return SaveFailureNotice::HasTold(); }, 60));
    EXPECT_TRUE(SaveManager::HasFailedWrites());
    std::filesystem::create_directories(folder / "Gone");
    // Past the interval, plenty of frames for the retry to come back from its worker on a busy machine.
    const int frames = static_cast<int>(SaveFailureNotice::RetryInterval.count()) * 60 + 6000;
    ASSERT_TRUE(app.RunUntil([] { return !SaveManager::HasFailedWrites(); }, frames));
    EXPECT_TRUE(std::filesystem::exists(folder / "Gone" / "a.json"));
}

}  // namespace
}  // namespace orvia
