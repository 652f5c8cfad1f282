// Key names: the display text of every key code (the keys of the keyboard layout, then the
// named keys: mouse buttons, wheel, special and gamepad keys) as coded text. The default
// bindings are in Const.h. Results are scratch texts of the calling context.
#pragma once

#include <cstdint>

constexpr uint32_t CONST_KEY_LAYOUT_KEYS = 117;  // 0 to 116: the keys of the keyboard layout
constexpr uint32_t CONST_KEY_NONE = 116;         // the key of an unbound action
constexpr uint32_t CONST_KEY_FIRST = 128;        // the named keys, up to CONST_KEY_TERM
constexpr uint32_t CONST_KEY_TERM = 298;
constexpr uint32_t CONST_KEY_NAMED = CONST_KEY_TERM - CONST_KEY_FIRST;

// The display text of a key: a key of the layout that types a printable character is that
// character (text 8); numbered keys carry their number. Keys 117 to 127 and from
// CONST_KEY_TERM on fail "key - CONST_KEY_FIRST < arrsize(s_keyInfo)".
const char16_t* ConstKeyGetName(uint32_t key);
// The second text of a named key ("key >= CONST_KEY_FIRST", "key < CONST_KEY_TERM").
const char16_t* ConstKeyGetInfoName(uint32_t key);

// A named key's two texts.
struct ConstKeyInfo {
    uint32_t nameText;
    uint32_t infoText;
};
