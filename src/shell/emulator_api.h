// What the shell calls in the emulator layer and the console, in one place.
#pragma once

#include <cstdint>
#include <string>

#include "core/apu/apu.h"
#include "core/cpu/cpu.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"

#include "emulator/dev.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"
#include "emulator/recording.h"
