/*
 * Joins text pieces in one zero-terminated array and drops whole a piece that would pass the
 * limit.
 */
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Gadget/Cli/GadgetCliText.h"

void GadgetCliTextAppend(Array<char16_t>* text, const char16_t* piece) {
    uint32_t length = StrLen(piece);
    uint32_t start = text->Count() ? text->Count() - 1 : 0;  // over the previous terminator
    if (start + length + 1 > GADGET_TEXT_MAX_UNITS) {
        LogMsgA(LOG_ERROR, "GadgetCli: a text piece of %u units past the limit of %u; dropped", length,
                GADGET_TEXT_MAX_UNITS);
        return;
    }
    text->SetCount(start + length + 1);
    // Copies the terminator too: "cd" after "ab" starts at 2 and leaves 5 units.
    for (uint32_t i = 0; i <= length; ++i) (*text)[start + i] = piece[i];
}
