/*
 * Checks a settings object that is read from a JSON file named after its class on the first
 * Instance() call and then kept until Unload(). The fixture points Paths at a fresh temporary
 * folder, and the tests write or remove the file there before asking for the instance. Because the
 * instance is static, it has to be unloaded around each test.
 */
#include "tasks/SingletonSettingsAsset.h"

#include "engine/io/FileUtil.h"
#include "engine/io/Paths.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace orvia {

// A settings asset as the ad settings are: defaults in code, the keys found in the file.
class TestAdSettings : public SingletonSettingsAsset<TestAdSettings> {
public:
    std::string sdkKey = "default-key";
    int retries = 3;

    void Load(const nlohmann::json& json) {
        // The current member is passed as the fallback, so an absent key leaves it unchanged,
        // while a present key of the wrong type makes value() throw.
        sdkKey = json.value("SdkKey", sdkKey);
        retries = json.value("Retries", retries);
    }
};

namespace {

namespace fs = std::filesystem;

class SingletonSettingsAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("orvia-settings-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        Paths::SetResourcesDir(root);
        // Drops an instance that an earlier test may have loaded, so that the next Instance()
        // reads from this folder.
        TestAdSettings::Unload();
    }
    void TearDown() override {
        TestAdSettings::Unload();
        Paths::SetResourcesDir({});
        fs::remove_all(root);
    }
    void Write(const std::string& content) { ASSERT_TRUE(FileUtil::WriteFileAtomic(root / "TestAdSettings.json", content)); }

    LogCapture log;
    fs::path root;
};

TEST_F(SingletonSettingsAssetTest, IsLoadedOnceFromTheAssetNamedAfterTheClass) {
    EXPECT_EQ(TestAdSettings::FileAssetPath(), "TestAdSettings");
    EXPECT_EQ(TestAdSettings::FileAssetFullPath(), "resources/TestAdSettings.json");
    Write(R"({"SdkKey": "abc"})");
    TestAdSettings& settings = TestAdSettings::Instance();
    EXPECT_EQ(settings.sdkKey, "abc");
    EXPECT_EQ(settings.retries, 3) << "keys the file lacks keep their defaults";

    // The file changes while the instance is loaded, so both the address and the old "abc" must
    // stay.
    Write(R"({"SdkKey": "changed"})");
    EXPECT_EQ(&TestAdSettings::Instance(), &settings);
    EXPECT_EQ(TestAdSettings::Instance().sdkKey, "abc");
}

TEST_F(SingletonSettingsAssetTest, AMissingOrBrokenAssetGivesTheDefaultsAndAnError) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file
    };
    // The second text stops after the colon and cannot be parsed; the third parses, but holds a
    // string where Load() needs an int.
    const Case cases[] = {{"missing", nullptr}, {"not json", "{\"SdkKey\": "}, {"wrong type", R"({"Retries": "many"})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestAdSettings::Unload();
        fs::remove(root / "TestAdSettings.json");
        if (c.content) {
            Write(c.content);
        }
        // Clearing here makes the check below see only messages from this case's load.
        log.Clear();
        TestAdSettings& settings = TestAdSettings::Instance();
        EXPECT_EQ(settings.sdkKey, "default-key");
        EXPECT_EQ(settings.retries, 3);
        EXPECT_TRUE(log.Contains("TestAdSettings")) << "the error names the asset";
    }
}

}  // namespace
}  // namespace orvia
