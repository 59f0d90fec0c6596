// The settings store: a GLib key file in a configuration folder of the test's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/window/gtk/SettingsFileGtk.h"

namespace {

namespace fs = std::filesystem;

// Each test points XDG_CONFIG_HOME at a fresh temporary folder, so settingsFilePath resolves
// inside it. TearDown deletes the folder.
class SettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quorvel-settings-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, so afterwards the pattern holds the created
        // folder's path.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        config = pattern;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(config); }

    // Writes the bytes unaltered in binary mode, so broken or non-UTF-8 content reaches the reader
    // exactly as given.
    void writeRaw(const std::string& content) {
        fs::create_directories(config + "/quorvel");
        std::ofstream(settingsFilePath(), std::ios::binary) << content;
    }

    std::string config;
};

TEST_F(SettingsFileTest, LivesInTheConfigurationFolder) {
    EXPECT_EQ(settingsFilePath(), config + "/quorvel/settings.ini");
}

TEST_F(SettingsFileTest, ReadsTheValuesItCanAndNothingFromABrokenFile) {
    struct Case {
        const char* name;
        std::string content;
        SettingValues values;
    };
    // Content that cannot be parsed reads as empty, and keys outside [window] are ignored. In the
    // last case only the key with the non-UTF-8 value is dropped.
    const Case cases[] = {
        {"ours", "[window]\nremember=1\nopacity=80\n", {{"remember", "1"}, {"opacity", "80"}}},
        {"with comments and spaces", "# mine\n[window]\nopacity = 70\n\n", {{"opacity", "70"}}},
        {"empty", "", {}},
        {"another group only", "[other]\nopacity=80\n", {}},
        {"cut in the group's name", "[win", {}},
        {"cut in a name", "[window]\nremember=1\nopac", {}},
        {"binary", std::string("\x00\xFF\xFE[window]\x01=\x02", 13), {}},
        {"not UTF-8", "[window]\nopacity=\xFF\xFE\nremember=1\n", {{"remember", "1"}}},
    };
    for (const Case& c : cases) {
        writeRaw(c.content);
        EXPECT_EQ(readSettingsFile(), c.values) << c.name;
    }
    fs::remove(settingsFilePath());
    EXPECT_EQ(readSettingsFile(), SettingValues{}) << "missing";
    // A folder at the file's path must also read as no values.
    fs::create_directories(settingsFilePath());
    EXPECT_EQ(readSettingsFile(), SettingValues{}) << "a folder in its place";
}

TEST_F(SettingsFileTest, WritingReplacesTheWholeFileAndLeavesNothingBeside) {
    // The garbage goes in first, so a passing read proves the write replaced the file rather than
    // merging into it.
    writeRaw("nonsense\x01");
    const SettingValues values{{"opacity", "90"}, {"remember", "0"}};
    ASSERT_TRUE(writeSettingsFile(values));
    EXPECT_EQ(readSettingsFile(), values);
    int files = 0;
    // Counts every entry other than settings.ini, which catches any temporary file the write left
    // behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(config + "/quorvel"))
        files += entry.path().filename() == "settings.ini" ? 0 : 1;
    EXPECT_EQ(files, 0) << "a temporary file was left";
}

TEST_F(SettingsFileTest, WritingFailsWhereTheFolderCannotBeMade) {
    // A plain file where the folder belongs makes creating the folder fail. Writing must report
    // false, and reading then finds nothing.
    std::ofstream(config + "/quorvel") << "a file where the folder would be";
    EXPECT_FALSE(writeSettingsFile({{"opacity", "90"}}));
    EXPECT_EQ(readSettingsFile(), SettingValues{});
}

} // namespace
