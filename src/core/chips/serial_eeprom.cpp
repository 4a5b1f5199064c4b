// The serial EEPROMs of Bandai's boards: the start and stop conditions, the
// bits at SCL's edges, and the bytes they make.
#include "core/chips/serial_eeprom.h"

void SerialEeprom::Lines(bool newScl, bool newSda) {
    if (scl && newScl && sda != newSda) {
        // SDA moving while SCL is high: start (falling) or stop (rising).
        if (newSda) {
            mode = IDLE;
            out = true;
        } else {
            Start();
        }
    } else if (!scl && newScl) {
        Rise(newSda);
    } else if (scl && !newScl) {
        Fall();
    }
    scl = newScl;
    sda = newSda;
}

void SerialEeprom::Start() {
    mode = kind == X24C01 ? WORD : DEVICE;
    shift = 0;
    bits = 0;
    out = true;
}

void SerialEeprom::Rise(bool bit) {
    switch (mode) {
        case DEVICE: case WORD: case WRITE:
            shift = lowFirst() ? uint8_t(shift | bit << bits) : uint8_t(shift << 1 | bit);
            if (++bits == 8) TakeByte();
            break;
        case READ: bits++; break;
        case ACK: if (ackPhase == 1) ackPhase = 2; break;
        case READ_ACK:
            // The program answers low to ask for the next byte.
            if (bit) {
                mode = IDLE;
            } else {
                address = uint8_t((address + 1) & (Size() - 1));
                next = READ;
                ackPhase = 3;
            }
            break;
        default: break;
    }
}

void SerialEeprom::Fall() {
    switch (mode) {
        case ACK:
            if (ackPhase == 0) {
                out = false;
                ackPhase = 1;
            } else if (ackPhase == 2) {
                out = true;
                mode = next;
                if (mode == READ) LoadByte();
                else bits = shift = 0;
            }
            break;
        case READ:
            if (bits < 8) {
                out = lowFirst() ? (shift >> bits) & 1 : (shift >> (7 - bits)) & 1;
            } else {
                out = true;
                mode = READ_ACK;
                ackPhase = 0;
            }
            break;
        case READ_ACK:
            if (ackPhase == 3) {
                mode = READ;
                LoadByte();
            }
            break;
        default: break;
    }
}

// A whole byte taken: what it means depends on where the transfer is.
void SerialEeprom::TakeByte() {
    const uint8_t byte = shift;
    shift = bits = 0;
    ackPhase = 0;
    switch (mode) {
        case DEVICE:
            if ((byte & 0xF0) != 0xA0) {
                mode = IDLE;  // not this chip
                return;
            }
            next = byte & 1 ? READ : WORD;
            break;
        case WORD:
            if (kind == X24C01) {
                address = byte & 0x7F;
                next = byte & 0x80 ? READ : WRITE;
            } else {
                address = byte;
                next = WRITE;
            }
            break;
        case WRITE: {
            memory[address] = byte;
            const uint8_t page = kind == X24C01 ? 3 : 7;
            address = uint8_t((address & ~page) | ((address + 1) & page));
            next = WRITE;
            break;
        }
        default: return;
    }
    mode = ACK;
}

// The byte at the address goes out from the next SCL low on; its first bit now.
void SerialEeprom::LoadByte() {
    shift = memory[address & (Size() - 1)];
    bits = 0;
    out = lowFirst() ? shift & 1 : shift >> 7;
}

void SerialEeprom::Save(uint8_t* b) const {
    b[0] = mode;
    b[1] = next;
    b[2] = shift;
    b[3] = bits;
    b[4] = address;
    b[5] = ackPhase;
    b[6] = uint8_t(scl | sda << 1 | out << 2);
    b[7] = 0;
}

bool SerialEeprom::Check(const uint8_t* b, std::string& reason) const {
    if (b[0] >= MODES || b[1] >= MODES) return reason = "the EEPROM transfer state is unknown", false;
    if (b[3] > 8 || b[5] > 3 || b[6] > 7) return reason = "the EEPROM transfer state is outside its range", false;
    if (b[4] >= Size()) return reason = "the EEPROM address is past its memory", false;
    return true;
}

void SerialEeprom::Restore(const uint8_t* b) {
    mode = b[0] < MODES ? Mode(b[0]) : IDLE;
    next = b[1] < MODES ? Mode(b[1]) : IDLE;
    shift = b[2];
    bits = b[3] > 8 ? 8 : b[3];
    address = uint8_t(b[4] & (Size() - 1));
    ackPhase = b[5] > 3 ? 3 : b[5];
    scl = b[6] & 1;
    sda = b[6] & 2;
    out = b[6] & 4;
}
