#include "Game/Lang/Lang.h"

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"

// The fixed list of the languages the game knows, with the text ids of their names; id 17 is
// a language no locale maps to.

namespace {

struct LangEntry {
    uint32_t language;
    uint32_t nameText;
    uint32_t secondNameText;
};

const LangEntry LANG_LIST[LANG_ENUM_COUNT] = {
    {0, 0xa03, 57796}, {1, 0xa04, 57797},  {2, 0xa05, 57798},   {3, 0xa06, 57799},
    {4, 0xa07, 57800}, {5, 0xa08, 57801},  {6, 0xa09, 57802},   {7, 0xa0a, 57803},
    {8, 0xe1c3, 57804}, {9, 0xac93, 57805}, {10, 0xe59d, 58782}, {17, 0xa0c, 57806},
};

const LangEntry* LangFind(uint32_t language) {
    for (const LangEntry& entry : LANG_LIST)
        if (entry.language == language) return &entry;
    return nullptr;
}

// The menu order: the locale's language, then the rest of the list. Built on first use:
// the locale does not change while the program runs, so the order is the same as if built
// at start-up, and no start-up step depends on another's order.
struct LangEnum {
    uint32_t ids[LANG_ENUM_COUNT];

    LangEnum() {
        uint32_t user = OsGetUserLanguage();
        uint32_t first = 0;
        for (uint32_t i = 0; i < LANG_ENUM_COUNT; ++i)
            if (LANG_LIST[i].language == user) first = i;
        uint32_t count = 0;
        ids[count++] = LANG_LIST[first].language;
        for (uint32_t i = 0; i < LANG_ENUM_COUNT; ++i)
            if (i != first) ids[count++] = LANG_LIST[i].language;
    }
};

const LangEnum& LangGetEnumList() {
    static const LangEnum s_langEnumLUT;
    return s_langEnumLUT;
}

}  // namespace

uint32_t LangGetEnumCount() { return LANG_ENUM_COUNT; }

uint32_t LangGetEnum(uint32_t index) {
    ASSERT_TEXT(index < LANG_ENUM_COUNT, "index < arrsize(s_langEnumLUT)");
    return LangGetEnumList().ids[index];
}

uint32_t LangGetNameTextId(uint32_t language) {
    const LangEntry* entry = LangFind(language);
    return entry ? entry->nameText : LANG_NO_TEXT;
}

uint32_t LangGetSecondNameTextId(uint32_t language) {
    const LangEntry* entry = LangFind(language);
    return entry ? entry->secondNameText : LANG_NO_TEXT;
}
