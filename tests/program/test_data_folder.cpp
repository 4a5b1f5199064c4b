// The data folder: the working directory by default, a given folder when
// set (made when missing), and the user's XDG data folder.
#include <cstdlib>
#include <filesystem>

#include "harness.h"

namespace program {
namespace {

TEST(DataFolder, UserDataFolderFollowsXdg) {
    const std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data/player", 1);
    EXPECT_EQ(Emulator::UserDataFolder(), "/data/player/quillmoth");
    setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(Emulator::UserDataFolder(), "/home/player/.local/share/quillmoth");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(Emulator::UserDataFolder(), "/home/player/.local/share/quillmoth");
    if (oldXdg.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
}

TEST(DataFolder, FoldersGoWhereTheDataFolderIs) {
    EXPECT_EQ(Emulator::GetSavePath(), workDir + "/Savestates/") << "the working directory by default";
    EXPECT_EQ(Emulator::GetScreenshotPath(), workDir + "/Screenshots/");

    const std::string folder = workDir + "/deep/data";
    Emulator::SetDataFolder(folder + "/");
    Emulator::SetDirectories();
    EXPECT_EQ(Emulator::GetSavePath(), folder + "/Savestates/");
    EXPECT_EQ(Emulator::GetConfigPath(), folder + "/Config/");
    EXPECT_EQ(Emulator::GetScreenshotPath(), folder + "/Screenshots/");
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Savestates"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/Config"));
    EXPECT_TRUE(Exists(Emulator::GetResourcesPath() + "Sans.ttf")) << "resources still found";

    Emulator::SetDataFolder("");
    Emulator::SetDirectories();
    EXPECT_EQ(Emulator::GetSavePath(), workDir + "/Savestates/");
}

}  // namespace
}  // namespace program
