// The SST39SF010A / 020A / 040 parallel flash chips (128, 256, 512 KB) as a
// board's program memory: reads are plain until the program writes one of
// the chip's command sequences, each a few writes at fixed addresses:
//
//   byte program    5555:AA 2AAA:55 5555:A0 then ADDR:DATA
//   sector erase    5555:AA 2AAA:55 5555:80 5555:AA 2AAA:55 then SECTOR:30
//   chip erase      5555:AA 2AAA:55 5555:80 5555:AA 2AAA:55 5555:10
//   software ID     5555:AA 2AAA:55 5555:90 (entry); any:F0, or
//                   5555:AA 2AAA:55 5555:F0 (exit)
//
// Only address lines A14-A0 take part in a command address. A write that
// does not continue the sequence drops it (and may start a new one). A
// program can only clear bits: the byte becomes old AND new; an erase sets
// a 4 KB sector (or the whole chip) to $FF. In software ID mode every read
// answers the maker's ID ($BF) at even addresses and the device's ($B5,
// $B6, $B7 by size) at odd ones.
//
// Deliberate: program and erase finish at once (the chip takes 14 us and
// 18 ms and answers status bits meanwhile; a program's polling loop, which
// waits until two reads agree, ends on its first pair).
#pragma once

#include <cstdint>
#include <string>

class Sst39Flash {
public:
    // The chip's memory: `bytesSize` bytes the board owns (addresses wrap
    // around it). Leaves read mode and drops any sequence.
    void Attach(uint8_t* bytes, uint32_t bytesSize);
    // A CPU write reaching the chip at chip address `address`.
    void Write(uint32_t address, uint8_t val);
    bool IdMode() const { return idMode; }
    uint8_t IdByte(uint32_t address) const { return address & 1 ? DeviceId() : kMakerId; }
    uint8_t DeviceId() const;
    // The command state for a snapshot: two bytes (the step, the ID mode).
    enum Step : uint8_t { IDLE, UNLOCKED, COMMAND, ERASE_UNLOCK, ERASE_UNLOCKED, ERASE_COMMAND, PROGRAM, STEPS };
    uint8_t step = IDLE;
    uint8_t idMode = 0;

    static constexpr uint8_t kMakerId = 0xBF;
    static constexpr uint32_t kSectorSize = 4096;

private:
    void Begin(uint32_t address, uint8_t val);
    uint8_t* memory = nullptr;
    uint32_t size = 0;
};
