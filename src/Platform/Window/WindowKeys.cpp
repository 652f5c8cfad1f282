#include <atomic>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/WindowTestHooks.h"

// Key messages and the two key states. The asynchronous state follows the key events as
// the pump translates them and may be read from any thread; the message-synchronous state
// follows the key messages as the window thread takes them. Both name keys by their
// side-specific virtual key; the generic Shift, Ctrl and Alt answer for either side.

namespace {

constexpr uint32_t KEY_WORDS = WINDOW_VIRTUAL_KEYS / 32;

std::atomic<uint32_t> s_asyncKeys[KEY_WORDS];
uint32_t s_syncKeys[KEY_WORDS];
bool s_syncCapsLock;
bool s_syncNumLock;
bool s_lastRepeat;
char16_t s_layoutOverride[0x80];

bool Bit(const uint32_t* words, uint32_t vk) { return (words[vk / 32] >> (vk % 32)) & 1; }

bool AsyncBit(uint32_t vk) { return (s_asyncKeys[vk / 32].load(std::memory_order_relaxed) >> (vk % 32)) & 1; }

void SetAsync(uint32_t vk, bool down) {
    uint32_t mask = 1u << (vk % 32);
    if (down) s_asyncKeys[vk / 32].fetch_or(mask, std::memory_order_relaxed);
    else s_asyncKeys[vk / 32].fetch_and(~mask, std::memory_order_relaxed);
}

// The virtual key that names one side of Shift, Ctrl and Alt; other keys are their own.
uint8_t SideKey(const IWindow::KeyRow& row) {
    bool right = row.scan == 0x36 || (row.scan & 0xFF00) == 0xE000;
    switch (row.vk) {
        case VK_SHIFT: return right ? VK_RSHIFT : VK_LSHIFT;
        case VK_CONTROL: return right ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU: return right ? VK_RMENU : VK_LMENU;
        default: return row.vk;
    }
}

// Generic modifiers are down when either side is.
bool EitherSide(uint32_t vk, bool (*bit)(uint32_t)) {
    switch (vk) {
        case VK_SHIFT: return bit(VK_LSHIFT) || bit(VK_RSHIFT);
        case VK_CONTROL: return bit(VK_LCONTROL) || bit(VK_RCONTROL);
        case VK_MENU: return bit(VK_LMENU) || bit(VK_RMENU);
        default: return bit(vk);
    }
}

bool SyncBit(uint32_t vk) { return Bit(s_syncKeys, vk); }

const IWindow::KeyRow* RowForScan(uint32_t scan) {
    for (uint32_t i = 0; i < IWindow::KEY_ROW_COUNT; ++i)
        if (IWindow::KEY_ROWS[i].scan == scan) return &IWindow::KEY_ROWS[i];
    return nullptr;
}

}  // namespace

const IWindow::KeyRow* IWindow::KeyRowFor(SDL_Scancode sdl) {
    static int16_t s_index[SDL_NUM_SCANCODES];
    static bool s_built;
    if (!s_built) {
        for (int16_t& i : s_index) i = -1;
        for (uint32_t i = 0; i < KEY_ROW_COUNT; ++i) s_index[KEY_ROWS[i].sdl] = (int16_t)i;
        s_built = true;
    }
    if ((uint32_t)sdl >= SDL_NUM_SCANCODES || s_index[sdl] < 0) return nullptr;
    return &KEY_ROWS[s_index[sdl]];
}

void IWindow::TranslateKey(const SDL_KeyboardEvent& key) {
    const KeyRow* row = KeyRowFor(key.keysym.scancode);
    if (!row) return;
    bool down = key.type == SDL_KEYDOWN;
    uint8_t side = SideKey(*row);
    SetAsync(side, down);
    if (down) s_lastRepeat = key.repeat != 0;
    HWindow window = FromSdlId(key.windowID);
    if (!window) window = Focus();
    if (!window) return;

    uint16_t mod = key.keysym.mod;
    uint32_t vk = (row->padVk && (mod & KMOD_NUM)) ? row->padVk : row->vk;
    bool alt = (mod & KMOD_ALT) != 0;
    // Windows makes a key a system key with Alt held (Ctrl with Alt is AltGr and types),
    // and F10 and Alt themselves.
    bool system = (alt && !(mod & KMOD_CTRL)) || vk == VK_F10 || vk == VK_MENU;
    uint32_t lParam = 1 | (uint32_t)(row->scan & 0xFF) << 16;
    if ((row->scan & 0xFF00) == 0xE000) lParam |= KF_EXTENDED;
    if (system && alt) lParam |= KF_ALTDOWN;
    if (!down || key.repeat) lParam |= KF_REPEAT;
    if (!down) lParam |= KF_UP;
    uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    KeyNote note = {side, down, (mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0};
    Post(window, message, vk, (intptr_t)lParam, note);
}

bool IWindow::LastKeyRepeated() { return s_lastRepeat; }

uint32_t IWindow::ModifierButtons() {
    return (EitherSide(VK_SHIFT, AsyncBit) ? MK_SHIFT : 0) | (EitherSide(VK_CONTROL, AsyncBit) ? MK_CONTROL : 0);
}

void IWindow::SetSyncKeyState(const KeyNote& note) {
    uint32_t mask = 1u << (note.vk % 32);
    if (note.down) s_syncKeys[note.vk / 32] |= mask;
    else s_syncKeys[note.vk / 32] &= ~mask;
    s_syncCapsLock = note.capsLock;
    s_syncNumLock = note.numLock;
}

bool WindowGetAsyncKeyState(uint32_t vk) { return vk < WINDOW_VIRTUAL_KEYS && EitherSide(vk, AsyncBit); }

uint32_t WindowGetKeyState(uint32_t vk) {
    if (vk >= WINDOW_VIRTUAL_KEYS) return 0;
    uint32_t state = EitherSide(vk, SyncBit) ? 0x8000 : 0;
    if ((vk == VK_CAPITAL && s_syncCapsLock) || (vk == VK_NUMLOCK && s_syncNumLock)) state |= 1;
    return state;
}

uint32_t WindowMapScanToVirtualKey(uint32_t scan) {
    if (scan == 0x45) return VK_NUMLOCK;
    const IWindow::KeyRow* row = scan && scan < 0x80 ? RowForScan(scan) : nullptr;
    return row ? row->vk : 0;
}

uint32_t WindowMapVirtualKeyToScan(uint32_t vk) {
    if (vk == VK_NUMLOCK) return 0x45;
    if (!vk || vk >= WINDOW_VIRTUAL_KEYS) return 0;
    const IWindow::KeyRow* extended = nullptr;
    for (uint32_t i = 0; i < IWindow::KEY_ROW_COUNT; ++i) {
        const IWindow::KeyRow& row = IWindow::KEY_ROWS[i];
        if (row.vk != vk) continue;
        if (!(row.scan & 0xFF00)) return row.scan;
        if (!extended) extended = &row;
    }
    return extended ? extended->scan & 0xFF : 0;
}

char16_t WindowMapScanToChar(uint32_t scan) {
    if (!scan || scan >= 0x80) return 0;
    if (s_layoutOverride[scan]) return s_layoutOverride[scan];
    const IWindow::KeyRow* row = RowForScan(scan);
    if (!row) return 0;
    SDL_Keycode key = SDL_GetKeyFromScancode(row->sdl);
    // Keys without a character have keycodes in SDL's scancode range.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK) || key > 0xFFFF) return 0;
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    return (char16_t)key;
}

void WindowTestSetLayoutChar(uint32_t scan, char16_t ch) {
    if (scan < 0x80) s_layoutOverride[scan] = ch;
}
