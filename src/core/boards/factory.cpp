// The board factory: which class runs which mapper number.
#include "core/cart/cartridge.h"
#include "core/boards/bandai/fcg.h"
#include "core/boards/discrete.h"
#include "core/boards/irem/g101_h3001.h"
#include "core/boards/jaleco/ss88006.h"
#include "core/boards/konami/vrc.h"
#include "core/boards/konami/vrc4_25.h"
#include "core/boards/namco/namco.h"
#include "core/boards/nintendo/mmc1.h"
#include "core/boards/nintendo/mmc2_mmc4.h"
#include "core/boards/nintendo/mmc3.h"
#include "core/boards/nintendo/mmc5.h"
#include "core/boards/nintendo/txsrom_tqrom.h"
#include "core/boards/sunsoft/fme7.h"
#include "core/boards/sunsoft/sunsoft3_4.h"
#include "core/boards/taito/tc0190.h"
#include "core/boards/taito/x1_005_x1_017.h"
#include "core/boards/tengen/rambo1.h"

namespace Cartridge {

namespace {

struct BoardEntry {
    int number;
    std::unique_ptr<Mapper> (*make)(std::vector<uint8_t> image);
};

// In increasing mapper number.
constexpr BoardEntry kBoards[] = {
    {0, MakeBoard<Mapper0>},
    {1, MakeBoard<Mapper1>},
    {2, MakeBoard<Mapper2>},
    {3, MakeBoard<Mapper3>},
    {4, MakeBoard<Mapper4>},
    {5, MakeBoard<Mapper5>},
    {7, MakeBoard<Mapper7>},
    {9, MakeBoard<Mapper9>},
    {10, MakeBoard<Mapper10>},
    {11, MakeBoard<Mapper11>},
    {13, MakeBoard<Mapper13>},
    {16, MakeBoard<Mapper16>},
    {18, MakeBoard<Mapper18>},
    {21, MakeBoard<Mapper21>},
    {22, MakeBoard<Mapper22>},
    {23, MakeBoard<Mapper23>},
    {25, MakeBoard<Mapper25>},
    {28, MakeBoard<Mapper28>},
    {30, MakeBoard30},
    {32, MakeBoard<Mapper32>},
    {33, MakeBoard<Mapper33>},
    {34, MakeBoard34},
    {38, MakeBoard<Mapper38>},
    {48, MakeBoard<Mapper48>},
    {64, MakeBoard<Mapper64>},
    {65, MakeBoard<Mapper65>},
    {66, MakeBoard<Mapper66>},
    {67, MakeBoard<Mapper67>},
    {68, MakeBoard<Mapper68>},
    {69, MakeBoard<Mapper69>},
    {71, MakeBoard<Mapper71>},
    {73, MakeBoard<Mapper73>},
    {75, MakeBoard<Mapper75>},
    {76, MakeBoard<Mapper76>},
    {78, MakeBoard<Mapper78>},
    {79, MakeBoard<Mapper79>},
    {80, MakeBoard<Mapper80>},
    {82, MakeBoard<Mapper82>},
    {87, MakeBoard<Mapper87>},
    {88, MakeBoard<Mapper88>},
    {94, MakeBoard<Mapper94>},
    {95, MakeBoard<Mapper95>},
    {97, MakeBoard<Mapper97>},
    {118, MakeBoard<Mapper118>},
    {119, MakeBoard<Mapper119>},
    {140, MakeBoard<Mapper140>},
    {146, MakeBoard<Mapper79>},
    {152, MakeBoard<Mapper152>},
    {154, MakeBoard<Mapper154>},
    {159, MakeBoard<Mapper159>},
    {180, MakeBoard<Mapper180>},
    {184, MakeBoard<Mapper184>},
    {185, MakeBoard<Mapper185>},
    {206, MakeBoard<Mapper206>},
    {210, MakeBoard<Mapper210>},
    {232, MakeBoard<Mapper232>},
};

const BoardEntry* Find(int number) {
    for (const BoardEntry& entry : kBoards) {
        if (entry.number == number) return &entry;
    }
    return nullptr;
}

}  // namespace

bool IsSupportedBoard(int number) { return Find(number) != nullptr; }

const std::vector<int>& SupportedBoards() {
    static const std::vector<int> numbers = [] {
        std::vector<int> list;
        for (const BoardEntry& entry : kBoards) list.push_back(entry.number);
        return list;
    }();
    return numbers;
}

std::unique_ptr<Mapper> CreateBoard(int number, std::vector<uint8_t> image) {
    const BoardEntry* entry = Find(number);
    return entry ? entry->make(std::move(image)) : nullptr;
}

}  // namespace Cartridge
