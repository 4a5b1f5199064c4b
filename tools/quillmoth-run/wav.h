// Records the run's audio as a 16-bit mono PCM WAV file, written as it comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class WavWriter {
public:
    ~WavWriter() { Close(); }
    // Creates the file with a header; false when it cannot be written.
    bool Open(const std::string& path, uint32_t sampleRate);
    void Append(const int16_t* samples, unsigned count);
    // Fills in the sizes and closes; false if anything failed to write.
    bool Close();

private:
    FILE* file_ = nullptr;
    uint32_t sampleRate_ = 0;
    uint64_t samples_ = 0;
    bool ok_ = true;
};
