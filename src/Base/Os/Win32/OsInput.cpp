#include "Base/Os/Win32/OsInput.h"

#include "Base/Rtl/Err.h"

// No key is down until the window system feeds the key state; a desktop without a
// media-centre shell has nothing to launch.

bool OsInputIsKeyDownAsync(uint32_t key) {
    switch (key) {
        case OS_INPUT_KEY_ALT:
        case OS_INPUT_KEY_CTRL:
        case OS_INPUT_KEY_SHIFT:
        case OS_INPUT_KEY_SPACE:
        case OS_INPUT_KEY_RIGHT: return false;
        default: FATAL_SWITCH(key);
    }
}

int OsLaunchMediaCenter() { return 0; }
