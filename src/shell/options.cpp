#include "shell/options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace Shell {

namespace {
constexpr int32_t kRecordNone = 0, kRecordKeyboard = 1, kRecordJoypad = 2;
}

void OptionsWindow::SpawnOptionsWindow() {
    if (!optionForm_ || optionForm_->IsDisposed()) {
        // A label of the old window must not outlive it.
        labelInput_ = nullptr;
        optionForm_ = std::make_unique<Platform::Form>();
        ++builds_;
        Platform::Form& form = *optionForm_;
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
    }
    optionForm_->Show();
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
}

}  // namespace Shell
