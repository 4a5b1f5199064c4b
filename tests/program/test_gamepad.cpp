// Controllers SDL knows, with SDL's virtual joystick standing in for a
// device: the default map follows the controller's layout, a recorded map is
// read as recorded, a plain joystick keeps the default button numbers, and
// plugging in and out works while running.
#include <SDL.h>

#include <cstring>
#include <filesystem>

#include "emulator/gamepad.h"
#include "harness.h"

namespace program {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

class Gamepad : public testing::Test {
protected:
    void SetUp() override { ResetProgram(); }
    void TearDown() override {
        if (device >= 0) Unplug();
    }
    // Plugs in a virtual device and lets the program see it as it would a real one.
    void Plug(SDL_JoystickType type, int buttons = 15, int hats = 1) {
        device = SDL_JoystickAttachVirtual(type, 6, buttons, hats);
        ASSERT_GE(device, 0) << SDL_GetError();
        DeliverEvents();
        ASSERT_NE(Joypad::joystick[0], nullptr);
    }
    void Unplug() {
        SDL_JoystickDetachVirtual(device);
        device = -1;
        DeliverEvents();
    }
    static void DeliverEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Joypad::HandleJoystickEvent(e);
    }
    static void Press(int button, bool down = true) {
        SDL_JoystickSetVirtualButton(Joypad::joystick[0], button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    static uint8_t Buttons() {
        Pass();
        return Joypad::input[0];
    }
    int device = -1;
};

TEST_F(Gamepad, KnownControllerMapsByItsLayout) {
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    EXPECT_TRUE(Joypad::UsesLayout(0));
    // SDL's layout for a virtual controller numbers its buttons A, B, X, Y,
    // Back, Guide, Start, stick, stick, left and right shoulder, D-pad.
    struct Case {
        int button;
        Joypad::INPUT input;
    } cases[] = {{0, Joypad::INPUT_A},      {1, Joypad::INPUT_B},       {4, Joypad::INPUT_SELECT},
                 {6, Joypad::INPUT_START},  {11, Joypad::INPUT_UP},     {12, Joypad::INPUT_DOWN},
                 {13, Joypad::INPUT_LEFT},  {14, Joypad::INPUT_RIGHT}, {9, Joypad::INPUT_REWIND},
                 {10, Joypad::INPUT_PALETTE}};
    for (const Case& c : cases) {
        Press(c.button);
        EXPECT_EQ(Joypad::GetJoystickInput(c.input, 0), 1) << "button " << c.button;
        for (const Case& other : cases) {
            if (other.input != c.input) {
                EXPECT_EQ(Joypad::GetJoystickInput(other.input, 0), 0) << c.button;
            }
        }
        Press(c.button, false);
    }
    Press(4);
    EXPECT_EQ(Buttons(), 0x04) << "Back is Select";
    Press(4, false);
    // The left stick steers too.
    SDL_JoystickSetVirtualAxis(Joypad::joystick[0], SDL_CONTROLLER_AXIS_LEFTX, -20000);
    SDL_JoystickUpdate();
    EXPECT_EQ(Buttons(), 0x40);
}

TEST_F(Gamepad, MappingFromAGameControllerDbFileDecides) {
    // A joystick SDL does not know, until a gamecontrollerdb.txt names it. It
    // has a vendor and product of its own, so the mapping (which SDL keeps for
    // the rest of the process) names no other test's plain joystick.
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = 6, desc.nbuttons = 15, desc.nhats = 1;
    desc.vendor_id = 0x1d50, desc.product_id = 0x7e57;
    desc.name = "Test Pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0);
    char guid[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(device), guid, sizeof guid);
    std::memcpy(guid + 4, "0000", 4);  // database entries carry no name checksum
    const std::string folder = workDir + "/pads";
    std::filesystem::create_directories(folder);
    WriteFile(folder + "/gamecontrollerdb.txt",
              Bytes("# a comment line\n" + std::string(guid) +
                    ",Test Pad,a:b3,b:b2,back:b1,start:b0,dpup:h0.1,dpdown:h0.4,dpleft:h0.8,"
                    "dpright:h0.2,leftshoulder:b5,rightshoulder:b4,leftx:a0,lefty:a1,platform:Linux,\n"));
    Emulator::SetDataFolder(folder);
    Joypad::InitGamepads();
    Emulator::SetDataFolder("");
    DeliverEvents();
    ASSERT_NE(Joypad::joystick[0], nullptr);
    EXPECT_TRUE(Joypad::UsesLayout(0));
    Press(3);
    EXPECT_EQ(Buttons(), 0x01) << "raw button 3 is the layout's A";
    Press(3, false);
    SDL_JoystickSetVirtualHat(Joypad::joystick[0], 0, SDL_HAT_UP | SDL_HAT_RIGHT);
    SDL_JoystickUpdate();
    EXPECT_EQ(Buttons(), 0x90) << "a diagonal presses both directions";
    SDL_JoystickSetVirtualHat(Joypad::joystick[0], 0, SDL_HAT_CENTERED);
    Press(5);
    EXPECT_EQ(Joypad::GetJoystickInput(Joypad::INPUT_REWIND, 0), 1);
}

TEST_F(Gamepad, RecordedMapStaysAsRecorded) {
    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    Joypad::joypad[0].code[Joypad::INPUT_A] = 3;  // the player chose button 3 for A
    EXPECT_FALSE(Joypad::UsesLayout(0));
    Press(3);
    EXPECT_EQ(Buttons() & 0x01, 0x01);
    Press(3, false);
    Press(0);
    EXPECT_EQ(Buttons() & 0x01, 0x00) << "the layout's A is not A any more";
    Press(0, false);
    Press(6);
    EXPECT_EQ(Buttons(), 0x04) << "the rest of the map as stored: button 6 is Select";
    Press(6, false);
    EXPECT_TRUE(Joypad::UsesLayout(1) == false) << "player 2 has no joystick";
}

TEST_F(Gamepad, UnknownJoystickKeepsTheDefaultNumbersAndHotPlugWorks) {
    Plug(SDL_JOYSTICK_TYPE_UNKNOWN);
    EXPECT_FALSE(Joypad::UsesLayout(0));
    Press(7);
    EXPECT_EQ(Buttons(), 0x08) << "button 7 is Start on the default map";
    Press(7, false);
    Unplug();
    EXPECT_EQ(Joypad::joystick[0], nullptr);
    EXPECT_EQ(Buttons(), 0x00);

    Plug(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    EXPECT_TRUE(Joypad::UsesLayout(0)) << "a controller plugged in later follows its layout";
    Press(6);
    EXPECT_EQ(Buttons(), 0x08);
}

}  // namespace
}  // namespace program
