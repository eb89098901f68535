#include "save/DataStorage.h"

#include "content/CatalogTestSupport.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using DataStorageTest = testing::StorageFixture;

TEST_F(DataStorageTest, FoldersAndFilesLieWhereTheGameLooksForThem) {
    for (const auto& folder : {root / "Data", root / "Resources" / "LevelsPreviews",
                               root / "Content", root / "PlayerData", root / "Banners"}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    EXPECT_EQ(DataStorage::SaveDirectory(), root / "Data");
    EXPECT_EQ(DataStorage::PreviewDirectory(), root / "Resources" / "LevelsPreviews");
    EXPECT_EQ(DataStorage::ContentDirectory(), root / "Content");
    EXPECT_EQ(DataStorage::PlayerDataDirectory(), root / "PlayerData");
    EXPECT_EQ(DataStorage::BannerDirectory(), root / "Banners");
    EXPECT_EQ(DataStorage::ContentConfigPath(), root / "Config.json");
    EXPECT_EQ(DataStorage::RemoteConfigPath(), root / "config.bin");
    EXPECT_EQ(DataStorage::PlayerDataPath(), root / "PlayerData" / "PlayerData.bytes");
    EXPECT_EQ(DataStorage::LevelProgressPath("tower"), root / "Data" / "tower.bytes");
    EXPECT_EQ(DataStorage::LevelPreviewPath("tower"),
              root / "Resources" / "LevelsPreviews" / "tower.jpg");
    EXPECT_EQ(DataStorage::BannerPath("city"), root / "Banners" / "city.jpg");
    EXPECT_EQ(DataStorage::LevelContentPath("tower").parent_path(), root / "Content");
}

}  // namespace
}  // namespace orvia
