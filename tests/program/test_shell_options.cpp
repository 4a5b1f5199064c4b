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
    EXPECT_EQ(form->width, 256);
    EXPECT_EQ(form->height, 319);
    EXPECT_EQ(form->text, "QUILLMOTH");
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
    ASSERT_EQ(form->buttons.size(), 5u);
    for (const Expected& e : buttons) {
        Platform::Button* b = ButtonNamed(e.name);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->text, e.text);
        EXPECT_EQ(b->top, e.top) << e.name;
        EXPECT_EQ(b->left, 16);
        EXPECT_TRUE(b->autoSize);
        EXPECT_EQ(b->backColor, Platform::Colors::White);
    }

    ASSERT_EQ(form->labels.size(), 3u);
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
