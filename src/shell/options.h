// The options window: per player a "Keyboard" and a "Joypad" button that start
// an input capture, "Reset All", and the label that names the controller
// button awaited, standing beside the clicked button.
#pragma once

#include <cstdint>
#include <memory>

#include "shell/actions.h"
#include "shell/platform/toolkit.h"

namespace Shell {

// One player's group of controls: index of its first button, top of its label.
struct InputUI {
    int32_t offset = 0;
    int32_t top = 0;
    void Init(int32_t nOff, int32_t nTop) {
        offset = nOff;
        top = nTop;
    }
};

class OptionsWindow {
public:
    // The window's outer size.
    static constexpr int32_t kWidth = 256, kHeight = 319;

    explicit OptionsWindow(Actions& actions) : actions_(actions) {}

    // Builds the window when there is none (or it was closed) and shows it.
    void SpawnOptionsWindow();
    void options_ButtonClick(Platform::Button& sender);
    // The window is closing: any capture ends.
    void options_ClosedClick();
    // Once per loop pass, between the event step and the player input.
    void CustomizingInput(const uint8_t* state);

    // The open window, or null when there is none.
    Platform::Form* Form() const { return optionForm_ && !optionForm_->IsDisposed() ? optionForm_.get() : nullptr; }
    Platform::Label* LabelInput() const { return labelInput_; }
    int BuildCount() const { return builds_; }

    // Called when the window closes, after the capture has ended (the shell
    // destroys the hidden input screen here).
    std::function<void()> onClosed;

private:
    Actions& actions_;
    std::unique_ptr<Platform::Form> optionForm_;
    Platform::Label* labelInput_ = nullptr;
    int builds_ = 0;
    void SpawnButton(std::unique_ptr<Platform::Button> button, int32_t off, int32_t top);
};

}  // namespace Shell
