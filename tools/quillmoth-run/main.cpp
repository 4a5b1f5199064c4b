#include <cstdio>
#include <string>

#include "runner.h"

int main(int argc, char** argv) {
    Runner::Options options;
    std::string error;
    if (!Runner::ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "quillmoth-run: %s\n%s", error.c_str(), Runner::Usage());
        return Runner::EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(Runner::Usage(), stdout);
        return Runner::EXIT_DONE;
    }
    if (!options.list.empty()) return Runner::RunList(options, argc, argv);
    return Runner::Run(options);
}
