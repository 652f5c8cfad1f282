// The party client's texts (FakePartyNeighbours.h), apart from its other neighbours so that a
// test on the real text engine can leave them out.
#include <cstdarg>
#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"

namespace {

std::u16string s_text;

}  // namespace

// Texts read as "text:<id>", with the numbers of a formatted one after it.
const char16_t* TextCode(uint32_t textId) {
    std::string text = "text:" + std::to_string(textId);
    s_text.assign(text.begin(), text.end());
    return s_text.c_str();
}

const char16_t* TextCodeFormat(uint32_t textId, ...) {
    std::string text = "text:" + std::to_string(textId);
    va_list args;
    va_start(args, textId);
    for (uint32_t type = va_arg(args, uint32_t); type != TEXT_PARAM_END; type = va_arg(args, uint32_t)) {
        if (type <= TEXT_PARAM_NUM6) text += " " + std::to_string(va_arg(args, uint32_t));
        else text += " " + CallLogUtf8(va_arg(args, const char16_t*));
    }
    va_end(args);
    s_text.assign(text.begin(), text.end());
    return s_text.c_str();
}

const char16_t* TextCodeToBuffer(Array<char16_t>* buffer, uint32_t textId) {
    std::u16string text = TextCode(textId);
    buffer->Copy(text.c_str(), (uint32_t)text.size() + 1);
    return buffer->Ptr();
}
