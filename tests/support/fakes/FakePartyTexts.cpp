// The party client's texts (FakePartyNeighbours.h), apart from its other neighbours so that a
// test on the real text engine can leave them out.
#include <cstdarg>
#include <iterator>
#include <string>
#include <utility>

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"

namespace {

// A few scratch results stay valid at once, as the engine's do until the frame ends: a
// text built from texts built just before reads them intact.
std::u16string s_scratch[8];
uint32_t s_next = 0;

const char16_t* Scratch(std::u16string text) {
    std::u16string& slot = s_scratch[s_next++ % std::size(s_scratch)];
    slot = std::move(text);
    return slot.c_str();
}

// Coded texts joined read "<first> + <second>".
std::u16string Joined(const char16_t* existing, const char16_t* coded) {
    std::u16string text = existing ? existing : u"";
    if (!text.empty()) text += u" + ";
    return text + coded;
}

}  // namespace

// Texts read as "text:<id>", with the numbers of a formatted one after it.
const char16_t* TextCode(uint32_t textId) {
    std::string text = "text:" + std::to_string(textId);
    return Scratch(std::u16string(text.begin(), text.end()));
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
    return Scratch(std::u16string(text.begin(), text.end()));
}

const char16_t* TextCodeToBuffer(Array<char16_t>* buffer, uint32_t textId) {
    std::u16string text = TextCode(textId);
    buffer->Copy(text.c_str(), (uint32_t)text.size() + 1);
    return buffer->Ptr();
}

const char16_t* TextAppendCoded(Array<char16_t>* buffer, const char16_t* codedString) {
    const std::u16string text = Joined(buffer->Count() ? buffer->Ptr() : nullptr, codedString);
    buffer->Copy(text.c_str(), (uint32_t)text.size() + 1);
    return buffer->Ptr();
}

const char16_t* TextAppend(Array<char16_t>* buffer, uint32_t textId) { return TextAppendCoded(buffer, TextCode(textId)); }

const char16_t* TextConcatCoded(const char16_t* existing, const char16_t* codedString) {
    return Scratch(Joined(existing, codedString));
}
