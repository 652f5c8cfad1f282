// The fonts, their character ranges and the text styles.
#include "Game/Const/ConstFont.h"

#include "Game/Const/ConstInternal.h"

using namespace IConst;

const ConstFont* ConstFontGet(uint32_t font) { return CONST_ROW(s_font, font); }
const ConstFontRange* ConstFontGetCharRanges() { return s_fontCharRange; }
const ConstTextStyle* ConstTxtStyleGet(uint32_t style) { return CONST_ROW(s_textStyle, style); }
