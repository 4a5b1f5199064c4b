// Every unit test starts from the same whole-machine state, whatever ran
// before it in the process, so the tests hold in any order and any filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/console.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/machine/joypad.h"
#include "core/ppu/console.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"
#include "unit/helpers.h"

namespace testing_rom {

void StartFromKnownMachine() {
    Host::newFrame = nullptr;
    Host::newDebugFrame = nullptr;
    Host::showMessage = nullptr;
    Host::frameCount = nullptr;
    Host::outputSamples = nullptr;
    CPU::traceHook = nullptr;
    CPU::AdjustSpeed(1.0);  // no message: the hook is unset

    Palette::SetPalette(Palette::NES_COMP);
    PPU::bDebugHighlightSprites = PPU::bDebugDisableBackground = PPU::bDebugDisableSpriteOffsetX =
        PPU::bDebugDisableSpriteOffsetY = PPU::bDebugFillSprites = PPU::bDebugRandomizeColor = false;
    PPU::bDebugNametableViewer = PPU::bDebugPatternTableViewer = false;
    PPU::debugCounter = 0;

    APU::bMuteAudio = false;
    std::fill(std::begin(APU::muteChannelList), std::end(APU::muteChannelList), false);
    APU::kestrelAPU.mutechannels(APU::muteChannelList);
    APU::Init();

    Joypad::input[0] = Joypad::input[1] = Joypad::input[2] = Joypad::input[3] = 0;
    Joypad::players = Joypad::Players::TWO;
    Joypad::port2 = Joypad::Port2::CONTROLLER;
    Joypad::zapper = Joypad::Zapper{};
    Joypad::joypad_bits[0] = Joypad::joypad_bits[1] = 0;
    Joypad::strobe = false;

    // A blank board-0 cartridge, then the PPU's whole record cleared (a
    // power-on keeps palette, scroll and sprite slots), then the power-on.
    std::string reason;
    const bool inserted = Cartridge::LoadImage(Rom().image, "known.nes", reason);
    if (!inserted) ADD_FAILURE() << "the blank cartridge was refused: " << reason;
    PPU::SaveData blank{};
    blank.mirrorMode = PPU::mirrorMode;
    PPU::LoadSaveData(blank);
    PPU::ciRAMDisabled = false;
    CPU::SetConsoleTiming(false);
    PPU::sixteenSprites = false;
    Console::regionChoice.reset();
    Console::PowerOn();
}

namespace {

class KnownMachineBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { StartFromKnownMachine(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new KnownMachineBeforeEachTest);
    return true;
}();

}  // namespace
}  // namespace testing_rom
