// Reading PNG files back: the golden pictures the runner compares against.
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "emulator/png.h"

namespace Png {
namespace {

uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

bool Decode(const std::vector<uint8_t>& file, std::vector<uint32_t>& pixels, int& width, int& height,
            std::string& error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return error = "not a PNG file", false;
    std::vector<uint8_t> packed;
    int channels = 0;
    width = height = 0;
    bool ended = false;
    for (size_t at = 8; !ended;) {
        if (file.size() - at < 12) return error = "the PNG file is truncated", false;
        const uint32_t length = Get32(&file[at]);
        if (length > file.size() - at - 12) return error = "the PNG file is truncated", false;
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = type + 4;
        if (uint32_t(crc32(0L, type, uInt(length + 4))) != Get32(data + length))
            return error = "a PNG chunk fails its checksum", false;
        if (!std::memcmp(type, "IHDR", 4)) {
            if (length != 13) return error = "the PNG header is damaged", false;
            width = int(Get32(data) & 0x7FFFFFFF), height = int(Get32(data + 4) & 0x7FFFFFFF);
            if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
                return error = "only 8-bit RGB or RGBA PNG pictures without interlacing are read", false;
            if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
                return error = "the PNG picture's size is out of range", false;
            channels = data[9] == 6 ? 4 : 3;
        } else if (!std::memcmp(type, "IDAT", 4)) {
            packed.insert(packed.end(), data, data + length);
        } else if (!std::memcmp(type, "IEND", 4)) {
            ended = true;
        }
        at += 12 + size_t(length);
    }
    if (!channels) return error = "the PNG file has no header", false;
    const size_t stride = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw((stride + 1) * size_t(height));
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != raw.size())
        return error = "the PNG picture data is damaged", false;

    pixels.assign(size_t(width) * size_t(height), 0);
    std::vector<uint8_t> previous(stride, 0), row(stride);
    for (int y = 0; y < height; y++) {
        const uint8_t* line = &raw[size_t(y) * (stride + 1)];
        const uint8_t filter = line[0];
        if (filter > 4) return error = "the PNG picture data is damaged", false;
        for (size_t i = 0; i < stride; i++) {
            const int a = i >= size_t(channels) ? row[i - channels] : 0, b = previous[i],
                      c = i >= size_t(channels) ? previous[i - channels] : 0;
            const int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2
                                : filter == 4 ? Paeth(a, b, c) : 0;
            row[i] = uint8_t(line[1 + i] + predictor);
        }
        for (int x = 0; x < width; x++) {
            const uint8_t* p = &row[size_t(x) * size_t(channels)];
            pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        previous.swap(row);
    }
    return true;
}

bool Read(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot read " + path, false;
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    if (!Decode(file, pixels, width, height, error)) return error = path + ": " + error, false;
    return true;
}

std::string FindText(const std::vector<uint8_t>& file, const std::string& keyword) {
    if (file.size() < 8) return "";
    for (size_t at = 8; file.size() - at >= 12;) {
        const uint32_t length = Get32(&file[at]);
        if (length > file.size() - at - 12) return "";
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = type + 4;
        if (uint32_t(crc32(0L, type, uInt(length + 4))) != Get32(data + length)) return "";
        if (!std::memcmp(type, "IEND", 4)) return "";
        if (!std::memcmp(type, "tEXt", 4) && length > keyword.size() &&
            !std::memcmp(data, keyword.data(), keyword.size()) && data[keyword.size()] == 0)
            return std::string(reinterpret_cast<const char*>(data) + keyword.size() + 1, length - keyword.size() - 1);
        at += 12 + size_t(length);
    }
    return "";
}

}  // namespace Png
