// --list: many programs with one command. Each line of the list is a ROM and
// the options of its run (its input, its expectations, --test ...); each runs
// in a process of its own (the console is one machine per process), with the
// list's folder as its working directory, as many at once as there are
// cores. The options given with --list on the command line apply to every
// line. One summary at the end, and one JUnit file or TAP stream for all.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "checks.h"
#include "runner.h"

namespace Runner {

namespace {

struct Program {
    int line = 0;
    std::string name;               // the ROM as the list gives it
    std::vector<std::string> args;  // the child's options, the ROM last
    std::string output;             // its standard output and error
    std::string junit;              // the report it wrote
    int exitCode = -1;              // -1: it did not exit normally
    double seconds = 0;
};

// One line of the list as words; double quotes hold a word with spaces.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word), word.clear(), inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return error = "a quote is not closed", false;
    if (inWord) words.push_back(word);
    return true;
}

bool ReadList(const std::string& path, std::vector<Program>& programs, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = "cannot read the list " + path, false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        std::vector<std::string> words;
        if (!SplitWords(line, words, error)) return error = path + " line " + std::to_string(number) + ": " + error, false;
        if (words.empty()) continue;
        if (words[0].rfind("--", 0) == 0)
            return error = path + " line " + std::to_string(number) + ": a line starts with its ROM, then its options",
                   false;
        Program p;
        p.line = number;
        p.name = words[0];
        p.args.assign(words.begin() + 1, words.end());
        p.args.push_back(words[0]);
        programs.push_back(std::move(p));
    }
    if (programs.empty()) return error = path + " names no program", false;
    return true;
}

// The command line's options that are for every program: all but the
// list's own.
std::vector<std::string> SharedOptions(int argc, char** argv) {
    std::vector<std::string> shared;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--list" || arg == "--jobs" || arg == "--junit") {
            i++;
        } else if (arg != "--tap") {
            shared.push_back(arg);
        }
    }
    return shared;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Starts one program; its output and report go to files named after `slot`.
pid_t Start(const std::string& self, const std::string& folder, const std::vector<std::string>& shared,
            const Program& p, const std::string& outPath, const std::string& junitPath) {
    std::vector<std::string> args = {self};
    args.insert(args.end(), shared.begin(), shared.end());
    args.push_back("--junit");
    args.push_back(junitPath);
    args.insert(args.end(), p.args.begin(), p.args.end());
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    close(out);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    std::fprintf(stderr, "quillmoth-run: cannot start %s: %s\n", self.c_str(), std::strerror(errno));
    _exit(127);
}

// The suites of every program in one JUnit document; a program that wrote
// none (it could not start, or its ROM was refused) is a suite of one
// failed case with its output.
std::string MergeJUnit(const std::vector<Program>& programs) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n";
    for (const Program& p : programs) {
        const size_t suite = p.junit.find("<testsuite ");
        if (suite != std::string::npos) {
            xml += p.junit.substr(suite);
            continue;
        }
        const std::string name = XmlEscape(p.name);
        xml += "<testsuite name=\"" + name + "\" tests=\"1\" failures=\"1\" errors=\"0\">\n";
        xml += "  <testcase classname=\"" + name + "\" name=\"runs\">\n";
        xml += "    <failure message=\"exit " + std::to_string(p.exitCode) + "\">" + XmlEscape(p.output) +
               "</failure>\n  </testcase>\n</testsuite>\n";
    }
    return xml + "</testsuites>\n";
}

}  // namespace

int RunList(const Options& o, int argc, char** argv) {
    std::vector<Program> programs;
    std::string error;
    if (!ReadList(o.list, programs, error)) {
        std::fprintf(stderr, "quillmoth-run: %s\n", error.c_str());
        return EXIT_USAGE;
    }
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    const std::string runner = ec ? std::string(argv[0]) : self;
    std::string folder = std::filesystem::absolute(o.list, ec).parent_path().string();
    if (folder.empty()) folder = ".";

    char scratchTemplate[] = "/tmp/quillmoth-list-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (!scratch) {
        std::fprintf(stderr, "quillmoth-run: cannot make a scratch folder: %s\n", std::strerror(errno));
        return EXIT_USAGE;
    }
    const std::vector<std::string> shared = SharedOptions(argc, argv);
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1, int(std::thread::hardware_concurrency()));
    auto outPath = [&](size_t i) { return std::string(scratch) + "/" + std::to_string(i) + ".out"; };
    auto junitPath = [&](size_t i) { return std::string(scratch) + "/" + std::to_string(i) + ".xml"; };

    const auto started = std::chrono::steady_clock::now();
    std::map<pid_t, std::pair<size_t, std::chrono::steady_clock::time_point>> running;
    size_t next = 0;
    while (next < programs.size() || !running.empty()) {
        while (next < programs.size() && int(running.size()) < jobs) {
            const pid_t pid = Start(runner, folder, shared, programs[next], outPath(next), junitPath(next));
            if (pid < 0) {
                programs[next].output = "cannot start a process";
            } else {
                running[pid] = {next, std::chrono::steady_clock::now()};
            }
            next++;
        }
        if (running.empty()) continue;
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) break;
        auto it = running.find(done);
        if (it == running.end()) continue;
        Program& p = programs[it->second.first];
        p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second.second).count();
        p.output = ReadText(outPath(it->second.first));
        p.junit = ReadText(junitPath(it->second.first));
        running.erase(it);
    }
    std::filesystem::remove_all(scratch, ec);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    int passed = 0;
    if (o.tap) std::printf("TAP version 13\n1..%zu\n", programs.size());
    for (size_t i = 0; i < programs.size(); i++) {
        const Program& p = programs[i];
        const bool ok = p.exitCode == 0;
        passed += ok;
        const std::string name = p.name + " (line " + std::to_string(p.line) + ")";
        if (o.tap) {
            std::printf("%s %zu - %s\n", ok ? "ok" : "not ok", i + 1, name.c_str());
            if (ok) continue;
            std::printf("  ---\n  exit: %d\n  output: |\n", p.exitCode);
            std::istringstream lines(p.output);
            for (std::string line; std::getline(lines, line);) std::printf("    %s\n", line.c_str());
            std::printf("  ...\n");
            continue;
        }
        std::printf("%s %s  %.2f s\n", ok ? "PASS" : "FAIL", name.c_str(), p.seconds);
        if (ok) continue;
        std::printf("     exit %d\n", p.exitCode);
        std::istringstream lines(p.output);
        for (std::string line; std::getline(lines, line);) std::printf("     | %s\n", line.c_str());
    }
    const int failed = int(programs.size()) - passed;
    const std::string summary = std::to_string(programs.size()) + " programs: " + std::to_string(passed) +
                                " passed, " + std::to_string(failed) + " failed";
    if (o.tap) std::printf("# %s\n", summary.c_str());
    else std::printf("%s (%.1f s, %d at once)\n", summary.c_str(), seconds, jobs);

    if (!o.junit.empty()) {
        const std::string xml = MergeJUnit(programs);
        FILE* f = std::fopen(o.junit.c_str(), "w");
        const bool ok = f && std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "quillmoth-run: cannot write %s\n", o.junit.c_str());
            return EXIT_USAGE;
        }
    }
    return failed ? EXIT_TEST_FAILED : EXIT_DONE;
}

}  // namespace Runner
