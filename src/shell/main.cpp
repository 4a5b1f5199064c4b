// quillmoth [ROM]: the desktop program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "emulator/comforts.h"
#include "shell/shell.h"
#include "version.h"

namespace {
// The pacing options at argv[i] (taking their value): 0 when taken, 64 when
// its value is wrong (said on standard error), -1 when argv[i] is none of them.
int PacingOption(int argc, char** argv, int& i, Shell::PacingSettings& p) {
    const std::string arg = argv[i];
    if (arg != "--refresh" && arg != "--sync" && arg != "--latency" && arg != "--run-ahead" && arg != "--log-frames")
        return -1;
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "quillmoth: %s needs a value\n", arg.c_str());
        return 64;
    }
    const std::string value = argv[++i];
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    const bool whole = end && *end == '\0' && number == double(long(number));
    if (arg == "--refresh") {
        if (*end != '\0' || !(number >= 24 && number <= 500)) {
            std::fprintf(stderr, "quillmoth: --refresh needs a rate of 24 to 500 Hz\n");
            return 64;
        }
        p.refresh = number;
    } else if (arg == "--sync") {
        if (value != "display" && value != "sound") {
            std::fprintf(stderr, "quillmoth: --sync needs \"display\" or \"sound\"\n");
            return 64;
        }
        p.sync = value == "sound" ? Shell::Pacer::Sync::SOUND : Shell::Pacer::Sync::DISPLAY;
    } else if (arg == "--latency") {
        if (!whole || number < 20 || number > 85) {
            std::fprintf(stderr, "quillmoth: --latency needs 20 to 85 milliseconds\n");
            return 64;
        }
        p.latency = int(number);
    } else if (arg == "--run-ahead") {
        if (!whole || number < 0 || number > 4) {
            std::fprintf(stderr, "quillmoth: --run-ahead needs 0 to 4 frames\n");
            return 64;
        }
        p.runAhead = int(number);
    } else {
        p.frameLog = value;
    }
    return 0;
}

void Usage(FILE* to) {
    std::fprintf(to,
                 "Usage: quillmoth [ROM]\n"
                 "       quillmoth --data-dir DIR [ROM]\n"
                 "       quillmoth --user-data [ROM]\n"
                 "  Plays an iNES cartridge image (.nes); without ROM, choose one with OPEN.\n"
                 "  --data-dir DIR  keep Savestates/, Config/ and Screenshots/ in DIR\n"
                 "                  (default: the working directory)\n"
                 "  --user-data     the same in $XDG_DATA_HOME/quillmoth (~/.local/share/quillmoth)\n"
                 "  --refresh HZ    pace as if the display refreshed HZ times a second\n"
                 "  --sync WHAT     pace by the \"display\" (default) or the \"sound\"\n"
                 "  --latency MS    sound latency, 20-85 milliseconds (default 85)\n"
                 "  --run-ahead N   show each picture N frames ahead (0-4, default 0)\n"
                 "  --log-frames FILE  one line per presented frame: milliseconds, frames run\n"
                 "  --help          show this text\n"
                 "  --version       show the version\n");
}
}  // namespace

int main(int argc, char** argv) {
    Shell::StartOptions options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!onlyFiles && std::strcmp(arg, "--") == 0) {
            onlyFiles = true;
        } else if (!onlyFiles && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            Usage(stdout);
            return 0;
        } else if (!onlyFiles && std::strcmp(arg, "--version") == 0) {
            std::printf("%s\n", QUILLMOTH_TITLE);
            return 0;
        } else if (!onlyFiles && std::strcmp(arg, "--data-dir") == 0) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "quillmoth: --data-dir needs a folder\n");
                Usage(stderr);
                return 64;
            }
            options.dataFolder = argv[++i];
        } else if (!onlyFiles && std::strcmp(arg, "--user-data") == 0) {
            options.dataFolder = Emulator::UserDataFolder();
            if (options.dataFolder.empty()) {
                std::fprintf(stderr, "quillmoth: --user-data: neither XDG_DATA_HOME nor HOME is set\n");
                return 64;
            }
        } else if (const int code = onlyFiles ? -1 : PacingOption(argc, argv, i, options.pacing); code >= 0) {
            options.pacingGiven |= std::strcmp(arg, "--sync") == 0       ? Shell::StartOptions::kGivenSync
                                   : std::strcmp(arg, "--latency") == 0  ? Shell::StartOptions::kGivenLatency
                                   : std::strcmp(arg, "--run-ahead") == 0 ? Shell::StartOptions::kGivenRunAhead
                                                                          : 0u;
            if (code > 0) {
                Usage(stderr);
                return code;
            }
        } else if (!onlyFiles && arg[0] == '-' && arg[1] != '\0') {
            std::fprintf(stderr, "quillmoth: unknown option %s\n", arg);
            Usage(stderr);
            return 64;
        } else if (options.romPath.empty()) {
            options.romPath = arg;
        } else {
            std::fprintf(stderr, "quillmoth: only one ROM can be given\n");
            Usage(stderr);
            return 64;
        }
    }
    return Shell::Run(options);
}
