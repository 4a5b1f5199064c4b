// The two-wire serial EEPROMs on Bandai's boards, driven bit by bit by the
// program through a register: the 24C02 (256 bytes; a device byte, a word
// address, data, each sent high bit first) and the X24C01 (128 bytes; a
// byte of seven address bits and the read bit, and data, each sent low bit
// first, with no device byte).
//
// A transfer begins with SDA falling while SCL is high (start) and ends
// with SDA rising while SCL is high (stop). Bits go in and out at SCL's
// rises; the chip changes its own SDA output while SCL is low, and answers
// each byte it takes with a low SDA during the ninth clock. Reading goes on
// byte after byte while the program answers each one low; writing stays in
// the chip's page (8 bytes on the 24C02, 4 on the X24C01). Writes take
// effect at once (the chip's few milliseconds of write time are not kept).
#pragma once

#include <cstdint>
#include <span>
#include <string>

class SerialEeprom {
public:
    enum Kind : uint8_t { X24C01, C24C02 };
    explicit SerialEeprom(Kind kind) : kind(kind) {}

    // The program's SCL and SDA after a write to the control register.
    void Lines(bool scl, bool sda);
    // The chip's SDA output: false while it pulls the line low.
    bool Output() const { return out; }
    std::span<uint8_t> Memory() { return {memory, Size()}; }
    uint32_t Size() const { return kind == X24C01 ? 128 : 256; }

    // The transfer state, eight bytes, for the snapshot; the memory goes
    // elsewhere. Restore refuses what no transfer could leave.
    void Save(uint8_t* bytes) const;
    bool Check(const uint8_t* bytes, std::string& reason) const;
    void Restore(const uint8_t* bytes);

    uint8_t memory[256] = {};

private:
    enum Mode : uint8_t { IDLE, DEVICE, WORD, WRITE, READ, ACK, READ_ACK, MODES };
    void Start();
    void Rise(bool bit);
    void Fall();
    void TakeByte();
    void LoadByte();
    bool lowFirst() const { return kind == X24C01; }

    Kind kind;
    Mode mode = IDLE;
    Mode next = IDLE;  // where ACK goes once its ninth clock has passed
    uint8_t shift = 0;
    uint8_t bits = 0;
    uint8_t address = 0;
    uint8_t ackPhase = 0;
    bool scl = false, sda = false;
    bool out = true;
};
