// The pixel density of the display the program starts on: how many pixels
// stand for one pixel of an ordinary 96-dpi display.
#pragma once

namespace Platform {

// In order: the desktop's font resolution (the X resource Xft.dpi, which
// desktops raise on dense displays), the display's own resolution as SDL
// reports it, then the desktop's scale factor (GDK_SCALE, QT_SCALE_FACTOR).
// 0 when none is known. Needs SDL's video subsystem.
float DesktopDpi();

}  // namespace Platform
