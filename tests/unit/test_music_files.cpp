// Music files: the NSF and NSFe reader, the board they play on (banks, the
// player's init and play calls at the file's rate) and the track player.
#include <gtest/gtest.h>

#include "core/boards/nsf/nsf_board.h"
#include "core/boards/nsf/nsf_file.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/console.h"
#include "core/machine/host.h"
#include "core/machine/music_player.h"
#include "unit/music_file.h"

using music_file::Longs;
using music_file::NsfFile;
using music_file::NsfeFile;
using music_file::Strings;

namespace {

Nsf::Music Parsed(const std::vector<uint8_t>& file) {
    Nsf::Music m;
    std::string reason;
    EXPECT_TRUE(Nsf::Parse(file, m, reason)) << reason;
    return m;
}

void Load(const std::vector<uint8_t>& file) {
    std::string reason;
    ASSERT_TRUE(MusicPlayer::Load(file, "tune.nsf", reason)) << reason;
    Console::PowerOn();
}

void Frames(int n) {
    for (int i = 0; i < n; i++) {
        CPU::RunFrame();
        MusicPlayer::AfterFrame();
    }
}

int PlayCalls() { return CPU::ram[0x12] | CPU::ram[0x13] << 8; }

}  // namespace

TEST(MusicFile, NsfHeaderIsRead) {
    NsfFile f;
    f.first = 2, f.region = 2, f.chips = Nsf::CHIP_VRC6 | Nsf::CHIP_5B;
    f.title = std::string(40, 'T');  // fills its 32 bytes with no NUL
    const Nsf::Music m = Parsed(f.Bytes());
    EXPECT_FALSE(m.extended);
    EXPECT_EQ(m.tracks.size(), 3u);
    EXPECT_EQ(m.firstTrack, 1);
    EXPECT_EQ(m.title, std::string(31, 'T'));
    EXPECT_EQ(m.artist, "Someone");
    EXPECT_EQ(m.initAddress, 0x8000);
    EXPECT_EQ(m.playAddress, 0x8009);
    EXPECT_FALSE(m.bankswitched);
    EXPECT_TRUE(m.dual);
    EXPECT_FALSE(m.RunsPal());  // a dual tune runs as NTSC
    EXPECT_EQ(m.chips, Nsf::CHIP_VRC6 | Nsf::CHIP_5B);
    EXPECT_EQ(m.playOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(m.data, music_file::Tune());

    f.ntsc = 0;  // the field's 0 means the usual rate
    f.banks[3] = 1;
    const Nsf::Music banked = Parsed(f.Bytes());
    EXPECT_EQ(banked.ntscSpeed, Nsf::kDefaultNtscSpeed);
    EXPECT_TRUE(banked.bankswitched);
}

TEST(MusicFile, NsfeChunksAreRead) {
    const std::vector<uint8_t> file = NsfeFile()
                                          .Info(3, 1)
                                          .Chunk("BANK", {0, 1})
                                          .Chunk("RATE", {0x20, 0x4E})
                                          .Data()
                                          .Chunk("auth", Strings({"Game", "Composer", "(c) Maker", "Ripper"}))
                                          .Chunk("tlbl", Strings({"Opening", "Field"}))
                                          .Chunk("time", Longs({90000, -1, 5000}))
                                          .Chunk("fade", Longs({3000}))
                                          .Chunk("plst", {2, 0, 9})
                                          .Chunk("xtra", {1, 2, 3})  // unknown and optional: skipped
                                          .End()
                                          .Chunk("JUNK", {})  // after the end: never read
                                          .bytes;
    const Nsf::Music m = Parsed(file);
    EXPECT_TRUE(m.extended);
    EXPECT_EQ(m.firstTrack, 1);
    EXPECT_TRUE(m.bankswitched);
    EXPECT_EQ(m.banks[1], 1);
    EXPECT_EQ(m.ntscSpeed, 20000);
    EXPECT_EQ(m.title, "Game");
    EXPECT_EQ(m.artist, "Composer");
    EXPECT_EQ(m.copyright, "(c) Maker");
    ASSERT_EQ(m.tracks.size(), 3u);
    EXPECT_EQ(m.tracks[0].label, "Opening");
    EXPECT_EQ(m.tracks[2].label, "");
    EXPECT_EQ(m.tracks[0].lengthMs, 90000);
    EXPECT_EQ(m.tracks[1].lengthMs, -1);
    EXPECT_EQ(m.tracks[0].fadeMs, 3000);
    EXPECT_EQ(m.tracks[2].fadeMs, -1);
    EXPECT_EQ(m.playOrder, (std::vector<int>{2, 0}));  // 9 names no track
}

TEST(MusicFile, DamagedFilesAreRefusedWithTheirReason) {
    auto nsf = [](auto change) {
        NsfFile f;
        change(f);
        return f.Bytes();
    };
    std::vector<uint8_t> cut = NsfFile().Bytes();
    cut.resize(100);
    std::vector<uint8_t> v2 = nsf([](NsfFile& f) { f.version = 2; });
    v2[0x7D] = 0xFF;  // a program longer than the file
    std::vector<uint8_t> nonReturning = nsf([](NsfFile& f) { f.version = 2; });
    nonReturning[0x7C] = 0x20;
    std::vector<uint8_t> chunkPastEnd = NsfeFile().Info(1).Data().End().bytes;
    chunkPastEnd[4] = 0x40;  // INFO says 64 bytes
    std::vector<uint8_t> noEnd = NsfeFile().Info(1).Data().bytes;

    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"no signature", std::vector<uint8_t>(200, 0), "not a music file"},
        {"header cut short", cut, "cut short"},
        {"no tracks", nsf([](NsfFile& f) { f.songs = 0; }), "no tracks"},
        {"no program", nsf([](NsfFile& f) { f.data.clear(); }), "no program data"},
        {"load below $8000", nsf([](NsfFile& f) { f.load = 0x6000; }), "load address $6000"},
        {"init below $8000", nsf([](NsfFile& f) { f.init = 0x0100; }), "init address $0100"},
        {"play below $8000", nsf([](NsfFile& f) { f.play = 0x7FFF; }), "play address $7FFF"},
        {"disk system music", nsf([](NsfFile& f) { f.chips = Nsf::CHIP_FDS; }), "Famicom Disk System"},
        {"program length past the end", v2, "runs past the end"},
        {"init that never returns", nonReturning, "never returns"},
        {"NSFe chunk past the end", chunkPastEnd, "INFO chunk runs past the end"},
        {"NSFe without NEND", noEnd, "without its NEND"},
        {"NSFe without INFO", NsfeFile().Data().End().bytes, "DATA chunk comes before the INFO"},
        {"NSFe without DATA", NsfeFile().Info(1).End().bytes, "no DATA chunk"},
        {"NSFe short INFO", NsfeFile().Chunk("INFO", {0, 0x80}).Data().End().bytes, "INFO chunk is too short"},
        {"NSFe unknown required chunk", NsfeFile().Info(1).Data().Chunk("WAVE", {1}).End().bytes, "'WAVE'"},
        {"NSFe of only its signature", NsfeFile().bytes, "without its NEND"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Nsf::Music m;
        m.title = "kept";
        std::string reason;
        EXPECT_FALSE(Nsf::Parse(c.file, m, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(m.title, "kept");  // a refused file changes nothing
        // Nor does it change the slot.
        const Mapper* before = Cartridge::GetMapper();
        EXPECT_FALSE(MusicPlayer::Load(c.file, "bad.nsf", reason));
        EXPECT_EQ(Cartridge::GetMapper(), before);
    }
}

TEST(MusicBoard, BanksSwitchInFourKilobytesFromTheLoadAddress) {
    // Six banks, each marked at its offset $100 with $B0 + bank; the load
    // address $8010 puts the program 16 bytes into bank 0.
    NsfFile f;
    f.load = 0x8010, f.init = 0x8010, f.play = 0x8019;
    f.data = music_file::Tune();
    f.data.resize(6 * 0x1000 - 0x10, 0);
    for (int b = 0; b < 6; b++) f.data[size_t(b * 0x1000 + 0x100 - 0x10)] = uint8_t(0xB0 + b);
    const uint8_t initial[8] = {0, 5, 4, 3, 2, 1, 0, 0};
    std::memcpy(f.banks, initial, 8);
    NsfBoard board(Parsed(f.Bytes()));
    EXPECT_EQ(board.read8(0x8010), 0x85);  // the program's first byte at its load address
    for (int slot = 1; slot < 6; slot++) EXPECT_EQ(board.read8(uint16_t(0x8100 + slot * 0x1000)), 0xB0 + initial[slot]);
    board.write8(0x5FFA, 5);  // $A000
    board.write8(0x5FFF, 3);  // $F000
    EXPECT_EQ(board.read8(0xA100), 0xB5);
    EXPECT_EQ(board.read8(0xF100), 0xB3);
    EXPECT_EQ(board.read8(0x9100), 0xB5);  // the others stay
    // A new track starts from the header's banks again.
    board.write8(0x4182, 0);
    EXPECT_EQ(board.read8(0xA100), 0xB4);
    // The vectors are the player's, whatever the bank there holds.
    EXPECT_EQ(board.read8(0xFFFC) | board.read8(0xFFFD) << 8, NsfBoard::kPlayerAddress);
}

TEST(MusicBoard, WithoutBanksTheProgramSitsAtItsLoadAddress) {
    NsfFile f;
    f.load = 0xC000, f.init = 0xC000, f.play = 0xC009;
    NsfBoard board(Parsed(f.Bytes()));
    EXPECT_EQ(board.read8(0xC000), 0x85);
    EXPECT_EQ(board.read8(0xC009), 0xE6);
    EXPECT_EQ(board.read8(0x8000), 0x00);
    board.write8(0x5FF8 + 4, 7);  // bank registers do nothing for it
    EXPECT_EQ(board.read8(0xC000), 0x85);
    // The RAM at $6000.
    board.write8(0x6123, 0x5A);
    EXPECT_EQ(board.read8(0x6123), 0x5A);
}

TEST(MusicPlayer, InitGetsTrackAndRegionAndPlayRunsAtTheFileRate) {
    // Ten seconds of machine time at each rate: the play calls are the
    // cycles run divided by the period, within one.
    const struct {
        const char* what;
        uint16_t ntsc, pal;
        uint8_t region;
        int track;
        double perSecond;
    } cases[] = {
        {"NTSC 16639 us", 16639, 19997, 0, 0, 1e6 / 16639},
        {"PAL 19997 us", 16639, 19997, 1, 1, 1e6 / 19997},
        {"NTSC 4 x 4167 us", 4167, 19997, 0, 2, 1e6 / 4167},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NsfFile f;
        f.ntsc = c.ntsc, f.pal = c.pal, f.region = c.region;
        Load(f.Bytes());
        MusicPlayer::Play(c.track);
        Frames(601);
        EXPECT_EQ(CPU::ram[0x10], c.track);
        EXPECT_EQ(CPU::ram[0x11], c.region & 1);
        const NsfBoard* board = MusicPlayer::Board();
        const double seconds = double(board->CyclesPlayed()) / NsfBoard::kCpuHz;
        EXPECT_NEAR(seconds, 10.0, 0.02);
        EXPECT_NEAR(PlayCalls(), seconds * c.perSecond, 1.0);
        EXPECT_EQ(uint64_t(PlayCalls()), board->PlaysSignalled());
    }
}

TEST(MusicPlayer, TracksFadeAndMoveOnAndControlsWrap) {
    const std::vector<uint8_t> file = NsfeFile()
                                          .Info(3)
                                          .Data()
                                          .Chunk("time", Longs({200, -1, 100}))
                                          .Chunk("fade", Longs({100, 0, 0}))
                                          .Chunk("plst", {1, 0, 2})
                                          .End()
                                          .bytes;
    Load(file);
    EXPECT_EQ(MusicPlayer::Position(), 1);  // the first track, 0, is second in the play order
    EXPECT_EQ(MusicPlayer::Board()->Track(), 0);
    Frames(6);  // 0.1 s
    EXPECT_EQ(MusicPlayer::Now().number, 2);
    Frames(18);  // 0.4 s: past its 0.2 s and 0.1 s fade
    EXPECT_EQ(MusicPlayer::Board()->Track(), 2);
    EXPECT_EQ(CPU::ram[0x10], 2);  // init ran again for it
    EXPECT_LT(MusicPlayer::Now().seconds, 0.15);
    Frames(12);  // its 0.1 s ends: the order wraps to its start, track 1
    EXPECT_EQ(MusicPlayer::Board()->Track(), 1);
    Frames(600);  // without a length it plays on
    EXPECT_EQ(MusicPlayer::Board()->Track(), 1);
    EXPECT_GT(MusicPlayer::Now().seconds, 9.9);
    MusicPlayer::Previous();
    EXPECT_EQ(MusicPlayer::Board()->Track(), 2);
    EXPECT_LT(MusicPlayer::Now().seconds, 0.001);
    MusicPlayer::Next();
    EXPECT_EQ(MusicPlayer::Board()->Track(), 1);
}

TEST(MusicPlayer, SaveStatesAreRefused) {
    Load(NsfFile().Bytes());
    std::string reason;
    EXPECT_FALSE(Cartridge::GetMapper()->CheckSaveData(Cartridge::GetMapper()->GrabSaveData(), reason));
    EXPECT_NE(reason.find("music"), std::string::npos);
}

namespace {

// The sound of 30 frames of a tune whose init starts a tone on each chip the
// file names (5B channel A, MMC5 pulse 1): its energy about its mean.
std::vector<int16_t> heard;
void Hear(const int16_t* samples, unsigned count) { heard.insert(heard.end(), samples, samples + count); }

double ChipToneEnergy(uint8_t chips) {
    NsfFile f;
    f.chips = chips;
    f.play = 0x8080;
    f.data.assign(0x81, 0x60);  // RTS everywhere; play at $8080
    std::vector<uint8_t> code;
    auto store = [&](uint8_t value, uint16_t address) {
        for (uint8_t b : {uint8_t(0xA9), value, uint8_t(0x8D), uint8_t(address), uint8_t(address >> 8)}) code.push_back(b);
    };
    // 5B: channel A at period $1FA (an octave under the MMC5's tone, so the two
    // add as two tones), tone on, the rest off, volume 15.
    for (auto [reg, value] : {std::pair{0, 0xFA}, {1, 0x01}, {7, 0x3E}, {8, 0x0F}}) {
        store(uint8_t(reg), 0xC000);
        store(uint8_t(value), 0xE000);
    }
    // MMC5: pulse 1 on, 50% duty at constant volume 15, period $0FD.
    store(0x01, 0x5015), store(0xBF, 0x5000), store(0xFD, 0x5002), store(0x00, 0x5003);
    std::copy(code.begin(), code.end(), f.data.begin());
    heard.clear();
    Host::outputSamples = Hear;
    Load(f.Bytes());
    Frames(30);
    Host::outputSamples = nullptr;
    double mean = 0, energy = 0;
    for (int16_t s : heard) mean += s;
    mean /= double(std::max<size_t>(1, heard.size()));
    for (int16_t s : heard) energy += (s - mean) * (s - mean);
    return heard.empty() ? 0 : energy / double(heard.size());
}

}  // namespace

TEST(MusicBoard, TheChipsTheHeaderNamesPlayAndAreSummed) {
    const double none = ChipToneEnergy(0);
    const double sunsoft = ChipToneEnergy(Nsf::CHIP_5B);
    const double mmc5 = ChipToneEnergy(Nsf::CHIP_MMC5);
    const double both = ChipToneEnergy(Nsf::CHIP_5B | Nsf::CHIP_MMC5);
    EXPECT_LT(none, 1.0);  // the console's own channels stay silent
    EXPECT_GT(sunsoft, 1000.0);
    EXPECT_GT(mmc5, 1000.0);
    EXPECT_NEAR(both, sunsoft + mmc5, 0.25 * (sunsoft + mmc5));  // two tones: their energies add
    // Every chip but the disk system's is here: all six bits at once make
    // one sound with every chip's channels.
    NsfFile f;
    f.chips = 0x3F & ~Nsf::CHIP_FDS;
    Load(f.Bytes());
    EXPECT_EQ(MusicPlayer::Now().missingChips, 0);
    ASSERT_NE(Cartridge::GetMapper()->Sound(), nullptr);
    EXPECT_EQ(Cartridge::GetMapper()->Sound()->ChannelCount(), 3 + 6 + 3 + 8 + 3);
}
