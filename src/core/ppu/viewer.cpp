// The nametable picture (all four nametables, 512 x 480) and the pattern-table
// picture (both tables and the eight palettes, 256 x 256), redrawn every 30
// frames while switched on. All reads see the video bus as rendering does, but
// the board does not see them: drawing a picture changes nothing of the game.
#include "core/ppu/viewer.h"

#include <cstring>

#include "core/machine/host.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"

namespace Viewer {

uint32_t nameTableBuffer[512 * 480];
uint32_t patternTableBuffer[256 * 256];

namespace {

inline int Bit(uint8_t byte, int c) { return (byte >> (7 - c)) & 1; }

int GrabAttribute(uint16_t attrTable, int tileX, int tileY) {
    uint8_t byte = PPU::DebugReadMemory(uint16_t(attrTable + (tileY / 4) * 8 + tileX / 4));
    int shift = (tileY & 2) * 2 + (tileX & 2);
    return (byte >> shift) & 3;
}

void DebugDrawTile(int x, int y, uint8_t tile, int palette) {
    const int base = (PPU::DebugReadMemory(0x2000) & 0x10) ? 0x1000 : 0;
    for (int r = 0; r < 8; r++) {
        const uint16_t row = uint16_t(base + tile * 16 + r);
        const uint8_t low = PPU::DebugReadMemory(row);
        const uint8_t high = PPU::DebugReadMemory(uint16_t(row + 8));
        for (int c = 0; c < 8; c++) {
            int v = 2 * Bit(high, c) + Bit(low, c);
            uint8_t colour = PPU::DebugReadMemory(uint16_t(0x3F00 + (v == 0 ? 0 : palette * 4 + v)));
            nameTableBuffer[(y * 8 + r) * 512 + x * 8 + c] = Palette::GetColor(colour);
        }
    }
}

void DrawNametable(int xOff, int yOff, uint16_t nameTable, uint16_t attrTable) {
    for (int ty = 0; ty < 30; ty++) {
        for (int tx = 0; tx < 32; tx++) {
            uint8_t tile = PPU::PeekMemory(uint16_t(nameTable + ty * 32 + tx));
            DebugDrawTile(xOff + tx, yOff + ty, tile, GrabAttribute(attrTable, tx, ty));
        }
    }
}

uint32_t GrabColorFromPalette(int v) { return Palette::GetColor(PPU::DebugReadMemory(uint16_t(0x3F00 + v))); }

void DebugDrawTilePT(int offset, uint8_t low, uint8_t high) {
    for (int c = 0; c < 8; c++) patternTableBuffer[offset + c] = GrabColorFromPalette(2 * Bit(high, c) + Bit(low, c));
}

void DrawPatternTable(bool isLeft) {
    const int tableBase = isLeft ? 0 : 0x1000;
    const int xBase = isLeft ? 0 : 128;
    for (int tr = 0; tr < 16; tr++) {
        for (int tc = 0; tc < 16; tc++) {
            for (int r = 0; r < 8; r++) {
                const uint16_t at = uint16_t(tableBase + tr * 256 + tc * 16 + r);
                uint8_t low = PPU::DebugReadMemory(at);
                uint8_t high = PPU::DebugReadMemory(uint16_t(at + 8));
                DebugDrawTilePT(xBase + tr * 2048 + r * 256 + tc * 8, low, high);
            }
        }
    }
}

// row counts in steps of eight pixel lines, column in steps of size pixels.
void DebugDrawSolidTile(int row, int column, uint32_t color, int size) {
    const int start = row * 2048 + column * size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const int i = start + y * 256 + x;
            if (i >= 0 && i < 256 * 256) patternTableBuffer[i] = color;
        }
    }
}

void PreviewColorPalettes() {
    for (int i = 0; i < 8; i++) {
        for (int j = 0; j < 4; j++) {
            uint16_t cell = uint16_t(j == 0 ? 0x3F00 : 0x3F00 + 4 * i + j);
            uint32_t color = Palette::GetColor(PPU::DebugReadMemory(cell));
            // Swatches at x = (1 + 5 * (i mod 4) + j) * 12, y = 136 or 152.
            DebugDrawSolidTile(i < 4 ? 17 : 19, 1 + 5 * (i % 4) + j, color, 12);
        }
    }
}

}  // namespace

void DrawNametableViewer() {
    for (int n = 0; n < 4; n++) {
        const uint16_t base = uint16_t(0x2000 + n * 0x400);
        DrawNametable(32 * (n % 2), 30 * (n / 2), base, uint16_t(base + 0x3C0));
    }
    const uint32_t separator = Palette::GetColor(63);
    for (int x = 0; x < 512; x++) nameTableBuffer[239 * 512 + x] = nameTableBuffer[240 * 512 + x] = separator;
    for (int y = 0; y < 480; y++) nameTableBuffer[y * 512 + 255] = nameTableBuffer[y * 512 + 256] = separator;
    Host::NewDebugFrame(nameTableBuffer, true);
}

void DrawPatternTableViewer() {
    DrawPatternTable(true);
    DrawPatternTable(false);
    PreviewColorPalettes();
    Host::NewDebugFrame(patternTableBuffer, false);
}

void Reset() {
    std::memset(nameTableBuffer, 0x48, sizeof nameTableBuffer);
    std::memset(patternTableBuffer, 0x48, sizeof patternTableBuffer);
}

}  // namespace Viewer

namespace PPU {

bool bDebugNametableViewer, bDebugPatternTableViewer;
int32_t debugCounter;

void ToggleNametableViewer(bool toView) { bDebugNametableViewer = toView; }
void TogglePatternTableViewer(bool toView) { bDebugPatternTableViewer = toView; }

void DrawDebugFrame() {
    if (debugCounter >= 30) {
        debugCounter = 0;
        if (bDebugNametableViewer) Viewer::DrawNametableViewer();
        if (bDebugPatternTableViewer) Viewer::DrawPatternTableViewer();
    }
    debugCounter++;
}

}  // namespace PPU
