// The options window: its controls, the capture it starts and stops, the
// label that follows the clicked button, and being one window at a time.
#include <gtest/gtest.h>

#include "shell/options.h"
#include "shell_recorder.h"

using Calls = std::vector<std::string>;

namespace {

struct OptionsTest : ::testing::Test {
    Recorder rec;
    Shell::OptionsWindow win{rec.actions};
    int closedCount = 0;
    void SetUp() override { win.onClosed = [this] { ++closedCount; }; }
    Platform::Button& ButtonAt(size_t i) { return *win.Form()->buttons.at(i); }
    Platform::Button* ButtonNamed(const std::string& name) {
        for (auto& b : win.Form()->buttons)
            if (b->name == name) return b.get();
        return nullptr;
    }
    void Click(Platform::Button& b) { b.click(b); }
};

TEST_F(OptionsTest, WindowHasItsControlsAtTheirPlaces) {
    win.SpawnOptionsWindow();
    Platform::Form* form = win.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->visible);
    // Wider than the design's, for the bindings list at the right.
    EXPECT_EQ(form->width, 560);
    EXPECT_EQ(form->height, 319);
    EXPECT_EQ(form->text, "Controls");
    EXPECT_EQ(form->backColor, Platform::Colors::MenuHighlight);
    EXPECT_TRUE(form->fixedDialog);
    EXPECT_FALSE(form->maximizeBox || form->minimizeBox);

    struct Expected {
        const char* name;
        const char* text;
        int32_t top;
    };
    const Expected buttons[] = {{"0", "Keyboard", 40}, {"1", "Joypad", 72},   {"2", "Keyboard", 160},
                                {"3", "Joypad", 192},  {"4", "Reset All", 240}};
    // The five, then the map chooser and one button per input.
    ASSERT_EQ(form->buttons.size(), 5u + 1u + 12u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(form->buttons[i]->name, std::to_string(i));
    for (const Expected& e : buttons) {
        Platform::Button* b = ButtonNamed(e.name);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->text, e.text);
        EXPECT_EQ(b->top, e.top) << e.name;
        EXPECT_EQ(b->left, 16);
        EXPECT_TRUE(b->autoSize);
        EXPECT_EQ(b->backColor, Platform::Colors::White);
    }

    ASSERT_EQ(form->labels.size(), 4u);
    Platform::Label* capture = win.LabelInput();
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->text, "Set Button: ");
    EXPECT_EQ(capture->left, 108);
    EXPECT_EQ(capture->top, 208);
    EXPECT_EQ(capture->width, 200);
    EXPECT_EQ(capture->align, Platform::Align::BottomLeft);
    EXPECT_FALSE(capture->font.has_value());
    const std::pair<const char*, int32_t> players[] = {{"Player 1", 8}, {"Player 2", 128}};
    for (auto [text, top] : players) {
        bool found = false;
        for (auto& l : form->labels) {
            if (l->text != text) continue;
            found = true;
            EXPECT_EQ(l->top, top);
            EXPECT_EQ(l->left, 16);
            EXPECT_EQ(l->font, (Platform::Font{"Sans", 16.0f}));
            EXPECT_EQ(l->align, Platform::Align::BottomLeft);
        }
        EXPECT_TRUE(found) << text;
    }
}

TEST_F(OptionsTest, EachButtonStartsItsCaptureAndMovesTheLabelBesideIt) {
    win.SpawnOptionsWindow();
    struct Case {
        const char* name;
        int32_t top;
        Calls expected;
    };
    const Case cases[] = {
        {"0", 40, {"record 1 0"}},
        {"1", 72, {"record 2 0"}},
        {"2", 160, {"record 1 1"}},
        {"3", 192, {"record 2 1"}},
        {"4", 240, {"message Input Set to Default", "defaultAll", "saveConfig"}},
    };
    for (const Case& c : cases) {
        win.LabelInput()->Hide();
        Click(*ButtonNamed(c.name));
        EXPECT_EQ(rec.Take(), c.expected) << c.name;
        EXPECT_TRUE(win.LabelInput()->visible) << c.name;
        EXPECT_EQ(win.LabelInput()->top, c.top) << c.name;
        EXPECT_EQ(win.LabelInput()->left, 108);
    }
}

// "Joypad" without a joystick says so and starts nothing (it used to wait
// for ever); a capture running ends.
TEST_F(OptionsTest, JoypadWithoutAJoystickSaysSo) {
    win.SpawnOptionsWindow();
    rec.joysticks = false;
    for (const char* name : {"1", "3"}) {
        rec.recording = true;
        Click(*ButtonNamed(name));
        EXPECT_EQ(rec.Take(), (Calls{"record 0 0", "message NO JOYSTICK"})) << name;
        EXPECT_FALSE(win.LabelInput()->visible) << name;
    }
    rec.recording = false;
    win.MapChooser()->click(*win.MapChooser());  // player 1 joypad
    Click(*win.Binding(0));
    EXPECT_EQ(rec.Take(), Calls{"message NO JOYSTICK"});
}

// The bindings list: the chooser steps through the four maps, each button
// names its input's binding in the map shown and records it alone; a full
// capture shows the map it records.
TEST_F(OptionsTest, BindingsListShowsEachMapAndRecordsOneInput) {
    win.SpawnOptionsWindow();
    EXPECT_EQ(win.MapChooser()->text, "Player 1 Keyboard  >");
    EXPECT_EQ(win.Binding(0)->text, "A: m1p0i0");
    EXPECT_EQ(win.Binding(9)->text, "PALETTE: m1p0i9");
    EXPECT_EQ(win.Binding(11)->text, "TURBO B: m1p0i11");
    EXPECT_EQ(win.Binding(12), nullptr);
    EXPECT_EQ(win.Binding(6)->left, win.Binding(0)->left + Shell::OptionsWindow::kBindingsColumn);
    const char* const maps[] = {"Player 1 Joypad", "Player 2 Keyboard", "Player 2 Joypad", "Player 1 Keyboard"};
    const char* const first[] = {"A: m2p0i0", "A: m1p1i0", "A: m2p1i0", "A: m1p0i0"};
    for (int m = 0; m < 4; ++m) {
        win.MapChooser()->click(*win.MapChooser());
        EXPECT_EQ(win.MapChooser()->text, std::string(maps[m]) + "  >");
        EXPECT_EQ(win.Binding(0)->text, first[m]);
    }
    win.MapChooser()->click(*win.MapChooser());
    win.MapChooser()->click(*win.MapChooser());  // player 2 keyboard
    Click(*win.Binding(3));
    EXPECT_EQ(rec.Take(), Calls{"record one 1 1 3"});
    rec.recording = true;
    rec.recordingOne = 3;
    const uint8_t keys[512] = {};
    win.CustomizingInput(keys);
    EXPECT_EQ(win.Binding(3)->text, "START: press...");
    EXPECT_EQ(win.Binding(2)->text, "SELECT: m1p1i2");
    rec.Take();
    rec.recording = false;
    rec.recordingOne = -1;
    Click(*ButtonNamed("1"));
    EXPECT_EQ(win.MapChooser()->text, "Player 1 Joypad  >");
}

TEST_F(OptionsTest, ResetAllEndsACaptureThatIsStillRunning) {
    win.SpawnOptionsWindow();
    Click(*ButtonNamed("2"));
    rec.recording = true;
    rec.Take();
    Click(*ButtonNamed("4"));
    EXPECT_EQ(rec.Take(), (Calls{"record 0 0", "message Input Set to Default", "defaultAll", "saveConfig"}));
}

TEST_F(OptionsTest, ButtonsWithAnUnreadableNameDoNothing) {
    win.SpawnOptionsWindow();
    for (const char* name : {"", "x", "5", "-1", "2x", "99999999999999999999"}) {
        Platform::Button b;
        b.name = name;
        b.top = 999;
        win.options_ButtonClick(b);
        EXPECT_TRUE(rec.Take().empty()) << name;
        EXPECT_NE(win.LabelInput()->top, 999) << name;
    }
}

TEST_F(OptionsTest, CaptureStepFeedsTheRecordingAndNamesTheAwaitedButton) {
    win.SpawnOptionsWindow();
    Click(*ButtonNamed("2"));
    rec.Take();
    rec.recording = true;
    const uint8_t keys[512] = {};
    win.CustomizingInput(keys);
    EXPECT_EQ(win.LabelInput()->text, "Button: Up");
    EXPECT_TRUE(win.LabelInput()->visible);
    EXPECT_EQ(rec.Take(), Calls{"assign state"});
    // Once every button is assigned the label goes away.
    rec.recording = false;
    win.CustomizingInput(keys);
    EXPECT_FALSE(win.LabelInput()->visible);
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(OptionsTest, WithoutAWindowTheCaptureStepOnlyChecks) {
    const uint8_t keys[512] = {};
    win.CustomizingInput(keys);
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_EQ(win.LabelInput(), nullptr);
}

TEST_F(OptionsTest, InputTwiceOpensOneWindowAndClosingMakesTheNextOneNew) {
    win.SpawnOptionsWindow();
    Platform::Form* first = win.Form();
    win.SpawnOptionsWindow();
    EXPECT_EQ(win.Form(), first);
    EXPECT_EQ(win.BuildCount(), 1);

    first->Close();
    EXPECT_EQ(win.Form(), nullptr);
    EXPECT_EQ(closedCount, 1);
    win.SpawnOptionsWindow();
    ASSERT_NE(win.Form(), nullptr);
    EXPECT_EQ(win.BuildCount(), 2);
    EXPECT_TRUE(win.Form()->visible);
    EXPECT_EQ(win.LabelInput()->top, 208);
}

TEST_F(OptionsTest, ClosingDuringACaptureEndsIt) {
    win.SpawnOptionsWindow();
    Click(*ButtonNamed("1"));
    rec.recording = true;
    rec.Take();
    win.Form()->Close();
    EXPECT_EQ(rec.Take(), Calls{"record 0 0"});
    EXPECT_EQ(closedCount, 1);
    // A closed window is closed for good; closing it again raises nothing.
    Platform::Form dead;
    dead.formClosing = [this] { ++closedCount; };
    dead.Close();
    dead.Close();
    EXPECT_EQ(closedCount, 2);
}

}  // namespace
