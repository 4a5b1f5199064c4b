#include "wav.h"

namespace {

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Header(uint8_t* h, uint32_t sampleRate, uint32_t dataBytes) {
    const uint8_t riff[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    for (int i = 0; i < 16; ++i) h[i] = riff[i];
    Put32(h + 4, 36 + dataBytes);
    Put32(h + 16, 16);          // format chunk size
    Put16(h + 20, 1);           // PCM
    Put16(h + 22, 1);           // mono
    Put32(h + 24, sampleRate);
    Put32(h + 28, sampleRate * 2);
    Put16(h + 32, 2);           // bytes per frame
    Put16(h + 34, 16);          // bits per sample
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    Put32(h + 40, dataBytes);
}

}  // namespace

bool WavWriter::Open(const std::string& path, uint32_t sampleRate) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    sampleRate_ = sampleRate;
    samples_ = 0;
    uint8_t h[44];
    Header(h, sampleRate, 0);
    ok_ = std::fwrite(h, sizeof h, 1, file_) == 1;
    return ok_;
}

void WavWriter::Append(const int16_t* samples, unsigned count) {
    if (!file_ || !count) return;
    // Little-endian on disk whatever the host order.
    uint8_t bytes[2 * 4096];
    while (count) {
        unsigned n = count < 4096 ? count : 4096;
        for (unsigned i = 0; i < n; ++i) Put16(bytes + 2 * i, uint16_t(samples[i]));
        ok_ &= std::fwrite(bytes, 2, n, file_) == n;
        samples += n;
        count -= n;
        samples_ += n;
    }
}

bool WavWriter::Close() {
    if (!file_) return ok_;
    // The size fields hold 32 bits: a longer recording keeps its samples
    // but states the largest size that fits.
    uint64_t bytes = samples_ * 2;
    uint32_t dataBytes = bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : uint32_t(bytes);
    uint8_t h[44];
    Header(h, sampleRate_, dataBytes);
    ok_ &= std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, sizeof h, 1, file_) == 1;
    ok_ &= std::fclose(file_) == 0;
    file_ = nullptr;
    return ok_;
}
