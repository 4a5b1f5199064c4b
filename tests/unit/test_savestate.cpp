// The machine record with the new boards: grab and load round trips, state
// restored after the game moved on, the save-state file pair, the record's
// extension (board memory past the record, older states, newer and damaged
// extensions), and damaged records refused before anything changes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include "core/apu/sound_chip.h"
#include <span>

#include "board_rom.h"
#include "core/boards/nintendo/mmc5.h"
#include "core/machine/savestate.h"
#include "emulator/files.h"

namespace {

// A board of each family with a program that keeps it busy: it writes the
// frame counter's low byte into a bank register or two and the interrupt
// registers, so that banks, counters and RAM all move.
struct Family {
    const char* name;
    int mapper;
    std::vector<std::pair<uint16_t, uint8_t>> setup;  // writes before the run
};

const Family kFamilies[] = {
    {"board 4", 4, {{0x8000, 2}, {0x8001, 7}, {0xC000, 9}, {0xC001, 0}, {0xE001, 0}, {0x6000, 0x31}}},
    {"board 64", 64, {{0x8000, 0x22}, {0x8001, 5}, {0xC000, 9}, {0xC001, 0}, {0xE001, 0}}},
    {"board 5", 5, {{0x5101, 3}, {0x5123, 7}, {0x5105, 0xE4}, {0x5203, 50}, {0x5204, 0x80}, {0x5102, 2},
                    {0x5103, 1}, {0x6000, 0x41}, {0x5104, 1}}},
    {"board 9", 9, {{0xB000, 3}, {0xC000, 4}, {0xD000, 5}, {0xE000, 6}, {0xA000, 1}}},
    {"board 10", 10, {{0xB000, 3}, {0xC000, 4}, {0xA000, 1}, {0x6000, 0x51}}},
    {"board 25", 25, {{0xB000, 3}, {0xB001, 1}, {0xF000, 0}, {0xF001, 0x0C}, {0xF002, 0x07}, {0x6000, 0x61}}},
    {"board 69", 69, {{0x8000, 14}, {0xA000, 0x80}, {0x8000, 13}, {0xA000, 0x80}, {0x8000, 8}, {0xA000, 0x80},
                      {0x6000, 0x71}}},
};

void Start(const Family& f) {
    std::vector<uint8_t> image = BoardRom::Make(f.mapper, 8, 16);
    ASSERT_NE(BoardRom::Insert(image), nullptr) << f.name;
    for (auto [a, v] : f.setup) CPU::WriteMemory(a, v);
    PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_SHOW_SPRITES;
}

std::vector<uint8_t> Bytes(const CPU::SaveData& s) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&s);
    return {p, p + sizeof s};
}

// Snapshots are taken between frames, as the program takes them.
void RunFrames(int n) {
    for (int i = 0; i < n; i++) CPU::RunFrame();
}

TEST(SaveState, GrabThenLoadChangesNothing) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Start(f);
        RunFrames(2);
        const auto first = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        std::string reason;
        ASSERT_TRUE(CPU::CheckSaveData(*first, reason)) << reason;
        CPU::LoadSaveData(*first);
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*first));
    }
}

// A snapshot loaded after the game has moved on brings back the same
// machine: running on from it gives the same record as running on from the
// moment it was taken.
TEST(SaveState, LoadAfterTheGameMovedOnResumesExactly) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        Start(f);
        RunFrames(2);
        const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        RunFrames(1);
        const auto expected = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        for (auto [a, v] : f.setup) CPU::WriteMemory(a, uint8_t(v ^ 0x5A));  // the game moves on
        RunFrames(3);
        CPU::LoadSaveData(*saved);
        RunFrames(1);
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*expected));
    }
}

std::string TempFile(const std::string& name) { return ::testing::TempDir() + "savestate_" + name; }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The whole stream of a save-state file.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& file) {
    std::vector<uint8_t> raw(1 << 20);
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, file.data(), file.size()), Z_OK);
    raw.resize(size);
    return raw;
}

void WriteState(const std::string& path, const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> packed(compressBound(raw.size()));
    uLongf n = packed.size();
    ASSERT_EQ(compress(packed.data(), &n, raw.data(), raw.size()), Z_OK);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(n));
}

TEST(SaveStateFile, WrittenAndReadBackAsOneZlibStream) {
    Start(kFamilies[2]);
    RunFrames(1);
    const std::string path = TempFile("board5.quilsav");
    ASSERT_TRUE(Files::CreateSaveState(path));
    const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());

    const std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0x78);
    EXPECT_EQ(file[1], 0x9C);
    // The record byte for byte, then its extension.
    const std::vector<uint8_t> raw = Inflate(file);
    constexpr size_t kRecord = sizeof(CPU::SaveData);
    ASSERT_GT(raw.size(), kRecord);
    EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.begin() + kRecord), Bytes(*saved));
    // Board 5's work RAM pages 1-7 in the first section: header "QMXT",
    // version 1, length; section "WRAM", flags 0, length, bytes. Then the
    // game's identity, an optional section of 48 bytes, and the MMC5 sound's
    // state, optional, the chip's Save() bytes.
    const uint8_t* e = raw.data() + kRecord;
    auto u32 = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
    std::vector<uint8_t> chip;
    Cartridge::GetMapper()->Sound()->Save(chip);
    const size_t kLength = 24 + 57344 + 12 + 48 + 12 + chip.size();
    ASSERT_EQ(raw.size(), kRecord + kLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 4), "QMXT");
    EXPECT_EQ(u32(e + 4), 1u);
    EXPECT_EQ(u32(e + 8), kLength);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 12), 4), "WRAM");
    EXPECT_EQ(u32(e + 16), 0u);
    EXPECT_EQ(u32(e + 20), 57344u);
    const std::span<uint8_t> upper = Cartridge::GetMapper()->BatteryRam().subspan(8192);
    EXPECT_TRUE(std::equal(upper.begin(), upper.end(), e + 24));
    const uint8_t* game = e + 24 + 57344;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(game), 4), "GAME");
    EXPECT_EQ(u32(game + 4), 1u) << "optional";
    EXPECT_EQ(u32(game + 8), 48u);
    // FNV-1a of the 128 KB of PRG ROM, then board 5, submapper 0, the sizes.
    const std::vector<uint8_t>& image = Cartridge::GetMapper()->rom;
    uint64_t fnv = 0xCBF29CE484222325ull;
    for (size_t i = 16; i < 16 + 8 * 16384; i++) fnv = (fnv ^ image[i]) * 0x100000001B3ull;
    EXPECT_EQ(u32(game + 12) | uint64_t(u32(game + 16)) << 32, fnv);
    EXPECT_EQ(u32(game + 28), 5u);
    EXPECT_EQ(u32(game + 32), 0u);
    EXPECT_EQ(u32(game + 36), 8u * 16384);
    const uint8_t* sound = game + 12 + 48;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound), 4), "SNDC");
    EXPECT_EQ(u32(sound + 4), 1u) << "optional";
    EXPECT_EQ(u32(sound + 8), chip.size());
    EXPECT_TRUE(std::equal(chip.begin(), chip.end(), sound + 12));

    RunFrames(2);
    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*saved));
}

TEST(SaveStateFile, NamedAfterTheGameInTheSaveFolder) {
    std::vector<uint8_t> image = BoardRom::Make(4, 8, 16);
    std::string reason;
    ASSERT_TRUE(Cartridge::LoadImage(image, "/some/where/Some Game.nes", reason));
    Console::PowerOn();
    Files::SetSaveDirectory(::testing::TempDir());
    const std::string path = ::testing::TempDir() + "Some Game.quilsav";
    std::remove(path.c_str());
    EXPECT_TRUE(Cartridge::CreateSaveState(3));
    EXPECT_TRUE(std::ifstream(path).good());
    EXPECT_TRUE(Cartridge::LoadSaveState(0));
    Files::SetSaveDirectory("/nonexistent-folder/");
    EXPECT_FALSE(Cartridge::CreateSaveState(0));
    EXPECT_FALSE(Cartridge::LoadSaveState(0));
    Files::SetSaveDirectory("");
}

// Games whose board memory goes past what the record holds, and that memory.
struct BigMemory {
    const char* name;
    std::vector<uint8_t> (*image)();
    std::span<uint8_t> (*memory)(Mapper&);  // past the first 8 KB
    size_t size;
};

const BigMemory kBigMemories[] = {
    {"board 5 work RAM pages 1-7", [] { return BoardRom::Make(5, 8, 16); },
     [](Mapper& b) { return b.BatteryRam().subspan(8192); }, 57344},
    {"board 28 with 32 KB of CHR RAM", [] { return BoardRom::Make(28, 8, 0); },
     [](Mapper& b) { return std::span<uint8_t>(b.chr + 8192, b.chrSize - 8192); }, 24576},
    {"board 4 with a NES 2.0 header's 32 KB of CHR RAM",
     [] {
         std::vector<uint8_t> image = BoardRom::Make(4, 8, 0);
         image[7] |= 0x08;  // NES 2.0
         image[10] = 7;     // 8 KB of PRG RAM
         image[11] = 9;     // 32 KB of CHR RAM
         return image;
     },
     [](Mapper& b) { return std::span<uint8_t>(b.chr + 8192, b.chrSize - 8192); }, 24576},
};

void Fill(std::span<uint8_t> memory, unsigned seed) {
    std::mt19937 rng(seed);
    for (uint8_t& b : memory) b = uint8_t(rng());
}

std::vector<uint8_t> Copy(std::span<const uint8_t> memory) { return {memory.begin(), memory.end()}; }

// A state file taken, the game moved on (its memory rewritten, frames run),
// the file loaded: the memory past the record is back with the rest.
TEST(SaveStateExtension, BoardMemoryPastTheRecordSurvivesTheFile) {
    for (const BigMemory& c : kBigMemories) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(BoardRom::Insert(c.image()), nullptr);
        PPU::mask = PPU::MASK_SHOW_BG;
        RunFrames(1);
        const std::span<uint8_t> memory = c.memory(*Cartridge::GetMapper());
        ASSERT_EQ(memory.size(), c.size);
        Fill(memory, 1);
        const std::vector<uint8_t> expected = Copy(memory);
        const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        const std::string path = TempFile("big.quilsav");
        ASSERT_TRUE(Files::CreateSaveState(path));

        Fill(memory, 2);
        RunFrames(2);
        std::string reason;
        ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
        EXPECT_EQ(Copy(memory), expected);
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*saved));
    }
}

// An earlier build's file holds the record alone: it loads as it always did,
// and the memory past the record stays as the game has it.
TEST(SaveStateExtension, AStateOfTheRecordAloneLoadsAsBefore) {
    ASSERT_NE(BoardRom::Insert(kBigMemories[0].image()), nullptr);
    RunFrames(1);
    const std::span<uint8_t> memory = kBigMemories[0].memory(*Cartridge::GetMapper());
    Fill(memory, 1);
    const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
    const std::string path = TempFile("record_only.quilsav");
    WriteState(path, Bytes(*saved));
    Fill(memory, 2);
    RunFrames(2);
    const std::vector<uint8_t> moved = Copy(memory);

    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*saved));
    EXPECT_EQ(Copy(memory), moved);
}

// An extension built by hand, section by section.
struct Piece {
    std::string tag;
    uint32_t flags;
    std::vector<uint8_t> bytes;
};

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int k = 0; k < 4; k++) out[at + k] = uint8_t(v >> (8 * k));
}

std::vector<uint8_t> Extension(uint32_t version, const std::vector<Piece>& sections) {
    std::vector<uint8_t> out = {'Q', 'M', 'X', 'T', 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(out, 4, version);
    for (const Piece& p : sections) {
        const size_t at = out.size();
        out.resize(at + 12);
        std::memcpy(out.data() + at, p.tag.data(), 4);
        Put32(out, at + 4, p.flags);
        Put32(out, at + 8, uint32_t(p.bytes.size()));
        out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    }
    Put32(out, 8, uint32_t(out.size()));
    return out;
}

// A newer build's extension and damaged ones, after a good record: refused
// with the reason, the machine and the board's memory left as they were. An
// unknown section marked optional is skipped.
TEST(SaveStateExtension, NewerAndDamagedExtensionsAreRefusedAndChangeNothing) {
    ASSERT_NE(BoardRom::Insert(kBigMemories[0].image()), nullptr);
    RunFrames(1);
    const std::span<uint8_t> memory = kBigMemories[0].memory(*Cartridge::GetMapper());
    Fill(memory, 1);
    const std::vector<uint8_t> upper = Copy(memory);
    const std::vector<uint8_t> record = Bytes(CPU::GrabSaveData());
    Fill(memory, 2);
    RunFrames(2);

    const std::vector<uint8_t> good = Extension(1, {{"WRAM", 0, upper}});
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> e = good;
        Put32(e, at, v);
        return e;
    };
    auto with = [](std::vector<uint8_t> e, std::vector<uint8_t> more) {
        e.insert(e.end(), more.begin(), more.end());
        return e;
    };
    std::vector<uint8_t> sectionHeaderCut = with(good, {'C', 'R', 'A', 'M', 0});
    Put32(sectionHeaderCut, 8, uint32_t(sectionHeaderCut.size()));
    std::vector<uint8_t> otherMagic = good;
    otherMagic[3] = 'U';
    std::vector<uint8_t> newerFraming = with({'Q', 'M', 'X', 'T', 9, 0, 0, 0}, std::vector<uint8_t>(100, 0xEE));
    const std::vector<uint8_t> shorter(upper.begin(), upper.end() - 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> extension;
        const char* reason;
    };
    const Case cases[] = {
        {"newer version", patched(4, 2), "made by a newer version of Quillmoth (extension version 2"},
        {"newer version, framed otherwise", newerFraming, "newer version of Quillmoth (extension version 9"},
        {"newer version, larger than this build reads",
         Extension(2, {{"WRAM", 0, upper}, {"BIGG", 0, std::vector<uint8_t>(2 << 20)}}), "extension version 2"},
        {"more than a state of this game holds", Extension(1, {{"BIGG", 1, std::vector<uint8_t>(2 << 20)}}),
         "more than a save state of this game"},
        {"version 0", patched(4, 0), "version 0"},
        {"unknown magic", otherMagic, "unknown magic"},
        {"a few stray bytes", {0x12, 0x34}, "unknown magic"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), "cut short"},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 10), "cut short in its header"},
        {"bytes after it", with(good, {0}), "1 byte after its extension"},
        {"length below its header", patched(8, 4), "shorter than its header"},
        {"section past the end", patched(20, 57345), "section \"WRAM\" runs past its end"},
        {"section header cut short", sectionHeaderCut, "ends inside a section's header"},
        {"reserved flag", patched(16, 2), "unknown flags"},
        {"section twice", Extension(1, {{"WRAM", 0, upper}, {"WRAM", 0, upper}}), "twice"},
        {"work RAM of another size", Extension(1, {{"WRAM", 0, shorter}}),
         "PRG RAM past 8 KB is 57343 bytes, this game's 57344 bytes"},
        {"CHR RAM the board lacks", Extension(1, {{"WRAM", 0, upper}, {"CRAM", 0, std::vector<uint8_t>(24576)}}),
         "24576 bytes of CHR RAM past 8 KB, which this game does not have"},
        {"unknown required section", Extension(1, {{"WRAM", 0, upper}, {"ZZZZ", 0, {1, 2, 3}}}),
         "section (\"ZZZZ\") this version of Quillmoth cannot read"},
        {"unknown unprintable tag", Extension(1, {{std::string("\x01\x02\x03\x04", 4), 0, {}}}), "($01020304)"},
        {"identity of another size", Extension(1, {{"WRAM", 0, upper}, {"GAME", 1, std::vector<uint8_t>(47)}}),
         "game identity is 47 bytes, not 48"},
        {"identity twice", Extension(1, {{"GAME", 1, std::vector<uint8_t>(48)}, {"GAME", 1, std::vector<uint8_t>(48)}}),
         "\"GAME\" twice"},
        {"another game's identity", Extension(1, {{"WRAM", 0, upper}, {"GAME", 1, std::vector<uint8_t>(48)}}),
         "this state belongs to another game"},
    };
    const std::string path = TempFile("extension.quilsav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> raw = record;
        raw.insert(raw.end(), c.extension.begin(), c.extension.end());
        WriteState(path, raw);
        const std::vector<uint8_t> before = Bytes(CPU::GrabSaveData()), beforeMemory = Copy(memory);
        std::string reason;
        EXPECT_FALSE(Files::LoadSaveState(path, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), before);
        EXPECT_EQ(Copy(memory), beforeMemory);
    }

    std::vector<uint8_t> raw = record;
    const std::vector<uint8_t> skipped = Extension(1, {{"ZZZZ", 1, {1, 2, 3}}, {"WRAM", 0, upper}});
    raw.insert(raw.end(), skipped.begin(), skipped.end());
    WriteState(path, raw);
    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), record);
    EXPECT_EQ(Copy(memory), upper);
}

// A state made in one game and loaded into another: refused, before
// anything changes, with the message and what differs. Boards apart, and the
// same board with other ROM bytes or other sizes.
TEST(SaveStateIdentity, AnotherGamesStateIsRefused) {
    auto changed = [](std::vector<uint8_t> image, size_t at) {
        image[at] ^= 0x5A;
        return image;
    };
    const std::vector<uint8_t> mmc3 = BoardRom::Make(4, 8, 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> from, into;
        const char* detail;
    };
    const Case cases[] = {
        {"board 5 into board 4", BoardRom::Make(5, 8, 16), mmc3, "its board is 5.0, this game's 4.0"},
        {"board 0 into board 2", BoardRom::Make(0, 2, 1), BoardRom::Make(2, 2, 0), "its board is 0.0, this game's 2.0"},
        {"board 1 into board 4", BoardRom::Make(1, 8, 16), mmc3, "its board is 1.0, this game's 4.0"},
        {"board 4, one PRG byte apart", mmc3, changed(mmc3, 16 + 300), "its PRG or CHR ROM differs"},
        {"board 4, one CHR byte apart", mmc3, changed(mmc3, 16 + 8 * 16384 + 5), "its PRG or CHR ROM differs"},
        {"board 4, twice the PRG", BoardRom::Make(4, 16, 16), mmc3, "its memory sizes differ"},
    };
    const std::string path = TempFile("another_game.quilsav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(BoardRom::Insert(c.from), nullptr);
        RunFrames(2);
        ASSERT_TRUE(Files::CreateSaveState(path));
        ASSERT_NE(BoardRom::Insert(c.into), nullptr);
        RunFrames(1);
        const std::vector<uint8_t> before = Bytes(CPU::GrabSaveData());
        std::string reason;
        EXPECT_FALSE(Files::LoadSaveState(path, reason));
        EXPECT_EQ(reason.rfind("this state belongs to another game (", 0), 0u) << reason;
        EXPECT_NE(reason.find(c.detail), std::string::npos) << reason;
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), before);
    }
}

// A state without the identity (an earlier build's: its extension lacks the
// section) is not checked against the game and loads as it always did.
TEST(SaveStateIdentity, AStateWithoutIdentityLoadsAsBefore) {
    const std::vector<uint8_t> image = BoardRom::Make(4, 8, 16);
    ASSERT_NE(BoardRom::Insert(image), nullptr);
    RunFrames(2);
    const std::string path = TempFile("no_identity.quilsav");
    ASSERT_TRUE(Files::CreateSaveState(path));
    const std::vector<uint8_t> saved = Bytes(CPU::GrabSaveData());
    std::vector<uint8_t> raw = Inflate(ReadAll(path));
    // The identity is the last section: 12 bytes of header and 48 of body.
    const size_t game = raw.size() - 60;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(raw.data() + game), 4), "GAME");
    raw.resize(game);
    Put32(raw, sizeof(CPU::SaveData) + 8, uint32_t(raw.size() - sizeof(CPU::SaveData)));
    WriteState(path, raw);

    // Into the same board with one PRG byte changed, which the identity refuses.
    std::vector<uint8_t> other = image;
    other[16 + 300] ^= 0x5A;
    ASSERT_NE(BoardRom::Insert(other), nullptr);
    RunFrames(1);
    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), saved);
}

// Records with one field set to what a running machine never holds: refused,
// and the machine left exactly as it was.
TEST(SaveStateCheck, HostileFieldsAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* what;
        int mapper;
        void (*damage)(CPU::SaveData&);
    };
    const Case cases[] = {
        {"frame budget NaN", 0, [](CPU::SaveData& s) { s.timingCycle = std::nan(""); }},
        {"frame budget huge", 0, [](CPU::SaveData& s) { s.timingCycle = 1e300; }},
        {"wait cycles", 0, [](CPU::SaveData& s) { s.waitCycles = 0x7FFFFFFF; }},
        {"mirror mode", 0, [](CPU::SaveData& s) { s.ppuData.mirrorMode = 7; }},
        {"PPU line", 0, [](CPU::SaveData& s) { s.ppuData.scanline = -100; }},
        {"PPU dot", 0, [](CPU::SaveData& s) { s.ppuData.ppuCycle = 341; }},
        {"PRG slot", 4, [](CPU::SaveData& s) { s.mapperData.prgMap[1] = 0xFFFFE000; }},
        {"CHR slot", 69, [](CPU::SaveData& s) { s.mapperData.chrMap[7] = 131072; }},
        {"board 5 RAM page", 5, [](CPU::SaveData& s) { s.mapperData.regs[Mapper5::REG_WORK_RAM_PAGE] = 8; }},
        {"board 5 background map", 5, [](CPU::SaveData& s) { s.mapperData.regs[Mapper5::REG_BG_CHR_MAP + 2] = 2; }},
        {"board 9 latch", 9, [](CPU::SaveData& s) { s.mapperData.regs[8] = 0x00; }},
        {"board 25 prescaler", 25, [](CPU::SaveData& s) { s.mapperData.regs[9] = 0x80; }},
        {"board 69 command", 69, [](CPU::SaveData& s) { s.mapperData.regs[12] = 0x10; }},
        {"board 1 shift count", 1, [](CPU::SaveData& s) { s.mapperData.regs[5] = 5; }},
        {"board 4 mirroring flag", 4, [](CPU::SaveData& s) { s.mapperData.regs[9] = 2; }},
        {"board 64 IRQ mode", 64, [](CPU::SaveData& s) { s.mapperData.regs[4] = 2; }},
        {"board 66 bank register", 66, [](CPU::SaveData& s) { s.mapperData.regs[0] = 0x40; }},
        {"board 25 CHR bank high byte", 25, [](CPU::SaveData& s) { s.mapperData.regs[12 + 15] = 2; }},
        {"CPU flag", 0, [](CPU::SaveData& s) { s.PF[3] = 2; }},
        {"NMI line", 0, [](CPU::SaveData& s) { s.nmiFlag = 0xFF; }},
        {"PPU v past 15 bits", 0, [](CPU::SaveData& s) { s.ppuData.vRamAddr = 0x8000; }},
        {"PPU t past 15 bits", 0, [](CPU::SaveData& s) { s.ppuData.tempAddr = 0xFFFFFFFF; }},
        {"fine X", 0, [](CPU::SaveData& s) { s.ppuData.fineX = 8; }},
        {"fetch address past 14 bits", 0, [](CPU::SaveData& s) { s.ppuData.renderAddress = 0x4000; }},
        {"status low bits", 0, [](CPU::SaveData& s) { s.ppuData.status = 0x81; }},
        {"even-frame flag", 0, [](CPU::SaveData& s) { s.ppuData.isEvenFrame = 2; }},
        {"sprite slot's OAM number", 0, [](CPU::SaveData& s) { s.ppuData.secOAM[5].index = 65; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(BoardRom::Insert(BoardRom::Make(c.mapper, 8, 16)), nullptr);
        PPU::mask = PPU::MASK_SHOW_BG;
        RunFrames(1);
        const auto before = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        auto bad = std::make_unique<CPU::SaveData>(*before);
        c.damage(*bad);
        std::string reason;
        EXPECT_FALSE(CPU::CheckSaveData(*bad, reason));
        EXPECT_FALSE(reason.empty());

        // Through the file: refused the same way, nothing changed.
        const std::string path = TempFile("hostile.quilsav");
        std::vector<uint8_t> packed(compressBound(sizeof *bad));
        uLongf n = packed.size();
        ASSERT_EQ(compress(packed.data(), &n, reinterpret_cast<const Bytef*>(bad.get()), sizeof *bad), Z_OK);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(n));
        EXPECT_FALSE(Files::LoadSaveState(path, reason));
        EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*before));
    }
}

// The cycle counter wraps through every 32-bit value in play, so a record
// holds any: a state whose counter is moved by 2^31 (to near INT_MIN) or set
// to wrap past INT_MAX within the next frames loads and runs exactly as the
// original does, the counter apart.
TEST(SaveStateCheck, AnyCycleCountLoadsAndRunsAsTheOriginal) {
    ASSERT_NE(BoardRom::Insert(BoardRom::Make(1, 8, 16)), nullptr);
    PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_SHOW_SPRITES;
    RunFrames(2);
    const auto original = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
    auto afterTwoFrames = [](const CPU::SaveData& from) {
        std::string reason;
        EXPECT_TRUE(CPU::CheckSaveData(from, reason)) << reason;
        CPU::LoadSaveData(from);
        RunFrames(2);
        auto s = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        s->cpuCycle = 0;
        return Bytes(*s);
    };
    const std::vector<uint8_t> expected = afterTwoFrames(*original);
    // Same parity as the original, which DMA alignment reads.
    const uint32_t parity = uint32_t(original->cpuCycle) & 1;
    for (uint32_t cycle : {uint32_t(original->cpuCycle) + 0x80000000u, (0x7FFFFFFFu - 1000u) | parity}) {
        SCOPED_TRACE(int32_t(cycle));
        auto moved = std::make_unique<CPU::SaveData>(*original);
        moved->cpuCycle = int32_t(cycle);
        EXPECT_EQ(afterTwoFrames(*moved), expected);
    }
}

// Random damage anywhere in the record: whatever the check lets through loads
// and runs; nothing reads or writes outside a buffer (run under the address
// sanitizer to see it).
TEST(SaveStateCheck, RandomDamageIsRefusedOrSurvived) {
    std::mt19937 rng(2024);
    const int mappers[] = {4, 5, 9, 10, 25, 64, 69, 1, 2};
    int accepted = 0;
    for (int round = 0; round < 90; round++) {
        ASSERT_NE(BoardRom::Insert(BoardRom::Make(mappers[round % 9], 8, 16)), nullptr);
        PPU::mask = PPU::MASK_SHOW_BG | PPU::MASK_SHOW_SPRITES;
        RunFrames(1);
        auto record = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
        uint8_t* bytes = reinterpret_cast<uint8_t*>(record.get());
        // Mostly the small fields (registers, slots, PPU state), sometimes anywhere.
        for (int k = 0; k < 12; k++) {
            size_t at;
            switch (rng() % 4) {
                case 0: at = offsetof(CPU::SaveData, mapperData) + rng() % 64; break;
                case 1: at = offsetof(CPU::SaveData, mapperData) + offsetof(MAPPER::SaveData, prgMap) + rng() % 48; break;
                case 2: at = offsetof(CPU::SaveData, ppuData) + 2564 + rng() % 44; break;
                default: at = rng() % sizeof *record; break;
            }
            bytes[at] = uint8_t(rng());
        }
        std::string reason;
        if (CPU::CheckSaveData(*record, reason)) {
            accepted++;
            CPU::LoadSaveData(*record);
            RunFrames(1);
        }
    }
    EXPECT_GT(accepted, 0) << "some damaged records are harmless and load";
}

}  // namespace

// The cartridge sound chip's state travels in its own section: a file brings
// it back; a section the chip refuses fails the load, and nothing changes.
TEST(SaveStateExtension, SoundChipStateRoundTripsAndDamageIsRefused) {
    Start(kFamilies[6]);  // board 69, the 5B
    APU::SoundChip* chip = Cartridge::GetMapper()->Sound();
    ASSERT_NE(chip, nullptr);
    auto reg = [](int r, int v) {
        CPU::WriteMemory(0xC000, uint8_t(r));
        CPU::WriteMemory(0xE000, uint8_t(v));
    };
    reg(0, 77);
    reg(7, 0x3E);
    reg(8, 13);
    reg(13, 0x0E);
    RunFrames(1);
    std::vector<uint8_t> playing;
    chip->Save(playing);
    const auto saved = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
    const std::string path = TempFile("chip.quilsav");
    ASSERT_TRUE(Files::CreateSaveState(path));

    reg(0, 5);
    reg(8, 0);
    RunFrames(2);
    std::string reason;
    ASSERT_TRUE(Files::LoadSaveState(path, reason)) << reason;
    std::vector<uint8_t> loaded;
    chip->Save(loaded);
    EXPECT_EQ(loaded, playing);
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), Bytes(*saved));

    // The same state with the chip's bytes cut short, and with them for a
    // board that has no chip.
    RunFrames(1);
    std::vector<uint8_t> before;
    chip->Save(before);
    const std::vector<uint8_t> record = Bytes(CPU::GrabSaveData());
    const std::vector<uint8_t> cut(playing.begin(), playing.end() - 1);
    std::vector<uint8_t> state = Bytes(*saved);
    const std::vector<uint8_t> extension = Extension(1, {{"SNDC", 1, cut}});
    state.insert(state.end(), extension.begin(), extension.end());
    const std::string damaged = TempFile("chip_damaged.quilsav");
    WriteState(damaged, state);
    EXPECT_FALSE(Files::LoadSaveState(damaged, reason));
    EXPECT_NE(reason.find("sound chip"), std::string::npos) << reason;
    std::vector<uint8_t> after;
    chip->Save(after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Bytes(CPU::GrabSaveData()), record);

    Start(kFamilies[0]);  // board 4: no chip
    std::vector<uint8_t> other = Bytes(CPU::GrabSaveData());
    const std::vector<uint8_t> stray = Extension(1, {{"SNDC", 1, playing}});
    other.insert(other.end(), stray.begin(), stray.end());
    WriteState(damaged, other);
    EXPECT_FALSE(Files::LoadSaveState(damaged, reason));
    EXPECT_NE(reason.find("sound chip"), std::string::npos) << reason;
}
