// Folders and the input configuration file.
#include "emulator/files_config.h"

#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <vector>

#include "emulator/file_io.h"
#include "emulator/joypad_input.h"

namespace Files {

namespace {

constexpr size_t kConfigBytes = 4 * sizeof(Joypad::InputConfig);  // 960
// The largest configuration file read; real ones are well under 1 KB.
constexpr size_t kMaxConfigFile = 64 * 1024;

}  // namespace

void GetFolderPath(std::string& path, const char* folderName) {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    path = (error ? std::string(".") : cwd.string()) + folderName;
}

void CheckDirectory(std::string& path, const char* folderName) {
    GetFolderPath(path, folderName);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) mkdir(path.c_str(), 0777);
}

bool SaveQuilFile(std::string filePath, FileType) {
    Joypad::InputConfig records[4];
    Joypad::GetSaveInputConfig(records);
    // (uint32)(960 * 1.1f + 12): more than zlib's bound for 960 bytes.
    uLongf compressedSize = uLongf(uint32_t(float(kConfigBytes) * 1.1f + 12));
    std::vector<Bytef> compressed(compressedSize);
    if (compress(compressed.data(), &compressedSize, reinterpret_cast<const Bytef*>(records), kConfigBytes) != Z_OK)
        return false;
    return ReplaceFileAtomically(filePath, compressed.data(), compressedSize);
}

bool LoadQuilFile(std::string filePath, FileType) {
    std::vector<uint8_t> file;
    if (ReadFileCapped(filePath, kMaxConfigFile, file) != ReadResult::OK) return false;
    Joypad::InputConfig records[4];
    if (InflateExactly(file, records, kConfigBytes) != InflateResult::OK) return false;
    Joypad::LoadInputConfig(records);
    return true;
}

}  // namespace Files
