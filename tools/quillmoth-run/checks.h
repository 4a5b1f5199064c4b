// The runner as a test tool: assertions read from a file (--expect), golden
// pictures (--compare), the test programs' verdict, and the reports made of
// them (a summary, JUnit XML, TAP).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Runner {

// One thing the run must show after a given frame.
struct Check {
    enum Kind { RAM, HASH, TEXT, PICTURE, VERDICT };
    Kind kind = RAM;
    std::string name;  // where it comes from and what it says, for the reports
    int frame = 0;     // checked after this many frames
    uint16_t address = 0;
    std::vector<uint8_t> values;  // RAM: the bytes from `address` on
    uint64_t hash = 0;
    std::string text;  // TEXT: a string the first nametable's text contains; PICTURE: the golden PNG

    bool done = false;
    bool passed = false;
    std::string found;  // what was there instead, when it failed
};

// An assertion file: one line each,
//   FRAME ram ADDR BYTE...       bytes from ADDR (hex) on equal the hex bytes
//   FRAME ram ADDR-END BYTE      every byte of the range equals the byte
//   FRAME ram ADDR-END BYTE...   the range equals the bytes, one for each
//   FRAME hash HEX               the picture's 64-bit hash (--hash) equals
//   FRAME text STRING            the first nametable's text contains STRING
//                                (the rest of the line, spaces inside kept)
// ADDR is CPU RAM ($0000-$1FFF) or the cartridge's space ($6000-$FFFF);
// '#' at a line's start makes it a comment. False with
// "FILE line N: reason" in error for a bad line.
bool ReadExpectations(const std::string& path, std::vector<Check>& checks, std::string& error);
// A golden picture for --compare FRAME PNG.
Check PictureCheck(int frame, const std::string& png);

// The picture's hash as --hash prints it (FNV-1a over the 256 x 240 words).
uint64_t PictureHash(const uint32_t* picture);
// The first nametable read as text, one line per row with trailing spaces cut.
std::string ScreenText();

// Every check due after `frame`, with the finished picture of that frame.
void CheckFrame(std::vector<Check>& checks, int frame, const uint32_t* picture);
// Checks the run never reached fail as such.
void FinishChecks(std::vector<Check>& checks, int framesRun);

// One line per failed check on standard output ("FAIL name: found"); true
// when every check passed.
bool ReportChecks(const std::vector<Check>& checks);
// The checks as one JUnit test suite named after the ROM.
bool WriteJUnit(const std::string& path, const std::string& suite, const std::vector<Check>& checks, double seconds);
// The checks as a TAP stream on standard output.
void PrintTap(const std::vector<Check>& checks);
// Characters XML text and attributes cannot hold, escaped.
std::string XmlEscape(const std::string& text);

}  // namespace Runner
