// What the shell calls in the emulator layer and the console, in one place.
#pragma once

#include <cstdint>
#include <string>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/palette.h"
#include "core/ppu.h"

#include "emulator/dev.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"
