#include "shell/layout.h"

#include <algorithm>
#include <cmath>

namespace Layout {

float PictureScale(int32_t clientWidth, int32_t clientHeight, int32_t stripHeight, bool allowNonInteger) {
    float scale = std::min(float(clientWidth) / 256.0f, float(clientHeight - stripHeight) / 240.0f);
    if (!allowNonInteger) scale = std::trunc(scale);
    return std::max(scale, 0.0f);
}

Platform::Rect PlacePicture(int32_t clientWidth, int32_t clientHeight, int32_t stripHeight, bool allowNonInteger) {
    const float scale = PictureScale(clientWidth, clientHeight, stripHeight, allowNonInteger);
    Platform::Rect r;
    r.x = int32_t((float(clientWidth) - 256.0f * scale) / 2.0f);
    r.y = int32_t((float(clientHeight + stripHeight) - 240.0f * scale) / 2.0f);
    r.w = int32_t(256.0f * scale);
    r.h = int32_t(240.0f * scale);
    return r;
}

Size MinimumClientSize(int32_t stripItemsWidth, int32_t stripHeight, int32_t formHeight) {
    return {std::max(stripItemsWidth, 256), stripHeight + std::max(formHeight, 240)};
}

Point PlaceViewer(int32_t offset, const std::vector<Platform::Rect>& displayBounds, const Platform::Rect& mainWindow,
                  const Platform::Rect& desktop) {
    if (displayBounds.size() > 1) {
        const Platform::Rect& d = displayBounds[1];
        return {d.x + 100 + 400 * offset, d.y + 200 + 200 * offset};
    }
    constexpr int32_t gap = 8;
    // The nametable viewer to the right, the pattern-table viewer to the left;
    // the other side when that one has no room; cascaded inside the display
    // when neither has.
    const int32_t right = mainWindow.x + mainWindow.w + gap;
    const int32_t left = mainWindow.x - gap - kViewerWidth;
    const bool rightFits = right + kViewerWidth <= desktop.x + desktop.w;
    const bool leftFits = left >= desktop.x;
    Point p{0, mainWindow.y};
    if (offset == 0 ? rightFits : !leftFits && rightFits) {
        p.x = right;
    } else if (leftFits) {
        p.x = left;
    } else {
        const int32_t cascade = 32 * offset;
        p.x = desktop.x + desktop.w - kViewerWidth - cascade;
        p.y += cascade;
    }
    p.x = std::max(p.x, desktop.x);
    if (p.y + kViewerHeight > desktop.y + desktop.h) p.y = desktop.y + desktop.h - kViewerHeight;
    p.y = std::max(p.y, desktop.y);
    return p;
}

}  // namespace Layout
