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

namespace Png {

// Reads an 8-bit RGB or RGBA, non-interlaced PNG file (what Encode and most
// picture tools write) into 0x00RRGGBB words. False with the reason in
// error for anything else or a damaged file.
bool Decode(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels, int& width, int& height,
            std::string& error);
bool Read(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error);

}  // namespace Png
