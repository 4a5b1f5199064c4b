// F12: the console's last picture as a PNG file in Screenshots/, named after
// the game and the moment.
#include <sys/stat.h>

#include <ctime>

#include "core/cart/cartridge.h"
#include "emulator/file_io.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/png.h"
#include "emulator/recording.h"

namespace Emulator {

namespace {
bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
}  // namespace

std::string SaveScreenshot() {
    const std::string folder = GetScreenshotPath();
    if (!Exists(folder)) mkdir(folder.c_str(), 0777);
    const std::string base = folder + Cartridge::GetGameName() + "-" + Stamp();
    std::string path = base + ".png";
    for (int n = 2; Exists(path); n++) path = base + "-" + std::to_string(n) + ".png";
    const std::vector<uint8_t> png = Png::Encode(LastFrame(), 256, 240);
    return Files::ReplaceFileAtomically(path, png.data(), png.size()) ? path : std::string();
}

void TakeScreenshot() {
    const std::string path = SaveScreenshot();
    NoteRecordedScreenshot(path);
    ShowMessage(path.empty() ? "SCREENSHOT FAILED" : "SCREENSHOT SAVED");
}

}  // namespace Emulator
