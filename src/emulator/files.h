// Files: ROM images, PNG pictures; the compressed save-state and
// configuration files come with their features.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Files {

// Every byte of the file, or false when it cannot be read.
bool ReadROMFile(const char* romPath, std::vector<uint8_t>& image);

}  // namespace Files
