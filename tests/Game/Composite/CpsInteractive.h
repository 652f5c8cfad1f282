// Texture creators run on the interactive context: one for the whole binary.
#pragma once

#include "Base/Rtl/Prop.h"

inline void CpsBeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}
