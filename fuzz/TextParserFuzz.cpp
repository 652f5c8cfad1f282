// The text parser over arbitrary coded strings, as a server may send them: every builder
// and the resolution take them quietly (an invalid one stands for the empty text), never
// a crash, an assertion or a read outside the string. The input is the string's 16-bit
// words, little-endian; a TERM_FINAL is added after them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextParser.h"
#include "TextFuzzFiles.h"

namespace {

// Templates for texts 0 to 7 of every language: placeholders, tags and markup.
const char16_t* const TEMPLATES[] = {
    u"",
    u"%num1% [the] %str1%%% thing[s]",
    u"[an] %str2% [p]item[\"items\"] %num2%[sep]%num3%",
    u"<b>%str3%</b>[un] [f]%NUM4% [le] [pl:\"x\"]",
    u"[ein] [m]%num5% [der] %num6%[e][en] [proper][b]",
    u"%str1%[은는] %str2%[으로로] [f:\"she\"] [speakerf_cb51hpn]",
    u"[il] %str3% [un] [pf]%str1% [_][hi] \\[b\\] %num1",
    u"[el] %str2% [u][nosep]%num1%[sep] [bogus] %% %str9%",
};

std::vector<uint8_t> StringFile() {
    std::vector<uint8_t> file;
    for (uint32_t id = 0; id < 1024; ++id) {
        std::u16string text = id < 8 ? TEMPLATES[id] : u"";
        uint32_t bytes = 6 + 2 * (uint32_t)text.size();
        uint8_t header[6] = {(uint8_t)bytes, (uint8_t)(bytes >> 8), 0, 0, 16, 0};
        file.insert(file.end(), header, header + 6);
        for (char16_t ch : text) {
            file.push_back((uint8_t)ch);
            file.push_back((uint8_t)(ch >> 8));
        }
    }
    return file;
}

std::vector<std::u16string> s_results;
void Keep(void*, const char16_t* text) { s_results.push_back(text); }

const char16_t* Name(uint32_t value) {
    if (value % 3 == 0) return nullptr;
    return TextCodeFormat(value % 8, TEXT_PARAM_STR1, u"Nm", TEXT_PARAM_END);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::u16string words(size / 2, u'\0');
    for (size_t i = 0; i < size / 2; ++i) words[i] = (char16_t)(data[2 * i] | data[2 * i + 1] << 8);
    words += u'\0';
    const char16_t* coded = words.c_str();  // ends at its first 0 word

    if (TextFuzz::s_files.empty()) {
        std::vector<uint8_t> file = StringFile();
        for (uint32_t language = 0; language < LANGUAGES; ++language)
            TextFuzz::s_files[TextFuzz::Context::FileId(language)] = file;
    }
    TextFuzz::Context context;
    TextSetLanguage(size ? data[0] % 11 : 0);
    CParser::Validate(words.data(), words.data() + words.size(), false);
    bool valid = TextValidateCoded(coded);

    s_results.clear();
    TextDecode(coded, Keep, nullptr);
    // Every file is ready: each further read brings one more level of nested texts in.
    for (uint32_t i = 0; i < 40 && s_results.empty(); ++i) TextUpdate(0);
    if (s_results.size() != 1) __builtin_trap();
    if (!valid && !s_results[0].empty()) __builtin_trap();
    TextDecode(TextConcatCoded(TextCode(1), coded), Keep, nullptr);
    TextDecode(TextCodeFormat(2, TEXT_PARAM_CODED1, coded, TEXT_PARAM_STR2, coded, TEXT_PARAM_END), Keep, nullptr);
    TextDecode(TextCodeFormatCoded(coded, TEXT_PARAM_NUM1, 7u, TEXT_PARAM_END), Keep, nullptr);
    TextDecode(TextFilterParams({coded, TEXT_PARAM_FILTER1, TEXT_PARAM_FILTER3, Name}), Keep, nullptr);
    Array<char16_t> buffer;
    buffer.Copy(words.data(), (uint32_t)words.size());
    TextAppendCoded(&buffer, coded);
    TextReleaseScratch();
    return 0;
}
