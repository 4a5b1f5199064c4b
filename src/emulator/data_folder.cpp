// The folder the program keeps its own files in: the working directory by
// default, or one given at start (the desktop entry gives the
// user's data folder, since a program started from a menu has the home
// folder as its working directory).
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "emulator/comforts.h"
#include "emulator/files_config.h"

namespace Emulator {

namespace {
std::string dataFolder;
}

void SetDataFolder(const std::string& folder) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    dataFolder = folder.empty() || ec ? folder : absolute.lexically_normal().string();
    while (dataFolder.size() > 1 && dataFolder.back() == '/') dataFolder.pop_back();
}

const std::string& GetDataFolder() { return dataFolder; }

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/quillmoth";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/quillmoth";
    return "";
}

void CheckDataDirectory(std::string& path, const char* folderName) {
    if (dataFolder.empty()) {
        Files::CheckDirectory(path, folderName);
        return;
    }
    std::error_code ignored;
    std::filesystem::create_directories(dataFolder, ignored);
    path = (dataFolder == "/" ? std::string() : dataFolder) + folderName;
    struct stat info;
    if (stat(path.c_str(), &info) != 0) mkdir(path.c_str(), 0777);
}

std::string GetScreenshotPath() {
    std::string path;
    if (dataFolder.empty()) Files::GetFolderPath(path, "/Screenshots/");
    else path = (dataFolder == "/" ? std::string() : dataFolder) + "/Screenshots/";
    return path;
}

}  // namespace Emulator
