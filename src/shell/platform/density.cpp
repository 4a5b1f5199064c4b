#include "shell/platform/density.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

namespace Platform {

namespace {

// Xft.dpi through libX11, looked up at run time: SDL already loaded it on X11,
// and on other systems there is simply none.
float XftDpi() {
    if (SDL_strcmp(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "", "x11") != 0) return 0.0f;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) x11 = dlopen("libX11.so.6", RTLD_LAZY);
    if (!x11) return 0.0f;
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using DefaultFn = char* (*)(void*, const char*, const char*);
    auto open = reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<CloseFn>(dlsym(x11, "XCloseDisplay"));
    auto get = reinterpret_cast<DefaultFn>(dlsym(x11, "XGetDefault"));
    float dpi = 0.0f;
    if (open && close && get) {
        if (void* display = open(nullptr)) {
            if (const char* value = get(display, "Xft", "dpi")) dpi = float(std::atof(value));
            close(display);
        }
    }
    dlclose(x11);
    return dpi > 0.0f ? dpi : 0.0f;
}

float EnvironmentScale() {
    for (const char* name : {"GDK_SCALE", "QT_SCALE_FACTOR"}) {
        if (const char* value = std::getenv(name)) {
            const float scale = float(std::atof(value));
            if (scale > 0.0f) return scale;
        }
    }
    return 0.0f;
}

}  // namespace

float DesktopDpi() {
    if (const float dpi = XftDpi(); dpi > 0.0f) return dpi;
    float dpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f) return dpi;
    if (const float scale = EnvironmentScale(); scale > 0.0f) return 96.0f * scale;
    return 0.0f;
}

}  // namespace Platform
