// The PPU dot clock: 262 lines of 341 dots, background fetches and shifters,
// scroll updates, vertical blank, the board's scanline signal and the frame
// hand-over.
#include <algorithm>
#include <array>
#include <cstring>

#include "cartridge.h"
#include "cpu.h"
#include "host.h"
#include "ppu.h"
#include "ppu_pixel.h"
#include "viewer.h"

namespace PPU {

int32_t scanline, ppuCycle;
bool isEvenFrame;
uint16_t renderAddress;
uint8_t nameTable, attrTable, bgLow, bgHigh;
uint16_t bgShiftLow, bgShiftHigh;
uint8_t attrShiftLow, attrShiftHigh;
bool attrLatchLow, attrLatchHigh;
uint32_t pixelBuffer[256 * 240];
SpriteLine line;
uint32_t paletteCache[32];

namespace {
extern uint32_t backgroundCache[16];
extern uint32_t blankCache[16];
}  // namespace

int32_t paletteCacheSet = -1;

void RefreshPaletteCache() {
    paletteCacheSet = Palette::palette;
    const uint32_t* table = Palette::TableOf(Palette::palette);
    for (int c = 0; c < 32; c++) {
        const uint8_t colour = GetPalette(uint16_t(0x3F00 + c));
        paletteCache[c] = table[colour > 63 ? 63 : colour];  // as Palette::GetColor
    }
    for (int i = 0; i < 16; i++) {
        backgroundCache[i] = paletteCache[i & 3 ? i : 0];
        blankCache[i] = paletteCache[0];
    }
}

Scanline GetScanlineType() {
    if (scanline == -1) return SCAN_PRE_RENDER;
    if (scanline >= 0 && scanline <= 239) return SCAN_VISIBLE;
    if (scanline == 240) return SCAN_POST_RENDER;
    if (scanline >= 241 && scanline <= 260) return SCAN_VBLANK;
    return SCAN_NONE;
}

namespace {

// ---- fetch addresses -------------------------------------------------------

inline uint16_t NameTableAddress() { return uint16_t(0x2000 | (vRamAddr.addr & 0x0FFF)); }
inline uint16_t AttrTableAddress() {
    return uint16_t(0x23C0 | vRamAddr.nameTableSelect() << 10 | (vRamAddr.coarseY() / 4) << 3 |
                    vRamAddr.coarseX() / 4);
}
inline uint16_t BitMapAddress() {
    return uint16_t((ctrl & CTRL_BG_TABLE ? 0x1000 : 0) + nameTable * 16 + vRamAddr.fineY());
}

inline void ReloadShift() {
    bgShiftLow = uint16_t((bgShiftLow & 0xFF00) | bgLow);
    bgShiftHigh = uint16_t((bgShiftHigh & 0xFF00) | bgHigh);
    attrLatchLow = attrTable & 1;
    attrLatchHigh = attrTable & 2;
}

// ---- scroll updates (only while rendering) ---------------------------------

inline void HorScroll() {
    if (!EitherRendering()) return;
    if (vRamAddr.coarseX() == 31) {
        vRamAddr.setCoarseX(0);
        vRamAddr.addr ^= 0x0400;
    } else {
        vRamAddr.addr += 1;
    }
}

inline void VertScroll() {
    if (!EitherRendering()) return;
    if (vRamAddr.fineY() < 7) {
        vRamAddr.addr += 0x1000;
        return;
    }
    vRamAddr.setFineY(0);
    uint32_t y = vRamAddr.coarseY();
    if (y == 31) {
        y = 0;
    } else if (y == 29) {
        y = 0;
        vRamAddr.addr ^= 0x0800;
    } else {
        y++;
    }
    vRamAddr.setCoarseY(y);
}

inline void HorUpdate() {
    if (EitherRendering()) vRamAddr.addr = (vRamAddr.addr & ~0x041Fu) | (tempAddr.addr & 0x041F);
}

inline void VertUpdate() {
    if (EitherRendering()) vRamAddr.addr = (vRamAddr.addr & ~0x7BE0u) | (tempAddr.addr & 0x7BE0);
}

// ---- the eight-dot tile fetch ----------------------------------------------

[[gnu::always_inline]] inline void FetchStep(int step) {
    switch (step) {
        case 1:
            renderAddress = NameTableAddress();
            ReloadShift();
            break;
        case 2: nameTable = ReadNameTable(renderAddress); break;
        case 3: renderAddress = AttrTableAddress(); break;
        case 4:
            attrTable = ReadNameTable(renderAddress);
            if (vRamAddr.coarseY() & 2) attrTable >>= 4;
            if (vRamAddr.coarseX() & 2) attrTable >>= 2;
            break;
        case 5: renderAddress = BitMapAddress(); break;
        case 6: bgLow = Cartridge::ReadCHR(renderAddress); break;
        case 7: renderAddress = uint16_t(renderAddress + 8); break;
        case 0:
            bgHigh = Cartridge::ReadCHR(renderAddress);
            HorScroll();
            break;
    }
}

inline void CheckEndCycle(bool preRender) {
    bool skip = !isEvenFrame && EitherRendering() && preRender;
    if (ppuCycle >= 340 - (skip ? 1 : 0)) {
        if (skip) {
            ppuCycle++;  // the odd frame's pre-render line drops its last dot
        } else {
            nameTable = read8(renderAddress);
        }
    }
}

[[gnu::always_inline]] inline void VisibleScanline(bool preRender) {
    const int d = ppuCycle;
    if ((d >= 2 && d <= 255) || (d >= 322 && d <= 337)) {
        ComposePixel();
        FetchStep(d & 7);
        return;
    }
    switch (d) {
        case 0:
            // Palette and mask writes refresh the colours at once; here the
            // start of a frame, or a colour set changed since, does.
            if (preRender || paletteCacheSet != Palette::palette) RefreshPaletteCache();
            break;
        case 1:
            ClearOAM();
            if (preRender) status &= uint8_t(~(STATUS_OVERFLOW | STATUS_SPRITE0 | STATUS_VBLANK));
            renderAddress = NameTableAddress();
            break;
        case 256:
            ComposePixel();
            bgHigh = read8(renderAddress);
            VertScroll();
            break;
        case 257:
            EvaluateSprites();
            ComposePixel();
            ReloadShift();
            HorUpdate();
            break;
        case 321:
            GrabSpritePixels();
            renderAddress = NameTableAddress();
            break;
        case 338: nameTable = read8(renderAddress); break;
        case 339: renderAddress = NameTableAddress(); break;
        default:
            if (preRender && d >= 280 && d <= 304) VertUpdate();
            break;
    }
    CheckEndCycle(preRender);
    if (d == 260 && EitherRendering()) Cartridge::SignalScanline();
}

}  // namespace

void Execute() {
    if (scanline >= -1 && scanline <= 239) {
        VisibleScanline(scanline == -1);
    } else if (scanline == 241) {
        if (ppuCycle == 1) {
            status |= STATUS_VBLANK;
            if (ctrl & CTRL_NMI) CPU::Set_NMI();
        }
    } else if (scanline == 240 && ppuCycle == 0) {
        DrawDebugFrame();
        Host::NewFrame(pixelBuffer);
    }
    if (++ppuCycle > 340) {
        ppuCycle = 0;
        scanline++;
    }
    if (scanline >= 261) {
        scanline = -1;
        isEvenFrame = !isEvenFrame;
    }
}

// ---- lazy running -------------------------------------------------------------

int32_t pendingDots;
int32_t dotsToEvent = 1;

namespace {

constexpr int32_t kLineDots = 341;
constexpr int32_t kFrameDots = 262 * kLineDots;

// Dots to run from position `from` (dots since line -1, dot 0) so that the
// dot at `target` is included, looking ahead into the next frame if needed.
inline int32_t DotsUntil(int32_t from, int32_t target) {
    return target >= from ? target - from + 1 : target + kFrameDots - from + 1;
}

// kSpread[b] puts bit 7 - k of b at bit 4k: the eight pixels of a pattern
// byte, leftmost first, one nibble each.
constexpr auto kSpread = [] {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; b++)
        for (int k = 0; k < 8; k++) t[b] |= uint32_t((b >> (7 - k)) & 1) << (4 * k);
    return t;
}();

// Colours by 4-bit background index: transparent indices show the backdrop;
// with rendering off every pixel does.
uint32_t backgroundCache[16];
uint32_t blankCache[16];

// Eight fetch dots starting at a tile boundary (dot 8t + 2). Their pixels
// depend only on the shift registers as they stand at the first dot (the
// reload comes after the eighth), so they are composed first and the fetches
// then run in their order, each at its own dot.
void RunTile(int32_t d) {
    if (scanline >= 0 && d <= 255) {
        uint32_t* out = &pixelBuffer[scanline * 256 + (d - 2)];
        const unsigned x0 = unsigned(d - 2);
        // The tile's eight pattern and attribute bits, pixel k at bit 7 - k;
        // the attribute registers continue into their latches.
        const int s = 8 - fineX;
        const unsigned lo = (bgShiftLow >> s) & 0xFF, hi = (bgShiftHigh >> s) & 0xFF;
        const unsigned alo = ((unsigned(attrShiftLow) << 8 | (attrLatchLow ? 0xFF : 0)) >> s) & 0xFF;
        const unsigned ahi = ((unsigned(attrShiftHigh) << 8 | (attrLatchHigh ? 0xFF : 0)) >> s) & 0xFF;
        // Pixel k's palette index in nibble k: pattern bits, then attribute bits.
        uint32_t nibbles = 0;
        if (BackgroundShown(x0)) nibbles = kSpread[lo] | kSpread[hi] << 1 | kSpread[alo] << 2 | kSpread[ahi] << 3;
        const bool plain = !bDebugDisableBackground && !bDebugFillSprites && !bDebugRandomizeColor;
        if (plain && !(line.tiles & (1u << (x0 >> 3)))) {
            // No sprite in these columns: the background alone decides.
            const uint32_t* colours = EitherRendering() ? backgroundCache : blankCache;
            for (int k = 0; k < 8; k++) out[k] = colours[(nibbles >> (4 * k)) & 15];
        } else {
            for (int k = 0; k < 8; k++) {
                const int v = int(nibbles >> (4 * k)) & 15;
                out[k] = PixelColor(x0 + unsigned(k), v & 3 ? v : 0);
            }
        }
    }
    bgShiftLow = uint16_t(bgShiftLow << 8);
    bgShiftHigh = uint16_t(bgShiftHigh << 8);
    attrShiftLow = attrLatchLow ? 0xFF : 0x00;
    attrShiftHigh = attrLatchHigh ? 0xFF : 0x00;
    const Mapper* board = Cartridge::GetMapper();
    if (board->PlainChrReads() && !ciRAMDisabled) {
        // Nothing watches these reads: the same four fetches, in order, at once.
        nameTable = ciRAM[GetNameTable(renderAddress)];
        attrTable = ciRAM[GetNameTable(AttrTableAddress())];
        if (vRamAddr.coarseY() & 2) attrTable >>= 4;
        if (vRamAddr.coarseX() & 2) attrTable >>= 2;
        const uint16_t pattern = BitMapAddress();
        bgLow = board->ReadChrMemory(pattern);
        bgHigh = board->ReadChrMemory(uint16_t(pattern + 8));
        HorScroll();
        renderAddress = NameTableAddress();
        ReloadShift();
        ppuCycle = d + 7;
        return;
    }
    // The fetches of dots d (step 2) to d + 7 (step 1), each at its own dot.
    // Written out: as a loop the compiler keeps the step switch (8% slower
    // on the boards that watch these reads).
    ppuCycle = d;
    FetchStep(2);
    ppuCycle = d + 1;
    FetchStep(3);
    ppuCycle = d + 2;
    FetchStep(4);
    ppuCycle = d + 3;
    FetchStep(5);
    ppuCycle = d + 4;
    FetchStep(6);
    ppuCycle = d + 5;
    FetchStep(7);
    ppuCycle = d + 6;
    FetchStep(0);
    ppuCycle = d + 7;
    FetchStep(1);
}

// The cycle-stepped pixel and fetch dots of a line (2-255 and 322-337).
void RunFetchSpan(int32_t count) {
    int32_t d = ppuCycle;
    const int32_t end = d + count;
    while (d < end) {
        const bool tileStart = ((d - 2) & 7) == 0 && d + 8 <= end && (d + 7 <= 255 || d >= 322);
        if (tileStart) {
            RunTile(d);
            d += 8;
        } else {
            ppuCycle = d;
            ComposePixel();
            FetchStep(d & 7);
            d++;
        }
    }
    ppuCycle = end;
}

}  // namespace

void RunDots(int32_t n) {
    while (n > 0) {
        const int32_t sl = scanline, d = ppuCycle;
        if (sl >= -1 && sl <= 239 && ((d >= 2 && d <= 255) || (d >= 322 && d <= 337))) {
            const int32_t count = std::min(n, (d <= 255 ? 255 : 337) - d + 1);
            RunFetchSpan(count);
            n -= count;
        } else if (sl >= -1 && sl <= 239 && d >= 258 && d <= 320 && d != 260 &&
                   !(sl == -1 && d >= 280 && d <= 304)) {
            // Between the sprite evaluation and the sprite fetches only dot
            // 260 (the board's signal) and the pre-render line's vertical
            // copies do anything.
            int32_t stop = 321;
            if (d < 260) stop = 260;
            else if (sl == -1 && d < 280) stop = 280;
            const int32_t count = std::min(n, stop - d);
            ppuCycle += count;
            n -= count;
        } else if (((sl >= 241 && sl <= 260 && !(sl == 241 && d <= 1)) || (sl == 240 && d >= 1)) && d <= 340) {
            // Nothing happens on these dots until the line ends.
            const int32_t count = std::min(n, kLineDots - d);
            ppuCycle += count;
            n -= count;
            if (ppuCycle > 340) {
                ppuCycle = 0;
                if (++scanline >= 261) {
                    scanline = -1;
                    isEvenFrame = !isEvenFrame;
                }
            }
        } else {
            Execute();
            n--;
        }
    }
}

void CatchUp() {
    if (pendingDots > 0) {
        const int32_t n = pendingDots;
        pendingDots = 0;
        RunDots(n);
    }
    ScheduleEvents();
}

void ScheduleEvents() {
    if (scanline < -1 || scanline > 260 || ppuCycle < 0 || ppuCycle > 340) {
        dotsToEvent = 1;  // a position only a damaged snapshot gives: step dot by dot
        return;
    }
    const int32_t pos = (scanline + 1) * kLineDots + ppuCycle;
    int32_t next = kFrameDots * 2;
    if (ctrl & CTRL_NMI) next = DotsUntil(pos, 242 * kLineDots + 1);
    if (Cartridge::mapper && Cartridge::mapper->CpuSignalWatchesFrameEnd()) {
        next = std::min(next, DotsUntil(pos, 241 * kLineDots));  // line 240, dot 0
    }
    if (EitherRendering() && Cartridge::mapper && Cartridge::mapper->UsesScanlineSignal()) {
        // Dot 260 of the current rendered line, or of the next one.
        int32_t line = scanline;
        if (line > 239 || ppuCycle > 260) line = line >= 239 ? -1 : line + 1;
        next = std::min(next, DotsUntil(pos, (line + 1) * kLineDots + 260));
    }
    // The short odd pre-render line can bring an event one dot closer.
    dotsToEvent = std::max(1, next - 1);
}

void Reset() {
    pendingDots = 0;
    isEvenFrame = true;
    scanline = -1;
    ppuCycle = 0;
    ctrl = mask = status = 0;
    std::memset(ciRAM, 0xFF, sizeof ciRAM);
    std::memset(oamMem, 0, sizeof oamMem);
    std::memset(pixelBuffer, 0x48, sizeof pixelBuffer);
    Viewer::Reset();
    ScheduleEvents();
}

}  // namespace PPU
