// Key names and the default key bindings.
#include "Game/Const/ConstKey.h"

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The text of a printable character: a literal parameter of text 8.
constexpr uint32_t TEXT_KEY_CHAR = 8;

struct KeyGroup {
    uint32_t first;
    uint32_t last;
    uint32_t firstNumber;  // the number of the group's first key
};

// Named keys shown with their number in a group.
constexpr KeyGroup NAMED_GROUPS[] = {{129, 132, 1}, {150, 157, 1}, {198, 201, 9}, {164, 171, 1}, {180, 181, 1}};
// The gamepad's seven groups of eight keys, shown with their position and group.
constexpr KeyGroup GAMEPAD_GROUPS[] = {{229, 236, 1}, {237, 244, 2}, {245, 252, 3}, {262, 269, 4},
                                       {270, 277, 5}, {278, 285, 6}, {286, 293, 7}};
// Keys of the layout shown with their number.
constexpr KeyGroup LAYOUT_GROUPS[] = {{32, 43, 1}, {95, 104, 0}, {107, 111, 1}};

// The numeric pad's keys (91 to 106) are named, never taken from the layout.
constexpr uint32_t KEY_PAD_FIRST = 91;
constexpr uint32_t KEY_PAD_LAST = 106;

const char16_t* ConstKeyNamedText(uint32_t key, uint32_t textId) {
    for (const KeyGroup& g : NAMED_GROUPS)
        if (key >= g.first && key <= g.last)
            return TextCodeFormat(textId, TEXT_PARAM_NUM1, key - g.first + g.firstNumber, TEXT_PARAM_END);
    for (const KeyGroup& g : GAMEPAD_GROUPS)
        if (key >= g.first && key <= g.last)
            return TextCodeFormat(textId, TEXT_PARAM_NUM1, key - g.first + 1, TEXT_PARAM_NUM2, g.firstNumber,
                                  TEXT_PARAM_END);
    return TextCode(textId);
}

}  // namespace

const uint32_t* ConstKeyGetDefaultBindings() { return s_defaultKeys; }

const char16_t* ConstKeyGetName(uint32_t key) {
    if (key < CONST_KEY_LAYOUT_KEYS) {
        if (key < KEY_PAD_FIRST || key > KEY_PAD_LAST) {
            char16_t ch = OsInputKeyToChar(key);
            if (ch > u' ' && ch != 127) {
                const char16_t text[2] = {ch, 0};
                return TextCodeFormat(TEXT_KEY_CHAR, TEXT_PARAM_STR1, text, TEXT_PARAM_END);
            }
        }
        for (const KeyGroup& g : LAYOUT_GROUPS)
            if (key >= g.first && key <= g.last)
                return TextCodeFormat(s_lowKeyName[key], TEXT_PARAM_NUM1, key - g.first + g.firstNumber, TEXT_PARAM_END);
        return TextCode(s_lowKeyName[key]);
    }
    ASSERT(key - CONST_KEY_FIRST < arrsize(s_keyInfo));
    return ConstKeyNamedText(key, s_keyInfo[key - CONST_KEY_FIRST].nameText);
}

const char16_t* ConstKeyGetInfoName(uint32_t key) {
    ASSERT(key >= CONST_KEY_FIRST);
    ASSERT(key < CONST_KEY_TERM);
    return ConstKeyNamedText(key, s_keyInfo[key - CONST_KEY_FIRST].infoText);
}
