#include "runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/console.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/machine/joypad.h"
#include "core/machine/run_ahead.h"
#include "core/ppu/palette.h"
#include "core/ppu/ppu.h"
#include "emulator/battery.h"
#include "emulator/files.h"
#include "emulator/png.h"
#include "wav.h"
#include "trace.h"
#include "breakpoint.h"

namespace Runner {
namespace {

uint32_t lastPicture[256 * 240];
uint32_t framesRun = 0;

void OnNewFrame(const uint32_t* pixels) { std::memcpy(lastPicture, pixels, sizeof lastPicture); }
uint32_t OnFrameCount() { return framesRun; }

// The battery file goes in before the first instruction; one the game could
// not have written is left alone, and the run says why.
void AttachBattery(const std::string& path) {
    const char* why = nullptr;
    switch (Battery::Attach(path)) {
        case Battery::Status::NONE: why = "the game has no battery-backed RAM; no battery file is kept"; break;
        case Battery::Status::WRONG_SIZE: why = "the file is not the size of the game's battery-backed RAM; it is neither read nor written"; break;
        case Battery::Status::UNREADABLE: why = "the file cannot be read; it is left alone"; break;
        default: break;
    }
    if (why) std::fprintf(stderr, "quillmoth-run: %s: %s\n", path.c_str(), why);
}

// One line of player 1's script: a decimal frame number, the buttons as one
// hex byte (one or two digits, "0x" allowed) or the word "reset" (the Reset
// command before that frame), and optionally a comment from '#' on. A blank
// or comment-only line leaves `frame` at -1. Returns what is wrong with the
// line, or an empty string.
std::string ParseScriptLine(const std::string& line, long& frame, uint8_t& buttons, bool& reset) {
    frame = -1;
    reset = false;
    const std::string text = line.substr(0, line.find('#'));
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        const size_t start = text.find_first_not_of(" \t\r", at);
        if (start == std::string::npos) break;
        at = text.find_first_of(" \t\r", start);
        words.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    }
    if (words.empty()) return {};
    if (words.size() != 2) return "expected 'FRAME BUTTONS' or 'FRAME reset' and at most a comment after '#'";

    const std::string& number = words[0];
    if (number.find_first_not_of("0123456789") != std::string::npos)
        return "the frame '" + number + "' is not a decimal number";
    // Without its leading zeros, at most ten digits fit a long before the range check.
    const std::string significant = number.substr(std::min(number.find_first_not_of('0'), number.size()));
    const long value = significant.size() > 10 ? -1 : significant.empty() ? 0 : std::stol(significant);
    if (value < 0 || value > std::numeric_limits<int>::max())
        return "the frame " + number + " is out of range (0 to " + std::to_string(std::numeric_limits<int>::max()) + ")";

    if (words[1] == "reset") {
        frame = value;
        reset = true;
        return {};
    }
    std::string hex = words[1];
    if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.erase(0, 2);
    if (hex.empty() || hex.size() > 2 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return "the buttons '" + words[1] + "' are not a hex byte";
    frame = value;
    buttons = uint8_t(std::stoul(hex, nullptr, 16));
    return {};
}

// Player 1's script: frame -> buttons, each held from that frame on, and the
// frames before which Reset is pressed.
struct Script {
    std::map<int, uint8_t> buttons;
    std::set<int> resets;
};
bool ReadInputScript(const std::string& path, Script& script, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = "cannot read the input script " + path, false;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        lineNumber++;
        long frame;
        uint8_t buttons = 0;
        bool reset = false;
        if (const std::string why = ParseScriptLine(line, frame, buttons, reset); !why.empty())
            return error = path + ": input script line " + std::to_string(lineNumber) + ": " + why, false;
        if (frame >= 0 && reset) script.resets.insert(int(frame));
        else if (frame >= 0) script.buttons[int(frame)] = buttons;
    }
    if (in.bad()) return error = "cannot read the input script " + path, false;
    return true;
}

uint64_t PictureHash() {
    uint64_t h = 14695981039346656037ull;
    for (uint32_t word : lastPicture) {
        for (int b = 0; b < 4; b++) {
            h ^= (word >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// The $6000 protocol of the test programs: status, signature, text.
enum class TestState { NONE, RUNNING, WANTS_RESET, DONE };

TestState ReadTestState() {
    if (CPU::ReadMemory(0x6001) != 0xDE || CPU::ReadMemory(0x6002) != 0xB0 || CPU::ReadMemory(0x6003) != 0x61)
        return TestState::NONE;
    const uint8_t status = CPU::ReadMemory(0x6000);
    if (status == 0x80) return TestState::RUNNING;
    if (status == 0x81) return TestState::WANTS_RESET;
    if (status < 0x80) return TestState::DONE;
    return TestState::NONE;
}

std::string ReadTestText() {
    std::string text;
    for (uint16_t a = 0x6004; a < 0x8000; a++) {
        const uint8_t c = CPU::ReadMemory(a);
        if (!c) break;
        text.push_back(char(c));
    }
    return text;
}

// Test programs that report on screen draw ASCII with tile number = character.
std::string ScreenText() {
    std::string text;
    for (int row = 0; row < 30; row++) {
        std::string line;
        for (int col = 0; col < 32; col++) {
            const uint8_t tile = PPU::ciRAM[PPU::GetNameTable(uint16_t(0x2000 + row * 32 + col))];
            line.push_back(tile >= 0x20 && tile < 0x7F ? char(tile) : ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += line + "\n";
    }
    return text;
}

}  // namespace

namespace {

WavWriter wav;
void OnSamples(const int16_t* samples, unsigned count) { wav.Append(samples, count); }

constexpr int kGoOn = -1;  // no exit code yet: the run goes on

void Note(const std::string& text) { std::fprintf(stderr, "quillmoth-run: %s\n", text.c_str()); }

int Fail(int code, const std::string& text) {
    Note(text);
    return code;
}

// Hooks, colour set, sound and speed as the options say.
int SetUpConsole(const Options& o) {
    // The finished picture is copied only when something will look at it.
    const bool wantsPicture = !o.png.empty() || !o.dumpFrames.empty() || o.hash;
    Host::newFrame = wantsPicture ? OnNewFrame : nullptr;
    Host::frameCount = OnFrameCount;
    Palette::GeneratePalette();
    Palette::SetPalette(Palette::Colorspace(o.palette));
    APU::Init();
    if (o.speed != 1.0) CPU::AdjustSpeed(o.speed);
    CPU::fastPaths = !o.exact;
    CPU::SetConsoleTiming(o.console);
    CPU::skipIdleLoops = o.idleSkip;
    if (!o.wav.empty()) {
        if (!wav.Open(o.wav, uint32_t(APU::kSampleRate))) return Fail(EXIT_USAGE, "cannot write " + o.wav);
        Host::outputSamples = OnSamples;
    }
    return kGoOn;
}

// The cartridge loaded and powered on, then the start address and the saved
// moment the options ask for.
int StartMachine(const Options& o) {
    if (!Cartridge::LoadROM(o.rom.c_str())) {
        const std::string& why = Cartridge::LastError();
        return Fail(EXIT_BAD_ROM, "cannot load " + o.rom + ": " + (why.empty() ? "the file cannot be read" : why));
    }
    if (Cartridge::GetMapper()->header.headerJunk)
        Note(o.rom + ": loaded (header bytes 7-15 hold junk: mapper number read from byte 6 only)");
    if (!o.batteryFile.empty()) AttachBattery(o.batteryFile);
    Console::PowerOn();
    std::memcpy(lastPicture, PPU::pixelBuffer, sizeof lastPicture);
    if (o.startPC >= 0) CPU::PC = uint16_t(o.startPC);
    if (!o.loadFile.empty()) {
        std::string why;
        if (!Files::LoadSaveState(o.loadFile, why))
            return Fail(EXIT_BAD_STATE, "cannot load the save state " + o.loadFile + ": " + why);
        Battery::Rebase();
    }
    return kGoOn;
}

// Frame N is the state after N frames of this run (after the load, if any).
bool SaveIfDue(const Options& o) {
    if (o.saveAt != int(framesRun) || o.saveFile.empty()) return true;
    if (Files::CreateSaveState(o.saveFile)) return true;
    Fail(EXIT_USAGE, "cannot write the save state " + o.saveFile);
    return false;
}

// The test programs' $6000 protocol, checked after each frame: true once a
// result is there. A program that asks for a reset gets one a few frames
// later, as a user would press it.
bool TestResultCame(int& resetCountdown) {
    const TestState state = ReadTestState();
    if (state == TestState::DONE) return true;
    if (state == TestState::WANTS_RESET && resetCountdown < 0) resetCountdown = 10;
    if (resetCountdown >= 0 && resetCountdown-- == 0) Console::Reset();
    return false;
}

struct FramesRun {
    int exitCode = kGoOn;  // set when a save state could not be written
    bool testDone = false;
    bool breakHit = false;
    double seconds = 0;  // in the emulation alone
};

FramesRun RunFrames(const Options& o, const Script& script) {
    FramesRun run;
    const std::set<int> dumps(o.dumpFrames.begin(), o.dumpFrames.end());
    int resetCountdown = -1;
    for (framesRun = 0; framesRun < uint32_t(o.frames);) {
        if (auto it = script.buttons.upper_bound(int(framesRun)); it != script.buttons.begin())
            Joypad::input[0] = std::prev(it)->second;
        if (script.resets.count(int(framesRun))) Console::Reset();
        const auto start = std::chrono::steady_clock::now();
        if (o.breakAt.empty()) {
            RunAhead::RunFrame(o.runAhead);
        } else if (!RunnerBreak::RunFrame()) {
            run.breakHit = true;
            break;
        }
        run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        framesRun++;
        if (!SaveIfDue(o)) {
            run.exitCode = EXIT_USAGE;
            break;
        }
        if (dumps.count(int(framesRun))) {
            char name[16];
            std::snprintf(name, sizeof name, "%06u.png", framesRun);
            Png::Write(o.dumpPrefix + name, lastPicture, 256, 240);
        }
        if (o.test && TestResultCame(resetCountdown)) {
            run.testDone = true;
            break;
        }
    }
    return run;
}

// What the options ask for once the frames have run.
void WriteOutputs(const Options& o, const FramesRun& run) {
    if (!o.wav.empty()) {
        // The samples still short of a whole block belong to the run too.
        while (long n = APU::buffer.read_samples(APU::outBuf, APU::kBlockSize)) OnSamples(APU::outBuf, unsigned(n));
        if (!wav.Close()) Fail(0, "cannot write " + o.wav);
    }
    if (!o.png.empty() && !Png::Write(o.png, lastPicture, 256, 240)) Fail(0, "cannot write " + o.png);
    if (!o.ram.empty() && !WriteFile(o.ram, CPU::ram, sizeof CPU::ram)) Fail(0, "cannot write " + o.ram);
    if (o.screenText) std::printf("%s", ScreenText().c_str());
    if (o.hash) std::printf("%016llx\n", static_cast<unsigned long long>(PictureHash()));
    if (o.bench) {
        std::printf("frames %u seconds %.3f fps %.1f\n", framesRun, run.seconds,
                    run.seconds > 0 ? framesRun / run.seconds : 0.0);
    }
}

// With --test: the program's text and status, and the exit code they mean.
int TestVerdict(const FramesRun& run) {
    if (!run.testDone) {
        std::printf("no result after %u frames\n", framesRun);
        return EXIT_NO_RESULT;
    }
    const uint8_t status = CPU::ReadMemory(0x6000);
    std::printf("%s", ReadTestText().c_str());
    std::printf("\nstatus %u\n", status);
    return status == 0 ? EXIT_DONE : EXIT_TEST_FAILED;
}

// With --break: the stop, or that the run never got there.
int BreakVerdict(const FramesRun& run) {
    if (!run.breakHit) {
        std::printf("breakpoint not reached in %u frames\n", framesRun);
        return EXIT_NO_RESULT;
    }
    RunnerBreak::PrintStop(framesRun);
    return EXIT_DONE;
}

}  // namespace

int Run(const Options& o) {
    Script script;
    std::string error;
    if (!o.inputScript.empty() && !ReadInputScript(o.inputScript, script, error)) return Fail(EXIT_USAGE, error);
    if (int code = SetUpConsole(o); code != kGoOn) return code;
    if (int code = StartMachine(o); code != kGoOn) return code;
    if (o.saveAt > o.frames) {
        return Fail(EXIT_USAGE, "--save-at " + std::to_string(o.saveAt) + " is past the last frame (" +
                                    std::to_string(o.frames) + ")");
    }
    framesRun = 0;
    if (!SaveIfDue(o)) return EXIT_USAGE;
    if (o.runAhead > 0 && !RunAhead::Possible())
        Note("--run-ahead: this board's memory is too large to keep each frame; running without");

    if (!o.symbols.empty() && !RunnerBreak::Symbols().LoadFile(o.symbols, error)) return Fail(EXIT_USAGE, error);
    if (!o.breakAt.empty() && !RunnerBreak::SetBreak(o.breakAt, error)) return Fail(EXIT_USAGE, error);

    std::unique_ptr<FILE, int (*)(FILE*)> traceFile(nullptr, std::fclose);
    if (!o.trace.empty()) {
        traceFile.reset(std::fopen(o.trace.c_str(), "w"));
        if (!traceFile) return Fail(EXIT_USAGE, "cannot write " + o.trace);
        Trace::Start(traceFile.get());
    }
    const FramesRun run = RunFrames(o, script);
    Trace::Start(nullptr);
    if (!Battery::Detach()) std::fprintf(stderr, "quillmoth-run: cannot write %s\n", o.batteryFile.c_str());
    if (run.exitCode != kGoOn) return run.exitCode;

    WriteOutputs(o, run);
    if (!o.breakAt.empty()) return BreakVerdict(run);
    return o.test ? TestVerdict(run) : EXIT_DONE;
}

}  // namespace Runner
