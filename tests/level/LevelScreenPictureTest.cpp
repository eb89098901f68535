// The level screen drawn by the software renderer in landscape windows, against reference
// pictures (made with the software renderer and looked at): the picture full height on the left,
// the column with back, the counter, the items and the lamp on the right, the banner's band below.

#include "level/LevelScreenView.h"

#include "ads/Advertisement.h"
#include "content/Level.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/io/Paths.h"
#include "level/GameplayTestSupport.h"
#include "level/LevelEndPopup.h"
#include "level/NoAdsPopup.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/MainScreen.h"
#include "ui/LevelLoadTransition.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvia {
namespace {

struct PictureCase {
    const char* name;
    int width;
    int height;
    bool withPopup;
};

class LevelScreenPictureTest : public test::OpenedLevelFixture, public ::testing::WithParamInterface<PictureCase> {
protected:
    LevelScreenPictureTest() : OpenedLevelFixture(test::TwelveItems(), GetParam().width, GetParam().height) {
        UIManager::ResetState();
        Advertisement::Reset();
        // The shipped English texts, whatever table the tests before left loaded; then the
        // fixture's own resources folder again.
        Paths::SetResourcesDir({});
        Localization::Texts::Unload();
        Localization::Texts::Rebuild();
        Paths::SetResourcesDir(resources.Path());
        Localization::Texts::SetLanguage(SystemLanguage::English);
        app->SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        PopupManager::Create({NoAdsPopup::Template(), LevelEndPopup::Template()});
        app->StepFrames(1);
        LevelScreenView::Register();
        SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
    }
    ~LevelScreenPictureTest() override {
        UIManager::ResetState();
        Advertisement::Reset();
    }
};

TEST_P(LevelScreenPictureTest, LooksAsItsReferencePicture) {
    const PictureCase& c = GetParam();
    LoadLevel({"cat", "violin"});
    UIManager::OpenScene(LevelScreenView::SceneName, std::make_shared<LevelLoadTransition>(level));
    ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
    if (c.withPopup) {
        PopupManager::Open<NoAdsPopup>(true);
    }
    // Every opening animation and fade has ended; the reminders start later.
    app->StepFrames(60);
    const auto result = app->CompareWithReference(std::string("level_screen_") + c.name + ".png", {24, 0.01});
    EXPECT_TRUE(result) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Landscape, LevelScreenPictureTest,
                         ::testing::Values(PictureCase{"desktop_1280x720", 1280, 720, false},
                                           PictureCase{"tablet_1024x768", 1024, 768, false},
                                           PictureCase{"desktop_popup_1280x720", 1280, 720, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia
