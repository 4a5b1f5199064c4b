// The options window: the program's own options in tabs ("Emulation",
// "Audio"), each change put into effect at once and remembered in the
// settings file.
#pragma once

#include <functional>

#include "shell/platform/toolkit.h"

namespace Shell {

class SettingsWindow {
public:
    SettingsWindow();
    // Shows the window (built once).
    void Show() { form_.visible = true; }
    void Close() { form_.visible = false; }
    Platform::TabbedForm& Form() { return form_; }

    // After a pacing choice here: the Latency menu's colours follow.
    std::function<void()> pacingChanged;

private:
    Platform::TabbedForm form_;
};

// Puts the remembered options into effect at start-up (console timing, the
// output filter, the pacing choices).
void ApplyPreferences();

}  // namespace Shell
