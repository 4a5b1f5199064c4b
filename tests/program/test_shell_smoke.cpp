// The real program under a virtual X display: the window appears with its
// title, tool strip and game picture; P dims the picture; Escape ejects the
// game; a second Escape ends the program with exit code 0.
//
// Needs xvfb-run, xwd (x11-apps) and xdotool; skipped with a message without them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// An X window dump (the format xwd writes): the header, the colour map, pixels.
struct Dump {
    uint32_t width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

bool ReadDump(const fs::path& file, Dump& out) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 100) return false;
    auto word = [&](size_t i) {
        return uint32_t(d[i * 4]) << 24 | uint32_t(d[i * 4 + 1]) << 16 | uint32_t(d[i * 4 + 2]) << 8 | d[i * 4 + 3];
    };
    const uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
    const uint32_t bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const uint32_t bytes = bitsPerPixel / 8;
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    if (bytes < 3 || bytes > 4 || start + size_t(bytesPerLine) * height > d.size()) return false;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &d[start + size_t(y) * bytesPerLine];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * bytes;
            // Least significant byte first: blue, green, red.
            out.pixels[size_t(y) * width + x] =
                byteOrder == 0 ? Rgb{p[2], p[1], p[0]} : Rgb{p[bytes - 3], p[bytes - 2], p[bytes - 1]};
        }
    }
    return true;
}

constexpr Rgb kStrip{100, 149, 237};

// For a sanitizer build: the program under X leaves allocations of the
// system's D-Bus and graphics libraries behind at exit, some in libraries
// already unloaded (so no suppression can name them). The shell's own code is
// leak-checked in process by the shell program tests; here only the rest of
// the sanitizers' checks apply.
#define PROGRAM_LEAK_OPTIONS "detect_leaks=0"

// The start of a window-driving script: in folder $1, program $2 with
// argument $3, in the background; then up to ten seconds for its window,
// whose id is left in $w (empty when none came) and the program's in $pid.
constexpr char kStartProgramAndFindItsWindow[] =
    "#!/bin/sh\n"
    "cd \"$1\" || exit 9\n"
    "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS${ASAN_OPTIONS:+:}" PROGRAM_LEAK_OPTIONS "\" \"$2\" \"$3\" > program.log 2>&1 &\n"
    "pid=$!\n"
    "for i in $(seq 1 100); do\n"
    "  w=$(xdotool search --name 'Quillmoth' 2>/dev/null | head -1)\n"
    "  [ -n \"$w\" ] && break\n"
    "  sleep 0.1\n"
    "done\n";

struct Picture {
    double meanRed = 0, meanGreen = 0, meanBlue = 0;
    size_t distinct = 0;
};

Picture Measure(const Dump& dump, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
    Picture p;
    std::set<uint32_t> seen;
    double r = 0, g = 0, b = 0;
    for (uint32_t y = y0; y < y0 + h; ++y)
        for (uint32_t x = x0; x < x0 + w; ++x) {
            const Rgb c = dump.At(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
            if (seen.size() < 1000) seen.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    const double n = double(w) * h;
    p.meanRed = r / n;
    p.meanGreen = g / n;
    p.meanBlue = b / n;
    p.distinct = seen.size();
    return p;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TEST(ProgramSmoke, WindowStripPicturePauseEjectAndExit) {
    for (const char* tool : {"xvfb-run", "xwd", "xdotool"}) {
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps test installs it)";
    }
    ASSERT_TRUE(fs::exists(QUILLMOTH_DEMO)) << QUILLMOTH_DEMO;

    const fs::path dir = fs::temp_directory_path() / ("quillmoth smoke " + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // A game path with a space and a non-ASCII letter.
    const fs::path rom = dir / "Mōth demo.nes";
    fs::copy_file(QUILLMOTH_DEMO, rom);

    const fs::path script = dir / "run.sh";
    {
        std::ofstream s(script);
        s << kStartProgramAndFindItsWindow <<
             "[ -n \"$w\" ] || { kill $pid; echo none > title.txt; exit 0; }\n"
             "xdotool getwindowname \"$w\" > title.txt\n"
             "sleep 2\n"
             "xdotool windowfocus --sync \"$w\" 2>/dev/null\n"
             "xwd -root -silent > running.xwd\n"
             // Held for a while, as a player would: keys are read once per pass.
             "press() { xdotool keydown \"$1\"; sleep 0.2; xdotool keyup \"$1\"; }\n"
             "press p; sleep 1\n"
             "xwd -root -silent > paused.xwd\n"
             "press Escape; sleep 1\n"
             "xwd -root -silent > ejected.xwd\n"
             "press Escape\n"
             "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
             "if kill -0 $pid 2>/dev/null; then kill $pid; echo running > exit.txt; else wait $pid; echo $? > exit.txt; fi\n";
    }
    const std::string command = "timeout 60 xvfb-run -a -s '-screen 0 1024x800x24' sh '" + script.string() + "' '" +
                                dir.string() + "' '" + QUILLMOTH_PROGRAM + "' '" + rom.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    EXPECT_EQ(ReadText(dir / "title.txt"), "Quillmoth  2.5");
    EXPECT_EQ(ReadText(dir / "exit.txt"), "0") << ReadText(dir / "program.log");

    Dump running, paused, ejected;
    ASSERT_TRUE(ReadDump(dir / "running.xwd", running));
    ASSERT_TRUE(ReadDump(dir / "paused.xwd", paused));
    ASSERT_TRUE(ReadDump(dir / "ejected.xwd", ejected));

    // The window's top-left corner: the first pixel of the strip's colour.
    uint32_t ox = 0, oy = 0;
    bool found = false;
    for (uint32_t y = 0; y < running.height && !found; ++y)
        for (uint32_t x = 0; x < running.width && !found; ++x)
            if (running.At(x, y) == kStrip) {
                ox = x;
                oy = y;
                found = true;
            }
    ASSERT_TRUE(found) << "no tool strip on the screen";
    ASSERT_LE(ox + 768, running.width);
    ASSERT_LE(oy + 752, running.height);
    // The strip: 32 rows across the 768-pixel client width (its right end has no items).
    for (uint32_t y = oy; y < oy + 32; ++y) EXPECT_EQ(running.At(ox + 760, y), kStrip) << "row " << y - oy;
    EXPECT_NE(running.At(ox + 760, oy + 32), kStrip);
    EXPECT_EQ(running.At(ox + 767, oy + 5), kStrip);
    if (ox + 768 < running.width) {
        EXPECT_NE(running.At(ox + 768, oy + 5), kStrip);
    }

    // The game picture fills the 768 x 720 below the strip, and it is a picture.
    const Picture game = Measure(running, ox, oy + 32, 768, 720);
    EXPECT_GT(game.distinct, 4u);
    const Picture dim = Measure(paused, ox, oy + 32, 768, 720);
    // Paused: modulated by (32, 32, 128): far darker, blue kept best.
    EXPECT_LT(dim.meanRed + dim.meanGreen + dim.meanBlue, 0.5 * (game.meanRed + game.meanGreen + game.meanBlue));
    EXPECT_GE(dim.meanBlue, dim.meanRed);
    // Ejected: the paused picture is gone.
    const Picture out = Measure(ejected, ox, oy + 32, 768, 720);
    const double change = std::abs(out.meanRed - dim.meanRed) + std::abs(out.meanGreen - dim.meanGreen) +
                          std::abs(out.meanBlue - dim.meanBlue);
    EXPECT_GT(change, 5.0);

    fs::remove_all(dir);
}

namespace {

struct Outcome {
    int code = -1;
    std::string output;
};

Outcome RunProgram(const std::string& args) {
    const fs::path out = fs::temp_directory_path() / ("quillmoth-cli-" + std::to_string(::getpid()) + ".txt");
    const std::string command = std::string("'") + QUILLMOTH_PROGRAM + "' " + args + " > '" + out.string() + "' 2>&1";
    Outcome o;
    const int status = std::system(command.c_str());
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.output = ReadText(out);
    fs::remove(out);
    return o;
}

}  // namespace

TEST(ProgramCommandLine, HelpVersionAndWrongUsage) {
    const Outcome version = RunProgram("--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.output, "Quillmoth  2.5");
    const Outcome help = RunProgram("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.output.find("Usage: quillmoth [ROM]"), std::string::npos) << help.output;
    // Wrong usage says why and exits 64 before any window opens.
    const Outcome unknown = RunProgram("--fullscreen");
    EXPECT_EQ(unknown.code, 64);
    EXPECT_NE(unknown.output.find("unknown option --fullscreen"), std::string::npos) << unknown.output;
    // No display to show a window on: said so, exit 1, no crash.
    const Outcome noDisplay = [] {
        Outcome o;
        const fs::path out = fs::temp_directory_path() / ("quillmoth-nodisplay-" + std::to_string(::getpid()));
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ") +
                                    "ASAN_OPTIONS=\"$ASAN_OPTIONS${ASAN_OPTIONS:+:}" PROGRAM_LEAK_OPTIONS "\" '" +
                                    QUILLMOTH_PROGRAM + "' > '" + out.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        o.output = ReadText(out);
        fs::remove(out);
        return o;
    }();
    EXPECT_EQ(noDisplay.code, 1) << noDisplay.output;
    EXPECT_NE(noDisplay.output.find("cannot open the window"), std::string::npos) << noDisplay.output;
    const Outcome two = RunProgram("a.nes b.nes");
    EXPECT_EQ(two.code, 64);
    EXPECT_NE(two.output.find("only one ROM"), std::string::npos) << two.output;
}

TEST(ProgramSmoke, ASystemQuitRequestClosesLikeExit) {
    for (const char* tool : {"xvfb-run", "xdotool"}) {
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps test installs it)";
    }
    const fs::path dir = fs::temp_directory_path() / ("quillmoth interrupt " + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "run.sh";
    {
        std::ofstream s(script);
        // A program started in the background by a script has SIGINT ignored, as
        // the shell wants it; the request to end is sent as SIGTERM instead, which
        // reaches the program the same way (a quit event) as Ctrl+C in a terminal.
        s << "#!/bin/sh\n"
             "cd \"$1\" || exit 9\n"
             "env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS=\"$ASAN_OPTIONS${ASAN_OPTIONS:+:}" PROGRAM_LEAK_OPTIONS "\" \"$2\" > program.log 2>&1 &\n"
             "pid=$!\n"
             "for i in $(seq 1 100); do\n"
             "  xdotool search --name 'Quillmoth' >/dev/null 2>&1 && break\n"
             "  sleep 0.1\n"
             "done\n"
             "sleep 1\n"
             "kill -TERM $pid\n"
             "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
             "if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo running > exit.txt; else wait $pid; echo $? > exit.txt; fi\n";
    }
    const std::string command = "timeout 60 xvfb-run -a -s '-screen 0 1024x800x24' sh '" + script.string() + "' '" +
                                dir.string() + "' '" + QUILLMOTH_PROGRAM + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(ReadText(dir / "exit.txt"), "0") << ReadText(dir / "program.log");
    fs::remove_all(dir);
}

// A viewer window has the keyboard; the first click on the main window's
// strip acts at once (it opens the NES drop-down), and the main window comes
// to the front. The clicks land where the strip puts its items at density 1
// with the program's font: OPTIONS at x 257, its second entry ("Nametable
// Viewer") at y 69, NES at x 20, all in the strip's 32 rows.
TEST(ProgramSmoke, AStripClickActsAfterAViewerHadTheFocus) {
    for (const char* tool : {"xvfb-run", "xwd", "xdotool"}) {
        if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps test installs it)";
    }
    const fs::path dir = fs::temp_directory_path() / ("quillmoth focus " + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "run.sh";
    {
        std::ofstream s(script);
        s << kStartProgramAndFindItsWindow <<
             "[ -n \"$w\" ] || { kill $pid; exit 0; }\n"
             "sleep 1.5\n"
             "eval $(xdotool getwindowgeometry --shell \"$w\")\n"
             "echo \"$X $Y\" > origin.txt\n"
             // A click as a person makes it: there, press, hold a moment, let go.
             "click() { xdotool mousemove $((X+$1)) $((Y+$2)); sleep 0.1; xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.5; }\n"
             "click 257 16\n"
             "click 270 69\n"
             "for i in $(seq 1 50); do\n"
             "  v=$(xdotool search --name 'NameTable Viewer' 2>/dev/null | head -1)\n"
             "  [ -n \"$v\" ] && break\n"
             "  sleep 0.1\n"
             "done\n"
             "[ -n \"$v\" ] && xdotool windowfocus --sync \"$v\" 2>/dev/null\n"
             "sleep 0.5\n"
             "[ -n \"$v\" ] && [ \"$(xdotool getwindowfocus)\" = \"$v\" ] && echo viewer > focus.txt\n"
             "xwd -root -silent > before.xwd\n"
             "click 20 16\n"
             "xwd -root -silent > after.xwd\n"
             "kill $pid; wait $pid 2>/dev/null\n";
    }
    const std::string command = "timeout 60 xvfb-run -a -s '-screen 0 1024x800x24' sh '" + script.string() + "' '" +
                                dir.string() + "' '" + QUILLMOTH_PROGRAM + "' '" + QUILLMOTH_DEMO + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_EQ(ReadText(dir / "focus.txt"), "viewer") << "the viewer never had the keyboard: " << ReadText(dir / "program.log");
    std::istringstream origin(ReadText(dir / "origin.txt"));
    uint32_t ox = 0, oy = 0;
    ASSERT_TRUE(origin >> ox >> oy);
    Dump before, after;
    ASSERT_TRUE(ReadDump(dir / "before.xwd", before));
    ASSERT_TRUE(ReadDump(dir / "after.xwd", after));
    // Below the NES item: the game picture, then the drop-down's light grey.
    const Rgb menuGrey{242, 242, 242};
    size_t greyBefore = 0, greyAfter = 0;
    for (uint32_t y = oy + 40; y < oy + 120; ++y)
        for (uint32_t x = ox + 10; x < ox + 120; ++x) {
            greyBefore += before.At(x, y) == menuGrey;
            greyAfter += after.At(x, y) == menuGrey;
        }
    EXPECT_LT(greyBefore, 100u);
    EXPECT_GT(greyAfter, 4000u) << "the NES drop-down did not open on the first click";
    fs::remove_all(dir);
}
