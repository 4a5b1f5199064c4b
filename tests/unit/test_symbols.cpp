// Symbol files: the linker's debug file of our debugger fixture (labels,
// source lines, banks by place in the ROM file), the plain label lists, and
// damaged files refused with the line that is wrong, keeping what was loaded.
#include <gtest/gtest.h>

#include "emulator/symbols.h"

namespace {

const std::string kDbg = std::string(QUILLMOTH_FIXTURES) + "/debugger.dbg";

TEST(Symbols, DebugFileGivesLabelsAndSourceLines) {
    Debug::Symbols s;
    std::string error;
    ASSERT_TRUE(s.LoadFile(kDbg, error)) << error;
    const auto reset = s.Find("reset");
    const auto store = s.Find("show_picture");
    ASSERT_TRUE(reset && store);
    // NROM-256: $8000 is the first byte after the 16-byte header.
    EXPECT_EQ(*reset, 0x8000);
    const int64_t offset = 16 + (*store - 0x8000);
    ASSERT_NE(s.LabelAt(*store, offset), nullptr);
    EXPECT_EQ(*s.LabelAt(*store, offset), "show_picture");
    EXPECT_EQ(s.NameWithOffset(uint16_t(*store + 2), offset + 2, 8), "show_picture+2");
    // Its two instructions are source lines of debugger.s.
    const Debug::Symbols::Line* lda = s.LineAt(*store, offset);
    const Debug::Symbols::Line* sta = s.LineAt(uint16_t(*store + 2), offset + 2);
    ASSERT_TRUE(lda && sta);
    EXPECT_NE(s.FileName(lda->file).find("debugger.s"), std::string::npos);
    EXPECT_EQ(sta->line, lda->line + 1);
    EXPECT_EQ(s.SourceText(*lda), "    lda #MASK_ALL");
    EXPECT_EQ(s.SourceText(*sta), "    sta PPUMASK");
    // The same CPU address in another bank is another byte: no label there.
    EXPECT_EQ(s.LabelAt(*store, offset + 0x4000), nullptr);
    // Zero-page variables are labels by CPU address.
    ASSERT_TRUE(s.Find("total"));
    EXPECT_LT(*s.Find("total"), 0x100);
}

TEST(Symbols, LabelListsInTheCommonForms) {
    Debug::Symbols s;
    std::string error;
    ASSERT_TRUE(s.ParseLabelList("al 008000 .reset\n"
                                 "; a comment\n"
                                 "$8010 nmi_handler\n"
                                 "C000 far_code\n"
                                 "frames = $0010\n"
                                 "$0300#buffer#the sprite page\n",
                                 error))
        << error;
    const struct {
        const char* name;
        uint16_t address;
    } cases[] = {{"reset", 0x8000}, {"nmi_handler", 0x8010}, {"far_code", 0xC000}, {"frames", 0x10}, {"buffer", 0x300}};
    for (const auto& c : cases) {
        ASSERT_TRUE(s.Find(c.name)) << c.name;
        EXPECT_EQ(*s.Find(c.name), c.address) << c.name;
        // A label list knows CPU addresses only: any bank.
        ASSERT_NE(s.LabelAt(c.address, 12345), nullptr) << c.name;
        EXPECT_EQ(*s.LabelAt(c.address, 12345), c.name);
    }
}

TEST(Symbols, DamagedFilesAreRefusedWithTheLineAndKeepWhatWasLoaded) {
    const std::string head = "version\tmajor=2,minor=0\n";
    const std::string seg = "seg\tid=0,name=\"CODE\",start=0x008000,size=0x0010,addrsize=absolute,type=ro,ooffs=16\n";
    const std::string file = "file\tid=0,name=\"a.s\",size=1,mtime=0x0,mod=0\n";
    const struct {
        std::string text;
        const char* says;
    } bad[] = {
        {"", "no version"},
        {"version\tmajor=3,minor=0\n", "version 3"},
        {head + "line\tid=0,file=0,line=3,span=0\n", "line 2"},                                   // no such file
        {head + file + "line\tid=0,file=0,line=3,span=9\n", "span 9"},                            // no such span
        {head + seg + file + "span\tid=0,seg=0,start=12,size=8\nline\tid=0,file=0,line=1,span=0\n", "past"},
        {head + seg + "sym\tid=0,name=\"x\",addrsize=absolute,val=0x123456,seg=0,type=lab\n", "line 3"},
        {head + seg + "sym\tid=0,name=\"x\",addrsize=absolute,val=0x8000,seg=4,type=lab\n", "segment 4"},
        {head + "seg\tid=0,name=\"CODE\",start=zz,size=1\n", "line 2"},
        {head + "span\tid=0,seg=0,start=0,size=1,\"broken\n", "line 2"},
    };
    for (const auto& b : bad) {
        Debug::Symbols s;
        std::string error;
        EXPECT_FALSE(s.ParseDebugFile(b.text, "", error)) << b.text;
        EXPECT_NE(error.find(b.says), std::string::npos) << "said: " << error;
    }
    for (const char* list : {"", "reset\n", "$8000\n", "$12345 far\n", "$8000 na!me\n"}) {
        Debug::Symbols s;
        std::string error;
        EXPECT_FALSE(s.ParseLabelList(list, error)) << list;
        EXPECT_FALSE(error.empty());
    }
    // A failed load keeps the labels loaded before.
    Debug::Symbols s;
    std::string error;
    ASSERT_TRUE(s.LoadFile(kDbg, error)) << error;
    EXPECT_FALSE(s.LoadFile(kDbg + ".missing", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
    EXPECT_TRUE(s.Find("reset"));
}

}  // namespace
