// Writing 0x00RRGGBB pictures as PNG files (zlib only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Png {

// The encoded file for a width x height picture of 0x00RRGGBB words.
std::vector<uint8_t> Encode(const uint32_t* pixels, int width, int height);
bool Write(const std::string& path, const uint32_t* pixels, int width, int height);
// A text chunk (tEXt: a Latin-1 keyword of 1-79 letters, then the text) put
// before the end of a file Encode made.
void AddText(std::vector<uint8_t>& file, const std::string& keyword, const std::string& text);

}  // namespace Png

namespace Png {

// Reads an 8-bit RGB or RGBA, non-interlaced PNG file (what Encode and most
// picture tools write) into 0x00RRGGBB words. False with the reason in
// error for anything else or a damaged file.
bool Decode(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels, int& width, int& height,
            std::string& error);
bool Read(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error);
// The text of the first tEXt chunk with this keyword; empty when there is
// none or the chunks before it are damaged.
std::string FindText(const std::vector<uint8_t>& file, const std::string& keyword);

}  // namespace Png
