// Stand-ins for the save-state files until they are linked in: saving and
// loading report failure. Weak, so the real definitions replace them.
#include "core/cartridge.h"

namespace Cartridge {

__attribute__((weak)) bool CreateSaveState(int32_t) { return false; }
__attribute__((weak)) bool LoadSaveState(int32_t) { return false; }

}  // namespace Cartridge
