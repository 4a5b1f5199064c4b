#include <algorithm>
#include <cmath>

#include "shell/shell.h"

namespace Shell {

void GuardedOpen(bool& opening, const std::function<std::string()>& dialog,
                 const std::function<void(const std::string&)>& run) {
    if (opening) return;
    opening = true;
    const std::string path = dialog();
    if (path.empty()) {
        opening = false;
        return;
    }
    run(path);
    opening = false;
}

float DisplayDensity(float dpi) {
    if (!(dpi > 0.0f) || !std::isfinite(dpi)) return 1.0f;
    // In quarter steps, and only upward: a display a little under 96 dpi keeps 1.
    const float density = std::round(dpi / 96.0f * 4.0f) / 4.0f;
    return std::clamp(density, 1.0f, 4.0f);
}

}  // namespace Shell
