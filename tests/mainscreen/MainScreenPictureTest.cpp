// The main screen drawn by the software renderer in landscape windows, against reference
// pictures (made with the software renderer and looked at): the header, the carousel and the tabs
// in the column on the left, the grid beside it; and a popup over it. The served banners and
// previews are flat colours, so the pictures show the screen's own layout and nothing of what the
// demo generator paints.

#include "mainscreen/MainScreen.h"

#include "engine/io/Paths.h"
#include "image/Surface.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScrollView.h"
#include "services/SettingsPopup.h"
#include "ui/PopupManager.h"

#include "app/GameFlowSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

struct PictureCase {
    const char* name;
    int width;
    int height;
    bool withPopup;
};

// Rewrites every JPEG below `folder` as a flat colour of the same size, the colours taken in turn
// in the files' name order.
void FlattenPictures(const std::filesystem::path& folder) {
    static constexpr std::array<Rgba, 5> Colours{{{86, 132, 196, 255},
                                                  {222, 142, 92, 255},
                                                  {104, 170, 120, 255},
                                                  {176, 112, 170, 255},
                                                  {214, 190, 96, 255}}};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".jpg") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        const Surface original = Surface::Load(files[i], error);
        ASSERT_TRUE(error.empty()) << error;
        const Surface flat = Surface::Create(original.Width(), original.Height(), Colours[i % Colours.size()]);
        ASSERT_TRUE(flat.SaveJpg(files[i], 95, error)) << error;
    }
}

class MainScreenPictureTest : public ::testing::TestWithParam<PictureCase> {
protected:
    MainScreenPictureTest() : flow(GetParam().width, GetParam().height) {
        MainScreen::ResetState();
        // The shipped English texts, whatever table the tests before left loaded.
        Paths::SetResourcesDir({});
        Localization::Texts::Unload();
        Localization::Texts::Rebuild();
        Localization::Texts::SetLanguage(SystemLanguage::English);
    }
    ~MainScreenPictureTest() override { MainScreen::ResetState(); }

    GameFlow flow;
};

TEST_P(MainScreenPictureTest, LooksAsItsReferencePicture) {
    const PictureCase& c = GetParam();
    FlattenPictures(flow.ServerRoot() / "banners");
    FlattenPictures(flow.ServerRoot() / "previews");
    flow.AcceptConsentBeforeStart();
    flow.Start();
    ASSERT_TRUE(flow.PumpUntilScene(MainScreen::SceneName));
    // Every cell in view has its preview.
    ASSERT_TRUE(flow.Pump([] {
        auto* screen = dynamic_cast<MainScreen*>(UIManager::OpenedScene());
        const LevelsScrollView::Grid* grid = screen && !screen->IsFillingLevelBar() ? screen->LevelBar()->GetGrid() : nullptr;
        if (!grid) {
            return false;
        }
        for (int i = 0; i < grid->PoolSize(); ++i) {
            if (grid->Cell(i)->IsLoading()) {
                return false;
            }
        }
        return true;
    }));
    if (c.withPopup) {
        flow.TapNode(flow.App().Find("Canvas/Header/Settings"));
        ASSERT_TRUE(flow.PumpUntilPopup<SettingsPopup>());
    }
    // Every opening animation and fade has ended.
    flow.App().StepFrames(90);
    const auto result = flow.App().CompareWithReference(std::string("main_screen_") + c.name + ".png", {24, 0.01});
    EXPECT_TRUE(result) << result.message;
}

INSTANTIATE_TEST_SUITE_P(Landscape, MainScreenPictureTest,
                         ::testing::Values(PictureCase{"desktop_1280x720", 1280, 720, false},
                                           PictureCase{"desktop_settings_1280x720", 1280, 720, true}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia::test
