// Bandai's FCG boards: which address range each chip answers in, and the
// serial EEPROMs driven bit by bit through $800D and read at $6000, kept as
// the battery-backed memory and in the snapshot.
#include <gtest/gtest.h>

#include "board_rom.h"
#include "core/cart/battery.h"
#include "core/boards/bandai/fcg.h"

namespace {

// 128 KB PRG, 128 KB CHR, battery; submapper > 0 makes a NES 2.0 header.
std::vector<uint8_t> Image(int mapper, int submapper = 0) {
    std::vector<uint8_t> image = BoardRom::Make(mapper, 8, 16, 0x02);
    if (submapper) {
        image[7] |= 0x08;
        image[8] = uint8_t(submapper << 4);
        image[10] = mapper == 159 ? 0x10 : 0x20;  // 128 or 256 bytes of NVRAM
    }
    return image;
}

// The program's side of the two wires.
class Master {
public:
    Master(BandaiFcgBoard* board, bool lowFirst) : m(board), lowFirst(lowFirst) {}
    void Start() { Set(1, 1), Set(1, 0), Set(0, 0); }
    void Stop() { Set(0, 0), Set(1, 0), Set(1, 1); }
    // True when the chip answered the byte low.
    bool Send(uint8_t byte) {
        for (int i = 0; i < 8; i++) {
            const bool bit = lowFirst ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
            Set(0, bit), Set(1, bit), Set(0, bit);
        }
        Release(0), Release(1);
        const bool ack = !Line();
        Release(0);
        return ack;
    }
    uint8_t Receive(bool more) {
        uint8_t byte = 0;
        for (int i = 0; i < 8; i++) {
            Release(1);
            const bool bit = Line();
            byte = lowFirst ? uint8_t(byte | bit << i) : uint8_t(byte << 1 | bit);
            Release(0);
        }
        Set(0, !more), Set(1, !more), Set(0, !more);
        return byte;
    }

private:
    void Set(bool scl, bool sda) { m->write8(0x800D, uint8_t((scl ? 0x20 : 0) | (sda ? 0x40 : 0))); }
    void Release(bool scl) { m->write8(0x800D, uint8_t((scl ? 0x20 : 0) | 0xC0)); }
    bool Line() { return m->read8(0x6000) & 0x10; }
    BandaiFcgBoard* m;
    bool lowFirst;
};

TEST(BandaiFcg, A24C02TakesBytesAtAWordAddressAndReadsThemBack) {
    auto* m = BoardRom::Insert<BandaiFcg>(Image(16, 5));
    ASSERT_NE(m, nullptr);
    Master bus(m, false);
    bus.Start();
    EXPECT_TRUE(bus.Send(0xA0));
    EXPECT_TRUE(bus.Send(0x10));
    EXPECT_TRUE(bus.Send(0x11));
    EXPECT_TRUE(bus.Send(0x22));
    bus.Stop();
    EXPECT_EQ(m->eeprom.memory[0x10], 0x11);
    EXPECT_EQ(m->eeprom.memory[0x11], 0x22);
    // A random read: the address written, a repeated start, then reading on.
    bus.Start();
    EXPECT_TRUE(bus.Send(0xA0));
    EXPECT_TRUE(bus.Send(0x10));
    bus.Start();
    EXPECT_TRUE(bus.Send(0xA1));
    EXPECT_EQ(bus.Receive(true), 0x11);
    EXPECT_EQ(bus.Receive(false), 0x22);
    bus.Stop();
    // Another device code is not this chip's.
    bus.Start();
    EXPECT_FALSE(bus.Send(0xB0));
    bus.Stop();
    EXPECT_EQ(Cartridge::BatteryRam().size(), 256u);
    EXPECT_EQ(Cartridge::BatteryRam().data(), m->eeprom.memory);
}

TEST(BandaiFcg, A24C02WriteStaysInItsEightBytePage) {
    auto* m = BoardRom::Insert<BandaiFcg>(Image(16, 5));
    Master bus(m, false);
    bus.Start();
    bus.Send(0xA0);
    bus.Send(0x0E);
    for (uint8_t v : {0x01, 0x02, 0x03}) EXPECT_TRUE(bus.Send(v));
    bus.Stop();
    EXPECT_EQ(m->eeprom.memory[0x0E], 0x01);
    EXPECT_EQ(m->eeprom.memory[0x0F], 0x02);
    EXPECT_EQ(m->eeprom.memory[0x08], 0x03) << "the address wraps inside the page";
    EXPECT_EQ(m->eeprom.memory[0x10], 0x00);
}

TEST(BandaiFcg, AnX24C01TakesAddressAndDirectionInOneByteLowBitFirst) {
    auto* m = BoardRom::Insert<BandaiFcgX24c01>(Image(159, 0));
    ASSERT_NE(m, nullptr);
    Master bus(m, true);
    bus.Start();
    EXPECT_TRUE(bus.Send(0x05));  // address 5, write
    EXPECT_TRUE(bus.Send(0x9C));
    bus.Stop();
    EXPECT_EQ(m->eeprom.memory[5], 0x9C);
    bus.Start();
    EXPECT_TRUE(bus.Send(0x85));  // address 5, read
    EXPECT_EQ(bus.Receive(false), 0x9C);
    bus.Stop();
    EXPECT_EQ(Cartridge::BatteryRam().size(), 128u);
}

TEST(BandaiFcg, EachChipAnswersInItsOwnRange) {
    struct Case {
        int submapper;
        bool fcg, lz;
    };
    for (const Case c : {Case{4, true, false}, Case{5, false, true}, Case{0, true, true}}) {
        auto* m = BoardRom::Insert<BandaiFcg>(Image(16, c.submapper));
        ASSERT_NE(m, nullptr);
        m->write8(0x6008, 3);
        EXPECT_EQ(m->read8(0x8000), c.fcg ? 6 : 0) << "submapper " << c.submapper;
        m->write8(0x8008, 5);
        EXPECT_EQ(m->read8(0x8000), c.lz ? 10 : c.fcg ? 6 : 0) << "submapper " << c.submapper;
        EXPECT_EQ(Cartridge::BatteryRam().size(), c.lz ? 256u : 0u) << "the FCG-1/2 has no EEPROM";
    }
}

// A snapshot taken in the middle of a transfer carries the EEPROM's bytes
// and where the transfer stood: the rest of the transfer then ends alike.
TEST(BandaiFcg, ASnapshotInTheMiddleOfATransferResumesIt) {
    auto* m = BoardRom::Insert<BandaiFcg>(Image(16, 5));
    Master bus(m, false);
    bus.Start();
    bus.Send(0xA0);
    bus.Send(0x40);
    bus.Send(0x77);
    const MAPPER::SaveData record = m->GrabSaveData();
    std::string reason;
    ASSERT_TRUE(m->CheckSaveData(record, reason)) << reason;
    bus.Send(0x66);
    bus.Stop();
    EXPECT_EQ(m->eeprom.memory[0x41], 0x66);
    m->eeprom.memory[0x41] = 0;
    m->eeprom.memory[0x40] = 0;
    m->LoadSaveData(record);
    EXPECT_EQ(m->eeprom.memory[0x40], 0x77);
    EXPECT_TRUE(bus.Send(0x55));
    bus.Stop();
    EXPECT_EQ(m->eeprom.memory[0x41], 0x55);

    MAPPER::SaveData bad = record;
    bad.regs[16] = 200;  // no such transfer mode
    EXPECT_FALSE(m->CheckSaveData(bad, reason));
}

}  // namespace
