// Folders below the working directory and the compressed configuration file.
#pragma once

#include <cstdint>
#include <string>

namespace Files {

enum FileType : int32_t {
    FILE_INPUT_CONFIG = 0,
};

// path = working directory + folderName (which begins with "/").
void GetFolderPath(std::string& path, const char* folderName);
// GetFolderPath, then creates the folder when nothing exists at the path.
void CheckDirectory(std::string& path, const char* folderName);
// The input configuration, compressed; written to a temporary file in the
// same folder and renamed over the old one only once complete.
bool SaveQuilFile(std::string filePath, FileType type);
// Refuses (as if missing) a file that does not inflate to exactly 960 bytes.
bool LoadQuilFile(std::string filePath, FileType type);

}  // namespace Files
