// Opening a game: the guard around the file dialog, the dialog's filters and
// folder listing, and paths with spaces and non-ASCII characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "shell/platform/file_dialog.h"
#include "shell/shell.h"

namespace fs = std::filesystem;
using Platform::FolderEntry;

TEST(OpenGuard, ASecondRequestWhileTheDialogIsUpDoesNothing) {
    bool opening = false;
    int dialogs = 0;
    std::vector<std::string> started;
    std::function<void()> openAgain;
    auto dialog = [&] {
        ++dialogs;
        EXPECT_TRUE(opening);
        openAgain();  // OPEN chosen again while the dialog is up
        return std::string("/home/player/My Games/Mōth Ädventure.nes");
    };
    auto run = [&](const std::string& path) {
        EXPECT_TRUE(opening);
        started.push_back(path);
    };
    openAgain = [&] { Shell::GuardedOpen(opening, dialog, run); };
    Shell::GuardedOpen(opening, dialog, run);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(started, std::vector<std::string>{"/home/player/My Games/Mōth Ädventure.nes"});
    EXPECT_FALSE(opening);
}

TEST(OpenGuard, CancellingStartsNothingAndAllowsTheNextOpen) {
    bool opening = false;
    int runs = 0, dialogs = 0;
    auto run = [&](const std::string&) { ++runs; };
    Shell::GuardedOpen(opening, [&] { ++dialogs; return std::string(); }, run);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(opening);
    Shell::GuardedOpen(opening, [&] { ++dialogs; return std::string("game.nes"); }, run);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(runs, 1);
}

TEST(FileFilter, PatternsMatchByExtensionWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"game.nes", "*.nes", true},     {"GAME.NES", "*.nes", true},      {"My Game.Nes", "*.nes", true},
        {"game.nes.txt", "*.nes", false}, {"nes", "*.nes", false},         {".nes", "*.nes", false},
        {"gamenes", "*.nes", false},     {"readme.txt", "*.*", true},      {"Makefile", "*.*", true},
        {"Makefile", "*", true},         {"mōth.nes", "*.nes", true},      {"a.nes", "a.nes", true},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform::MatchesPattern(c.name, c.pattern), c.match) << c.name;
}

class FolderListing : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillmoth-dialog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Sub Folder");
        fs::create_directories(dir / "älter");
        fs::create_directories(dir / ".cache");
        for (const char* f : {"b game.nes", "A Game.NES", "ß moth.nes", "notes.txt", ".hidden.nes"})
            std::ofstream(dir / f) << "x";
        ASSERT_EQ(::mkfifo((dir / "pipe.nes").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(FolderListing, FoldersFirstThenMatchingFilesSortedHiddenLeftOut) {
    std::string error = "stale";
    const auto roms = Platform::ListFolder(dir.string(), "*.nes", &error);
    EXPECT_TRUE(error.empty());
    const std::vector<FolderEntry> expected = {{"..", true},         {"Sub Folder", true},     {"älter", true},
                                               {"A Game.NES", false}, {"b game.nes", false}, {"ß moth.nes", false}};
    EXPECT_EQ(roms, expected);
    const auto any = Platform::ListFolder(dir.string(), "*.*");
    ASSERT_EQ(any.size(), 7u);
    EXPECT_EQ(any[5].name, "notes.txt");
}

TEST_F(FolderListing, AMissingOrUnreadableFolderListsNothingAndSaysWhy) {
    std::string error;
    const auto none = Platform::ListFolder((dir / "no such folder").string(), "*.nes", &error);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(none, (std::vector<FolderEntry>{FolderEntry{"..", true}}));
    // The root has no way up.
    const auto root = Platform::ListFolder("/", "*.nes");
    ASSERT_FALSE(root.empty());
    EXPECT_NE(root.front().name, "..");
}

TEST(HomeFolder, ComesFromTheEnvironmentFirst) {
    const char* old = std::getenv("HOME");
    const std::string saved = old ? old : "";
    setenv("HOME", "/tmp/somewhere else", 1);
    EXPECT_EQ(Platform::HomeFolder(), "/tmp/somewhere else");
    unsetenv("HOME");
    EXPECT_FALSE(Platform::HomeFolder().empty());
    if (old) setenv("HOME", saved.c_str(), 1);
}
