// Folders and the input configuration file.
#include "emulator/files_config.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "emulator/joypad_input.h"

namespace Files {

namespace {

constexpr size_t kConfigBytes = 4 * sizeof(Joypad::InputConfig);  // 960
// The largest configuration file read; real ones are well under 1 KB.
constexpr long kMaxConfigFile = 64 * 1024;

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

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size) {
    std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = (std::fflush(f) == 0) && ok;
    ok = (fsync(fileno(f)) == 0) && ok;
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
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
    FILE* f = std::fopen(filePath.c_str(), "rb");
    if (!f) return false;
    std::vector<Bytef> file;
    Bytef chunk[4096];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        file.insert(file.end(), chunk, chunk + got);
        if (file.size() > size_t(kMaxConfigFile)) {
            tooLarge = true;
            break;
        }
    }
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge || readError || file.empty()) return false;

    // One byte of room beyond the payload tells a longer stream from an exact one.
    std::vector<Bytef> payload(kConfigBytes + 1);
    uLongf payloadSize = uLongf(payload.size());
    uLong consumed = uLong(file.size());
    int result = uncompress2(payload.data(), &payloadSize, file.data(), &consumed);
    if (result != Z_OK || payloadSize != kConfigBytes || consumed != file.size()) return false;

    Joypad::InputConfig records[4];
    std::memcpy(static_cast<void*>(records), payload.data(), kConfigBytes);
    Joypad::LoadInputConfig(records);
    return true;
}

}  // namespace Files
