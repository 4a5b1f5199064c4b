// The desktop program with damaged resources: a copy of the program in a
// scratch folder with its own Resources/ beside it, started from a working
// folder whose Resources/ (the first of the search order) holds a damaged
// font or picture. A damaged copy is passed over for the next one; with no
// usable copy anywhere the program names the missing resource and exits 1,
// never through an abort.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
    int code = -1;  // the exit status, or 128 + the signal that ended it
    std::string output;
};

TEST(ProgramResources, DamagedCopiesArePassedOverAndNoneUsableExitsWithTheMessage) {
    const fs::path dir = fs::temp_directory_path() / ("quillmoth resources " + std::to_string(::getpid()));
    const fs::path bin = dir / "bin", work = dir / "work";
    fs::remove_all(dir);
    fs::create_directories(bin);
    fs::create_directories(work / "Resources");
    fs::copy_file(QUILLMOTH_PROGRAM, bin / "quillmoth");
    fs::copy(fs::path(QUILLMOTH_PROGRAM).parent_path() / "Resources", bin / "Resources");
    const std::string garbage(4000, 'Z');

    const struct {
        const char* label;
        const char* file;
        bool besideToo;  // the copy beside the program damaged as well
        int code;
        const char* message;
    } cases[] = {
        {"garbage font in the working folder", "Sans.ttf", false, 0, nullptr},
        {"garbage picture in the working folder", "backdrop.quilpic", false, 0, nullptr},
        {"no usable font", "Sans.ttf", true, 1, "Fatal: theFontResourceIsMissing"},
        {"no usable picture", "backdrop.quilpic", true, 1, "Fatal: theImageResourceIsMissing"},
    };
    const std::string real = ReadText(bin / "Resources" / "Sans.ttf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string original = ReadText(bin / "Resources" / c.file);
        fs::remove_all(work / "Resources");
        fs::create_directories(work / "Resources");
        // Each copy in the working folder: the real font (the program looks
        // no further for it) and the one damaged file.
        Write(work / "Resources" / "Sans.ttf", real);
        Write(work / "Resources" / c.file, garbage);
        if (c.besideToo) Write(bin / "Resources" / c.file, std::string());

        // A program that starts runs until the stop request the timeout sends.
        const fs::path log = dir / "log.txt";
        const std::string command = "cd '" + work.string() +
                                    "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout --preserve-status -s TERM 3 '" +
                                    (bin / "quillmoth").string() + "' > '" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        Outcome o;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.output = ReadText(log);
        EXPECT_EQ(o.code, c.code) << o.output;
        if (c.message) EXPECT_NE(o.output.find(c.message), std::string::npos) << o.output;
        else EXPECT_EQ(o.output.find("Fatal"), std::string::npos) << o.output;
        if (c.besideToo) Write(bin / "Resources" / c.file, original);
    }
    fs::remove_all(dir);
}

}  // namespace
