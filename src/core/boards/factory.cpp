// The board factory: which class runs which mapper number.
#include "core/cart/cartridge.h"
#include "core/boards/bandai/fcg.h"
#include "core/boards/discrete.h"
#include "core/boards/irem/g101_h3001.h"
#include "core/boards/jaleco/ss88006.h"
#include "core/boards/konami/vrc.h"
#include "core/boards/konami/vrc4_25.h"
#include "core/boards/konami/vrc6.h"
#include "core/boards/konami/vrc7.h"
#include "core/boards/namco/namco.h"
#include "core/boards/namco/namco163.h"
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
    {13, MakeBoard<Cprom>},
    {16, MakeBoard<BandaiFcg>},
    {18, MakeBoard<JalecoSs88006>},
    {19, MakeBoard<Namco163>},
    {21, MakeBoard<Mapper21>},
    {22, MakeBoard<Mapper22>},
    {23, MakeBoard<Mapper23>},
    {24, MakeBoard<Mapper24>},
    {25, MakeBoard<Mapper25>},
    {26, MakeBoard<Mapper26>},
    {28, MakeBoard<Action53>},
    {30, MakeUnrom512},
    {32, MakeBoard<IremG101>},
    {33, MakeBoard<Tc0190>},
    {34, MakeBnromOrNina001},
    {38, MakeBoard<BitCorpPci556>},
    {48, MakeBoard<Tc0690>},
    {64, MakeBoard<Mapper64>},
    {65, MakeBoard<IremH3001>},
    {66, MakeBoard<Mapper66>},
    {67, MakeBoard<Sunsoft3>},
    {68, MakeBoard<Sunsoft4>},
    {69, MakeBoard<Mapper69>},
    {71, MakeBoard<CamericaBf909x>},
    {73, MakeBoard<KonamiVrc3>},
    {75, MakeBoard<KonamiVrc1>},
    {76, MakeBoard<Namcot3446>},
    {78, MakeBoard<Irem74hc161>},
    {79, MakeBoard<Nina03>},
    {80, MakeBoard<TaitoX1005>},
    {82, MakeBoard<TaitoX1017>},
    {85, MakeBoard<Mapper85>},
    {87, MakeBoard<JalecoJf05>},
    {88, MakeBoard<Namcot3433>},
    {94, MakeBoard<Un1rom>},
    {95, MakeBoard<Namcot3425>},
    {97, MakeBoard<IremTamS1>},
    {118, MakeBoard<TxSrom>},
    {119, MakeBoard<Tqrom>},
    {140, MakeBoard<JalecoJf11>},
    {146, MakeBoard<Nina03>},
    {152, MakeBoard<Bandai74161OneScreen>},
    {154, MakeBoard<Namcot3453>},
    {159, MakeBoard<BandaiFcgX24c01>},
    {180, MakeBoard<Unrom74hc08>},
    {184, MakeBoard<Sunsoft1>},
    {185, MakeBoard<CnromProtected>},
    {206, MakeBoard<Namco108>},
    {210, MakeBoard<Namco175>},
    {232, MakeBoard<CamericaBf9096>},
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
