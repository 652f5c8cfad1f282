#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsInputInternal.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Window/Window.h"

// Keys are named by the position they have on a US keyboard: the scan code of a key
// message goes through the US layout to a virtual key and then through the key table, so
// the key left of W is key 'Q' on every layout. The virtual key the message carries is the
// user's layout's and is used only to spot Print Screen and keys an input method takes.

using IOs::VK_EXTENDED;

bool IOs::OsInputTranslateKey(const OsInputMsg& input, OsInputEvent* event) {
    uint32_t lParam = (uint32_t)input.lParam;
    uint32_t key;
    if (input.wParam == VK_SNAPSHOT) {
        key = OS_INPUT_KEY_PRINT_SCREEN;
    } else {
        uint32_t vKey = WindowMapScanToVirtualKey((lParam >> 16) & 0xFF);
        ASSERT(!(vKey & VK_EXTENDED));
        if (lParam & KF_EXTENDED) vKey |= VK_EXTENDED;
        key = OsInputKeyFromVirtualKey(vKey);
    }
    // Alt+Return and Alt+F4 stay with the system.
    if (input.message == WM_SYSKEYDOWN && (key == OS_INPUT_KEY_RETURN || key == OS_INPUT_KEY_F4)) return false;
    if (input.wParam == VK_PROCESSKEY) return false;

    MemZero(event, sizeof(*event));
    switch (input.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: event->kind = OS_INPUT_KIND_KEY_DOWN; break;
        case WM_KEYUP:
        case WM_SYSKEYUP: event->kind = OS_INPUT_KIND_KEY_UP; break;
        default: FATAL_SWITCH(input.message);
    }
    event->value = key;
    event->flag = (lParam & KF_REPEAT) ? 1 : 0;
    return true;
}

bool OsInputIsKeyDownAsync(uint32_t key) {
    switch (key) {
        case OS_INPUT_KEY_ALT: return WindowGetAsyncKeyState(VK_MENU);
        case OS_INPUT_KEY_CTRL: return WindowGetAsyncKeyState(VK_CONTROL);
        case OS_INPUT_KEY_SHIFT: return WindowGetAsyncKeyState(VK_SHIFT);
        case OS_INPUT_KEY_SPACE: return WindowGetAsyncKeyState(VK_SPACE);
        case OS_INPUT_KEY_RIGHT: return WindowGetAsyncKeyState(VK_RIGHT);
        default: FATAL_SWITCH(key);
    }
}

bool OsInputIsModifierDown(uint32_t key) {
    switch (key) {
        case OS_INPUT_KEY_SHIFT: return (WindowGetKeyState(VK_SHIFT) & 0x8000) != 0;
        default: FATAL_SWITCH(key);
    }
}

bool OsInputIsToggled(uint32_t key) {
    switch (key) {
        case OS_INPUT_KEY_CAPS_LOCK: return (WindowGetKeyState(VK_CAPITAL) & 1) != 0;
        default: FATAL_SWITCH(key);
    }
}

char16_t OsInputKeyToChar(uint32_t key) {
    uint32_t vk = IOs::OsInputVirtualKeyFromKey(key);
    if (!vk) return 0;
    // The scan code of the key's US position, then what the user's layout types there.
    uint32_t scan = WindowMapVirtualKeyToScan(vk & ~VK_EXTENDED);
    return scan ? WindowMapScanToChar(scan) : 0;
}
