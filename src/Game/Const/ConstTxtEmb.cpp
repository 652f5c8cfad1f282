#include "Base/Rtl/Err.h"
#include "Game/Const/Const.h"

// The texts needed before the string files can be read. Only English exists so far, and
// the rows nobody shows yet are empty.
static const char* const s_textEmb[TEXTEMBS] = {};

const char* ConstTxtEmbGet(uint32_t textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    return s_textEmb[textEmb] ? s_textEmb[textEmb] : "";
}
