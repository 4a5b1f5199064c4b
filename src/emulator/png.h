// Writing 0x00RRGGBB pictures as PNG files (zlib only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Png {

// The encoded file for a width x height picture of 0x00RRGGBB words.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height);
bool Write(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace Png
