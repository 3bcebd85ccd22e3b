// Windows: the keyboard is not asked here, so after a change of focus only the keys that SDL
// reports held count as held through it.
#include "platform/input/held_keys.h"

namespace platform {

bool WindowSystemKeys::Read(HeldKeys&) { return false; }

}  // namespace platform
