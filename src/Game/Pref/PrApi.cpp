#include "Base/Rtl/Err.h"
#include "Game/Pref/Pref.h"

// Every setting reads its zero value until the preference tables are in place.

static bool s_initialized;

void PrInitialize() { s_initialized = true; }

void PrFlushPending() {}

uint32_t PrGetFlag(uint32_t pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_FLAGS);
    return 0;
}

uint32_t PrGetEnum(uint32_t pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_ENUMS);
    return 0;
}

const char16_t* PrGetString(uint32_t pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_STRINGS);
    return u"";
}

uint32_t PrGetValue(uint32_t pref) {
    ASSERT(s_initialized);
    ASSERT(pref < PREF_VALUES);
    return 0;
}
