// The shared file operations: the atomic replace, the capped read and the
// exact inflate, at their edges.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emulator/file_io.h"

namespace {

using Files::InflateResult;
using Files::ReadResult;

std::string Scratch(const std::string& name) { return ::testing::TempDir() + "file_io_" + name; }

std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 7);
    return v;
}

std::vector<uint8_t> Packed(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    return packed;
}

std::vector<uint8_t> Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(FileIo, ReplaceWritesTheWholeFileAndLeavesNoTemporary) {
    const std::string path = Scratch("replace.bin");
    const std::vector<uint8_t> first = Bytes(3000), second = Bytes(10, 9);
    ASSERT_TRUE(Files::ReplaceFileAtomically(path, first.data(), first.size()));
    ASSERT_TRUE(Files::ReplaceFileAtomically(path, second.data(), second.size()));
    EXPECT_EQ(Contents(path), second);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(FileIo, AFailedReplaceKeepsTheOldFile) {
    const std::string path = Scratch("kept.bin");
    const std::vector<uint8_t> good = Bytes(100);
    ASSERT_TRUE(Files::ReplaceFileAtomically(path, good.data(), good.size()));
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directory(path + ".tmp");
    const std::vector<uint8_t> other = Bytes(50, 3);
    EXPECT_FALSE(Files::ReplaceFileAtomically(path, other.data(), other.size()));
    EXPECT_EQ(Contents(path), good);
    std::filesystem::remove(path + ".tmp");
    EXPECT_FALSE(Files::ReplaceFileAtomically(Scratch("no such folder/x.bin"), good.data(), good.size()));
}

TEST(FileIo, ReplaceFollowsAChainOfLinksAndRefusesALoop) {
    namespace fs = std::filesystem;
    const std::string target = Scratch("chain_target.bin"), middle = Scratch("chain_middle"),
                      first = Scratch("chain_first");
    for (const std::string& p : {target, middle, first}) fs::remove(p);
    fs::create_symlink(target, middle);                         // absolute, dangling for now
    fs::create_symlink(fs::path(middle).filename(), first);     // relative
    const std::vector<uint8_t> data = Bytes(64);
    ASSERT_TRUE(Files::ReplaceFileAtomically(first, data.data(), data.size()));
    EXPECT_TRUE(fs::is_symlink(first) && fs::is_symlink(middle));
    EXPECT_EQ(Contents(target), data);

    const std::string loop = Scratch("loop");
    fs::remove(loop);
    fs::create_symlink(fs::path(loop).filename(), loop);
    EXPECT_FALSE(Files::ReplaceFileAtomically(loop, data.data(), data.size()));
    EXPECT_EQ(Files::LastWriteError(), ELOOP);
    EXPECT_TRUE(fs::is_symlink(loop));
}

TEST(FileIo, CappedReadTakesOnlyRegularFilesUpToTheCap) {
    const std::string path = Scratch("read.bin");
    const std::vector<uint8_t> data = Bytes(70000);  // more than one read chunk
    ASSERT_TRUE(Files::ReplaceFileAtomically(path, data.data(), data.size()));
    std::vector<uint8_t> got;
    EXPECT_EQ(Files::ReadFileCapped(path, data.size(), got), ReadResult::OK);
    EXPECT_EQ(got, data);
    EXPECT_EQ(Files::ReadFileCapped(path, data.size() - 1, got), ReadResult::TOO_LARGE);
    EXPECT_EQ(Files::ReadFileCapped(Scratch("missing.bin"), 100, got), ReadResult::CANNOT_OPEN);
    EXPECT_EQ(Files::ReadFileCapped(::testing::TempDir(), 100, got), ReadResult::CANNOT_OPEN);  // a folder
    EXPECT_EQ(Files::ReadFileCapped("/dev/zero", 100, got), ReadResult::CANNOT_OPEN);          // endless
}

TEST(FileIo, InflateTakesExactlyOneStreamOfTheSize) {
    const std::vector<uint8_t> raw = Bytes(960);
    std::vector<uint8_t> trailing = Packed(raw);
    trailing.push_back(0);
    std::vector<uint8_t> cut = Packed(raw);
    cut.resize(cut.size() / 2);
    const struct {
        const char* label;
        std::vector<uint8_t> packed;
        InflateResult expected;
    } cases[] = {
        {"exact", Packed(raw), InflateResult::OK},
        {"one byte longer", Packed(Bytes(961)), InflateResult::TOO_LONG},
        {"one byte shorter", Packed(Bytes(959)), InflateResult::WRONG_SIZE},
        {"bytes after the stream", trailing, InflateResult::TRAILING},
        {"cut short", cut, InflateResult::NOT_A_STREAM},
        {"empty", {}, InflateResult::NOT_A_STREAM},
        {"not zlib", Bytes(200), InflateResult::NOT_A_STREAM},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(960, 0xEE);
        size_t inflated = 0;
        EXPECT_EQ(Files::InflateExactly(c.packed, out.data(), out.size(), &inflated), c.expected) << c.label;
        if (c.expected == InflateResult::OK) {
            EXPECT_EQ(out, raw);
        } else {
            EXPECT_EQ(out, std::vector<uint8_t>(960, 0xEE)) << c.label << ": written on failure";
        }
        if (c.expected == InflateResult::WRONG_SIZE) {
            EXPECT_EQ(inflated, 959u);
        }
    }
}

}  // namespace
