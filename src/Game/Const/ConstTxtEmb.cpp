// The embedded texts in the user's language. The tables hold each language's texts in its
// Windows code page, as the windows that show them were made for; the C library's iconv
// turns a variant into 16-bit text on its first use, and the UTF-8 form follows from that.
#include <iconv.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstInternal.h"
#include "Game/Const/ConstTxtEmbTestHooks.h"

using namespace IConst;

namespace {

struct Variant {
    std::once_flag converted;
    std::u16string unicode[TEXTEMBS];
    std::string utf8[TEXTEMBS];
};

Variant s_variants[CONST_TXTEMB_VARIANTS];
const char* s_codePageOverride[CONST_TXTEMB_VARIANTS];

constexpr uint32_t VARIANT_ENGLISH = 0;

// One text from a code page to 16-bit text; false when iconv refuses a byte (a text cut in
// the middle of a character counts too).
bool ConstTxtEmbConvert(iconv_t cd, const char* text, std::u16string* out) {
    std::string in(text);
    std::vector<char> bytes(2 * in.size() + 2);  // a byte or a pair becomes one 16-bit unit
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = bytes.data();
    size_t dstLeft = bytes.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == (size_t)-1) return false;
    if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == (size_t)-1) return false;
    out->clear();
    for (const char* b = bytes.data(); b + 1 < dst; b += 2) out->push_back((char16_t)((uint8_t)b[0] | (uint8_t)b[1] << 8));
    return true;
}

// Latin-1 widening: what the English texts are when even their code page cannot be opened.
std::u16string ConstTxtEmbWiden(const char* text) {
    std::u16string out;
    for (; *text; ++text) out.push_back((char16_t)(uint8_t)*text);
    return out;
}

const char16_t* ConstTxtEmbVariantText(uint32_t textEmb, uint32_t variant);

void ConstTxtEmbConvertVariant(uint32_t variant) {
    Variant& v = s_variants[variant];
    const char* codePage = s_codePageOverride[variant] ? s_codePageOverride[variant] : s_txtEmbCodePage[variant];
    iconv_t cd = iconv_open("UTF-16LE", codePage);
    if (cd == (iconv_t)-1) LogMsgA(LOG_ERROR, "Embedded texts: no converter from %s (errno %d)", codePage, errno);
    for (uint32_t id = 0; id < TEXTEMBS; ++id) {
        if (cd != (iconv_t)-1 && ConstTxtEmbConvert(cd, s_txtEmb[id].texts[variant], &v.unicode[id])) continue;
        if (variant != VARIANT_ENGLISH) {
            if (cd != (iconv_t)-1) LogMsgA(LOG_ERROR, "Embedded text %u does not convert from %s", id, codePage);
            v.unicode[id] = ConstTxtEmbVariantText(id, VARIANT_ENGLISH);
        } else {
            v.unicode[id] = ConstTxtEmbWiden(s_txtEmb[id].texts[VARIANT_ENGLISH]);
        }
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
    for (uint32_t id = 0; id < TEXTEMBS; ++id) {
        v.utf8[id].resize(StrUtf8Size(v.unicode[id].c_str()));
        StrUnicodeToUtf8(v.utf8[id].data(), v.unicode[id].c_str(), (uint32_t)v.utf8[id].size());
        v.utf8[id].resize(v.utf8[id].size() - 1);  // the terminator is the string's own
    }
}

Variant& ConstTxtEmbVariant(uint32_t variant) {
    std::call_once(s_variants[variant].converted, ConstTxtEmbConvertVariant, variant);
    return s_variants[variant];
}

const char16_t* ConstTxtEmbVariantText(uint32_t textEmb, uint32_t variant) {
    return ConstTxtEmbVariant(variant).unicode[textEmb].c_str();
}

uint32_t ConstTxtEmbCurrentVariant() { return ConstTxtEmbGetVariant(OsGetCodePageClass(), OsGetUserLanguage()); }

}  // namespace

uint32_t ConstTxtEmbGetVariant(uint32_t codePageClass, uint32_t language) {
    switch (codePageClass) {
        case 1: return language >= 2 && language <= 5 ? language : VARIANT_ENGLISH;
        case 2: return language == 1 ? 1 : VARIANT_ENGLISH;
        case 3: return language == 6 ? 6 : VARIANT_ENGLISH;
        case 4: return language == 7 ? 7 : VARIANT_ENGLISH;
        case 5: return language == 8 ? 8 : VARIANT_ENGLISH;
        case 6: return language == 9 ? 9 : VARIANT_ENGLISH;
        case 7: return language == 10 ? 10 : VARIANT_ENGLISH;
        default: return VARIANT_ENGLISH;
    }
}

const char16_t* ConstTxtEmbGetUnicode(uint32_t textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    return ConstTxtEmbVariantText(textEmb, ConstTxtEmbCurrentVariant());
}

const char* ConstTxtEmbGet(uint32_t textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    return ConstTxtEmbVariant(ConstTxtEmbCurrentVariant()).utf8[textEmb].c_str();
}

void ConstTxtEmbTestSetCodePage(uint32_t variant, const char* codePage) {
    ASSERT(variant < CONST_TXTEMB_VARIANTS);
    s_codePageOverride[variant] = codePage;
}
