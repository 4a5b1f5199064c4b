// quillmoth [ROM]: the desktop program.
#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/comforts.h"
#include "shell/shell.h"
#include "version.h"

namespace {
void Usage(FILE* to) {
    std::fprintf(to,
                 "Usage: quillmoth [ROM]\n"
                 "       quillmoth --data-dir DIR [ROM]\n"
                 "       quillmoth --user-data [ROM]\n"
                 "  Plays an iNES cartridge image (.nes); without ROM, choose one with OPEN.\n"
                 "  --data-dir DIR  keep Savestates/, Config/ and Screenshots/ in DIR\n"
                 "                  (default: the working directory)\n"
                 "  --user-data     the same in $XDG_DATA_HOME/quillmoth (~/.local/share/quillmoth)\n"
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
