// The headless runner as a child process, and the small file helpers the
// conformance tests share.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace conformance {

struct RunResult {
    int exitCode = -1;  // -1 when the runner did not exit normally
    std::string output;  // standard output (and standard error, unless sent elsewhere)
};

// Standard error goes where `stderrTo` says (a shell redirection target):
// by default into the output with standard output.
inline RunResult RunRunner(const std::string& args, const std::string& stderrTo = "&1") {
    const std::string command = std::string(QUILLMOTH_RUNNER) + " " + args + " 2>" + stderrTo;
    RunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, got);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The exit code, with what the runner printed in `output` when asked for.
inline int RunQuillmoth(const std::string& args, std::string* output = nullptr) {
    RunResult r = RunRunner(args);
    if (output) *output = std::move(r.output);
    return r.exitCode;
}

// A path as one shell word.
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace conformance
