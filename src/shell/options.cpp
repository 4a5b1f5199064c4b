#include "shell/options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace Shell {

namespace {
constexpr int32_t kRecordNone = 0, kRecordKeyboard = 1, kRecordJoypad = 2;
// The inputs of a map, in the order of the configuration's records.
const char* const kInputNames[] = {"A",    "B",    "SELECT", "START",  "UP",      "DOWN",
                                   "LEFT", "RIGHT", "REWIND", "PALETTE", "TURBO A", "TURBO B"};
constexpr int32_t kInputs = int32_t(sizeof kInputNames / sizeof kInputNames[0]);
const char* const kMapNames[] = {"Player 1 Keyboard", "Player 1 Joypad", "Player 2 Keyboard", "Player 2 Joypad"};
int32_t ModeOf(int32_t map) { return map % 2 == 0 ? kRecordKeyboard : kRecordJoypad; }
int32_t PlayerOf(int32_t map) { return map / 2; }
}

void OptionsWindow::SpawnOptionsWindow() {
    if (!optionForm_ || optionForm_->IsDisposed()) {
        // A label of the old window must not outlive it.
        labelInput_ = nullptr;
        mapChooser_ = nullptr;
        bindings_.clear();
        optionForm_ = std::make_unique<Platform::Form>();
        ++builds_;
        Platform::Form& form = *optionForm_;
        form.text = "Controls";
        form.width = kWidth;
        form.height = kHeight;
        form.fixedDialog = true;
        form.maximizeBox = false;
        form.minimizeBox = false;
        form.formClosing = [this] { options_ClosedClick(); };

        auto label = std::make_unique<Platform::Label>();
        label->text = "Set Button: ";
        label->align = Platform::Align::BottomLeft;
        label->width = 200;
        label->top = 208;
        label->left = 108;
        labelInput_ = form.AddLabel(std::move(label));

        InputUI players[2];
        players[0].Init(0, 8);
        players[1].Init(2, 128);
        for (int p = 0; p < 2; ++p) {
            const InputUI& r = players[p];
            auto player = std::make_unique<Platform::Label>();
            player->text = "Player " + std::to_string(p + 1);
            player->font = Platform::Font{"Sans", 16.0f};
            player->align = Platform::Align::BottomLeft;
            player->top = r.top;
            player->left = 16;
            player->height = 30;
            player->Show();
            form.AddLabel(std::move(player));
            auto keyboard = std::make_unique<Platform::Button>();
            keyboard->text = "Keyboard";
            SpawnButton(std::move(keyboard), r.offset, r.top + 32);
            auto joypad = std::make_unique<Platform::Button>();
            joypad->text = "Joypad";
            SpawnButton(std::move(joypad), r.offset + 1, r.top + 64);
        }

        auto resetAll = std::make_unique<Platform::Button>();
        resetAll->top = 240;
        resetAll->left = 16;
        resetAll->autoSize = true;
        resetAll->backColor = Platform::Colors::White;
        resetAll->click = [this](Platform::Button& b) { options_ButtonClick(b); };
        resetAll->name = std::to_string(4);
        resetAll->text = "Reset All";
        form.AddButton(std::move(resetAll));
        SpawnBindings();
    }
    ShowBindings();
    optionForm_->Show();
}

Platform::Button* OptionsWindow::Binding(int32_t input) const {
    return input >= 0 && size_t(input) < bindings_.size() ? bindings_[size_t(input)] : nullptr;
}

// After the five buttons of the full captures, so that their places in the
// list stay those their names give.
void OptionsWindow::SpawnBindings() {
    Platform::Form& form = *optionForm_;
    auto chooser = std::make_unique<Platform::Button>();
    chooser->name = "map";
    chooser->left = kBindingsLeft;
    chooser->top = 8;
    chooser->click = [this](Platform::Button&) {
        shownMap_ = (shownMap_ + 1) % 4;
        ShowBindings();
    };
    mapChooser_ = form.AddButton(std::move(chooser));
    for (int32_t i = 0; i < kInputs; ++i) {
        auto b = std::make_unique<Platform::Button>();
        b->name = "bind" + std::to_string(i);
        b->left = kBindingsLeft + kBindingsColumn * (i / kBindingsPerColumn);
        b->top = kBindingsTop + kBindingsRow * (i % kBindingsPerColumn);
        b->click = [this, i](Platform::Button&) {
            const int32_t mode = ModeOf(shownMap_), player = PlayerOf(shownMap_);
            if (mode == kRecordJoypad && !actions_.hasJoystick(player)) {
                actions_.showMessage("NO JOYSTICK");
                return;
            }
            if (labelInput_) labelInput_->Hide();
            actions_.recordOne(mode, player, i);
            ShowBindings();
        };
        bindings_.push_back(form.AddButton(std::move(b)));
    }
    auto hint = std::make_unique<Platform::Label>();
    hint->text = "Click one to set it alone. Esc cancels.";
    hint->left = kBindingsLeft;
    hint->top = kBindingsTop + kBindingsRow * kBindingsPerColumn + 8;
    hint->width = kWidth - kBindingsLeft - 16;
    form.AddLabel(std::move(hint));
}

// The chosen map's name and each input's binding; the one being recorded
// alone says so.
void OptionsWindow::ShowBindings() {
    if (!mapChooser_) return;
    mapChooser_->text = std::string(kMapNames[shownMap_]) + "  >";
    const int32_t mode = ModeOf(shownMap_), player = PlayerOf(shownMap_);
    const int32_t alone = actions_.isRecordingInput() ? actions_.recordingOne() : -1;
    for (int32_t i = 0; i < kInputs && size_t(i) < bindings_.size(); ++i) {
        const std::string binding = i == alone ? "press..." : actions_.bindingName(mode, player, i);
        bindings_[size_t(i)]->text = std::string(kInputNames[i]) + ": " + binding;
    }
}

void OptionsWindow::SpawnButton(std::unique_ptr<Platform::Button> button, int32_t off, int32_t top) {
    button->top = top;
    button->left = 16;
    button->autoSize = true;
    button->backColor = Platform::Colors::White;
    button->click = [this](Platform::Button& b) { options_ButtonClick(b); };
    button->name = std::to_string(off);
    optionForm_->AddButton(std::move(button));
}

void OptionsWindow::options_ButtonClick(Platform::Button& sender) {
    errno = 0;
    char* end = nullptr;
    const long index = std::strtol(sender.name.c_str(), &end, 10);
    if (errno != 0 || end == sender.name.c_str() || *end != '\0' || index < 0 || index > 4) return;

    if (labelInput_) {
        labelInput_->Show();
        labelInput_->top = sender.top;
    }
    // A joystick capture with no joystick would wait for ever: it is not begun.
    if ((index == 1 || index == 3) && !actions_.hasJoystick(int32_t(index / 2))) {
        if (actions_.isRecordingInput()) actions_.setRecordMode(kRecordNone, 0);
        if (labelInput_) labelInput_->Hide();
        actions_.showMessage("NO JOYSTICK");
        return;
    }
    // The bindings shown are those of the map being recorded.
    if (index < 4) shownMap_ = int32_t(index);
    switch (index) {
        case 0: actions_.setRecordMode(kRecordKeyboard, 0); break;
        case 1: actions_.setRecordMode(kRecordJoypad, 0); break;
        case 2: actions_.setRecordMode(kRecordKeyboard, 1); break;
        case 3: actions_.setRecordMode(kRecordJoypad, 1); break;
        case 4:
            // A capture still running would go on clearing the defaults: it ends here.
            if (actions_.isRecordingInput()) actions_.setRecordMode(kRecordNone, 0);
            actions_.showMessage("Input Set to Default");
            actions_.defaultAll();
            actions_.saveConfig();
            break;
    }
    ShowBindings();
}

void OptionsWindow::options_ClosedClick() {
    actions_.setRecordMode(kRecordNone, 0);
    if (onClosed) onClosed();
}

void OptionsWindow::CustomizingInput(const uint8_t* state) {
    if (actions_.isRecordingInput()) {
        if (labelInput_) labelInput_->text = actions_.getCurrentRecording();
        actions_.assignPlayerInput(state);
    } else if (labelInput_) {
        labelInput_->Hide();
    }
    if (Form()) ShowBindings();
}

}  // namespace Shell
