// The program's own files as they are written: a save state, a slot, the
// battery file and the configuration, each through a symbolic link (the link
// stays, its target gets the new contents) and onto a full disk (the previous
// file stays whole and the message says why).
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "emulator/comforts.h"
#include "emulator/file_io.h"
#include "harness.h"

namespace program {
namespace {

namespace fs = std::filesystem;

// Board 4 with the battery bit, counting frames at $6000 from its NMI.
std::string WriteBatteryRom() {
    testing_rom::Rom rom(2, 1, 4, 0x02);
    rom.SetVector(0xFFFC, 0xE000);
    rom.SetVector(0xFFFA, 0xE100);
    // LDA #$80; STA $2000; JMP *
    rom.Code(0xE000, {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0xE0});
    // INC $6000; RTI
    rom.Code(0xE100, {0xEE, 0x00, 0x60, 0x40});
    const std::string path = workDir + "/Keeper.nes";
    WriteFile(path, rom.image);
    return path;
}

// One of the program's files: where it is, how to give it something new to
// hold, how the program writes it and what it says when that fails.
struct Writer {
    const char* label;
    std::function<std::string()> path;
    std::function<void()> write;
    const char* failure;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.label; }

void ChangeSomething() {
    Passes(3);  // the game's frames move on: a new state, a new battery byte
    Joypad::keyboard[0].code[0] = int32_t(Joypad::keyboard[0].code[0] % 200 + 1);
}

const Writer kWriters[] = {
    {"state", [] { return Emulator::GetSavePath() + "Keeper.quilsav"; },
     [] {
         Emulator::SetSaveSlot(0);
         Emulator::Save();
     },
     "SAVE FAILED"},
    {"slot", [] { return Emulator::SaveSlotPath(3); },
     [] {
         Emulator::SetSaveSlot(3);
         Emulator::Save();
     },
     "SAVE FAILED"},
    {"battery", [] { return Emulator::GetSavePath() + "Keeper.sav"; }, [] { Emulator::SaveBattery(); },
     "BATTERY SAVE FAILED"},
    {"configuration", [] { return Joypad::GetConfigFilePath(); }, [] { Joypad::SaveConfig(); },
     "SETTINGS SAVE FAILED"},
};

class FileWrites : public testing::TestWithParam<Writer> {
protected:
    void SetUp() override {
        ResetProgram();
        ASSERT_TRUE(Emulator::RunGame(WriteBatteryRom().c_str()));
        Passes(2);
    }
    void TearDown() override {
        Emulator::Eject();
        Emulator::SetSaveSlot(0);
    }
};

TEST_P(FileWrites, ALinkStaysALinkAndItsTargetIsWritten) {
    const Writer& w = GetParam();
    const std::string path = w.path();
    // The real file lives in another folder; the program's name for it is a
    // relative link to it.
    const fs::path elsewhere = fs::path(workDir) / "elsewhere" / w.label;
    fs::create_directories(elsewhere);
    const fs::path target = elsewhere / "real";
    ChangeSomething();
    w.write();
    ASSERT_TRUE(Exists(path));
    fs::remove(target);
    fs::rename(path, target);
    const fs::path link = fs::relative(target, fs::path(path).parent_path());
    fs::create_symlink(link, path);
    const std::vector<uint8_t> before = ReadFile(target);

    ChangeSomething();
    w.write();
    EXPECT_NE(MessageText().rfind(w.failure, 0), 0u) << MessageText();
    ASSERT_TRUE(fs::is_symlink(path)) << "replaced by a regular file";
    EXPECT_EQ(fs::read_symlink(path), link);
    EXPECT_NE(ReadFile(target), before) << "the target kept the old contents";
    EXPECT_FALSE(Exists(target.string() + ".tmp"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));

    // A write that fails (the temporary file beside the target cannot be
    // made) keeps both the link and the target as they were.
    const std::vector<uint8_t> kept = ReadFile(target);
    fs::create_directory(target.string() + ".tmp");
    ChangeSomething();
    w.write();
    EXPECT_EQ(MessageText().rfind(w.failure, 0), 0u) << MessageText();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(target), kept);
    fs::remove(target.string() + ".tmp");

    // A dangling link is written where it points, while that folder exists.
    fs::remove(target);
    ChangeSomething();
    w.write();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(fs::is_regular_file(target));
    fs::remove_all(elsewhere);
    w.write();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(path))) << "a link into a missing folder stays as it is";
    fs::remove(path);
}

// A tmpfs of 64 KB over a folder, mounted in this thread's own mount
// namespace so that no other process sees it; unmounted when done.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        if (unshare(CLONE_NEWNS) != 0) {
            why_ = std::string("cannot make a mount namespace of its own (") + std::strerror(errno) +
                   "): mounting needs CAP_SYS_ADMIN";
            return;
        }
        // Nothing mounted from here on reaches the rest of the machine.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            why_ = std::string("cannot mount a small tmpfs (") + std::strerror(errno) + ")";
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    const std::string& WhyNot() const { return why_; }
    // Takes every byte left with one file.
    void Fill() const {
        const std::string filler = folder_ + "/filler";
        FILE* f = std::fopen(filler.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        static const char block[4096] = {};
        while (std::fwrite(block, 1, sizeof block, f) == sizeof block) {
        }
        std::fclose(f);
        // What stdio could not flush may still fit in part of a block: take it.
        FILE* g = std::fopen((filler + "2").c_str(), "wb");
        if (g) {
            while (std::fwrite(block, 1, 1, g) == 1 && std::fflush(g) == 0) {
            }
            std::fclose(g);
        }
    }

private:
    std::string folder_;
    std::string why_;
    bool mounted_ = false;
};

TEST_P(FileWrites, AFullDiskKeepsThePreviousFileAndSaysWhy) {
    const Writer& w = GetParam();
    const std::string path = w.path();
    const SmallDisk disk(fs::path(path).parent_path().string());
    if (!disk.WhyNot().empty()) GTEST_SKIP() << disk.WhyNot();
    ChangeSomething();
    w.write();
    ASSERT_TRUE(Exists(path)) << "the first write onto the empty disk";
    const std::vector<uint8_t> before = ReadFile(path);
    disk.Fill();

    ChangeSomething();
    w.write();
    EXPECT_EQ(MessageText(), std::string(w.failure) + ": DISK FULL");
    EXPECT_EQ(Files::LastWriteError(), ENOSPC);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_FALSE(Exists(path + ".tmp"));
}

INSTANTIATE_TEST_SUITE_P(EachFile, FileWrites, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace program
