/*
 * Turns source text into a string file in two steps. TvStrParse reads the source line by line into
 * a TvStrSource, and TvStrWrite then lays out one record per index through TvStrEncodeEntry, which
 * stores the text raw or bit-packed, enciphers it if a key is set and puts a plain header in
 * front. An index is compared with the entry count only in TvStrWrite, so a count line may stand
 * anywhere in the source. Failures come back as false with a message; the parser adds the line
 * number, the encoder the entry index.
 */
#include "TvStrWriter.h"

#include <algorithm>

#include "Base/Crypt/Crypt.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"

namespace {

// The string file format: a 6-byte header {u16 bytes, u16 base, u8 bits, u8 0} per entry.
constexpr uint32_t HEADER_BYTES = 6;
// The u16 size field counts the header too, so an entry holds at most 65529 bytes of data, which
// is 32764 characters of raw text.
constexpr uint32_t ENTRY_MAX_BYTES = 0xFFFF;
constexpr uint32_t BITS_MAX = 16;
constexpr uint32_t KEY_BYTES = 8;
// Packed values 1 to 31 stand for these characters.
constexpr char16_t FIXED_CHARS[32] = {0,   '0', '1', '2', '3', '4', '5', '6', 's', 't',  'r', 'n', 'u', 'm', '(', ')',
                                      '[', ']', '<', '>', '%', '#', '/', ':', '-', '\'', '"', ' ', ',', '.', '!', '\n'};
// Packed value 0 ends the text and 1 to 31 index the table, so characters outside it are numbered
// from 32 up.
constexpr uint32_t FIXED_VALUES = 32;

// Returns 0 for a character that is not in the table. That is unambiguous because slot 0 is the
// terminator and the search starts at 1.
uint32_t FixedValue(char16_t ch) {
    for (uint32_t v = 1; v < FIXED_VALUES; ++v)
        if (FIXED_CHARS[v] == ch) return v;
    return 0;
}

// Accepts the whole text or nothing: empty text, a sign, a stray character or a bare "0x" fails,
// and *value is then left alone. A leading zero does not mean octal, so "010" is ten.
bool ParseNumber(const std::string& text, uint64_t* value) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    size_t start = hex ? 2 : 0;
    if (start >= text.size()) return false;
    uint64_t v = 0;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        uint64_t radix = hex ? 16 : 10;
        // Tests before multiplying, as v * radix + digit would otherwise wrap around unnoticed
        // past 64 bits.
        if (v > (UINT64_MAX - digit) / radix) return false;
        v = v * radix + digit;
    }
    *value = v;
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// UTF-8 text with the source escapes into 16-bit text.
bool DecodeText(const std::string& utf8, std::u16string* out, std::string* problem) {
    // UTF-8 never decodes to more 16-bit units than it has bytes; the extra unit keeps the buffer
    // non-empty for an empty text.
    std::vector<char16_t> wide(utf8.size() + 1);
    uint32_t units = StrUtf8ToUnicodeN(wide.data(), (uint32_t)wide.size(), utf8.data(), (uint32_t)utf8.size());
    out->clear();
    for (uint32_t i = 0; i < units; ++i) {
        char16_t ch = wide[i];
        if (ch != '\\' || i + 1 == units) {
            out->push_back(ch);
            continue;
        }
        char16_t next = wide[i + 1];
        if (next == 'n') {
            out->push_back('\n');
            ++i;
        } else if (next == '\\') {
            out->push_back('\\');
            ++i;
        } else if (next == 'u') {
            uint32_t value = 0;
            for (uint32_t k = 0; k < 4; ++k) {
                char16_t h = i + 2 + k < units ? wide[i + 2 + k] : 0;
                uint32_t digit = h >= '0' && h <= '9'   ? h - '0'
                                 : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                 : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                        : 16;
                if (digit == 16) {
                    *problem = "\\u needs four hexadecimal digits";
                    return false;
                }
                value = value * 16 + digit;
            }
            if (!value) {
                *problem = "\\u0000 would end the text";
                return false;
            }
            out->push_back((char16_t)value);
            i += 5;
        } else {
            // Only the backslash is copied here; the unit after it goes through the next round as
            // ordinary text, which is how "\[" survives.
            out->push_back(ch);
        }
    }
    return true;
}

void PutLe16(std::vector<uint8_t>* out, uint32_t value) {
    out->resize(out->size() + 2);
    ByteStoreLe16(out->data() + out->size() - 2, (uint16_t)value);
}

// Turns each character into a number of equal width and appends the numbers as a bit stream to
// data, which the caller passes in empty. Example with no bits given: "ab" has low 97 and high 98,
// so base is 97, the largest value 33 and the width 6 bits. The values 32, 33 and the closing 0
// make 18 bits, stored as 60 08 00 in hexadecimal. At 16 bits each value fills two bytes, so the
// length is always even and base 0 is always refused there.
bool Packed(const TvStrEntry& entry, std::vector<uint8_t>* data, uint32_t* baseOut, uint32_t* bitsOut,
            std::string* problem) {
    uint32_t base = entry.base, bits = entry.bits;
    if (!bits) {
        // The smallest base and width that hold every character not in the fixed table.
        uint32_t low = 0xFFFF, high = 0;
        for (char16_t ch : entry.text) {
            if (FixedValue(ch)) continue;
            low = std::min<uint32_t>(low, ch);
            high = std::max<uint32_t>(high, ch);
        }
        // high stays 0 when the fixed table covers the whole text; base is then 0 and the width
        // comes out as 5 bits, enough for 31.
        base = high ? low : 0;
        uint32_t largest = high ? high - low + FIXED_VALUES : FIXED_VALUES - 1;
        bits = 1;
        while ((1u << bits) <= largest) ++bits;
    }
    if (bits > BITS_MAX || base > 0xFFFF) {
        *problem = "the characters need more than 16 bits each";
        return false;
    }
    std::vector<uint32_t> values;
    for (char16_t ch : entry.text) {
        uint32_t v = FixedValue(ch);
        if (!v) {
            if (ch < base) {
                *problem = "a character lies below the base";
                return false;
            }
            v = ch - base + FIXED_VALUES;
        }
        // Matters when the source sets the width: with bits:5 only table characters fit, and with
        // bits:4 only those up to ')'.
        if (v >= (1u << bits)) {
            *problem = "a character does not fit the bits per character";
            return false;
        }
        values.push_back(v);
    }
    // The terminator. No character can produce 0, so a reader can tell the end of the text from
    // the padding bits.
    values.push_back(0);
    uint64_t accumulator = 0;
    uint32_t pending = 0;
    for (uint32_t v : values) {
        // Earlier values take the lower bits. At most 7 bits are left over from the round before,
        // so no more than 23 are ever in use.
        accumulator |= (uint64_t)v << pending;
        pending += bits;
        while (pending >= 8) {
            data->push_back((uint8_t)accumulator);
            accumulator >>= 8;
            pending -= 8;
        }
    }
    if (pending) data->push_back((uint8_t)accumulator);
    // Base 0 with 16 bits and an even length is how raw text is marked.
    if (!base && bits == 16 && !(data->size() & 1)) {
        *problem = "base 0 with 16 bits would read as raw text";
        return false;
    }
    *baseOut = base;
    *bitsOut = bits;
    return true;
}

// Replaces data with its RC4 form. The 64-bit key is laid out as little-endian bytes and goes
// through the key derivation first, so a reader must do both the same way to get the text back.
void Encipher(uint64_t key, std::vector<uint8_t>* data) {
    uint8_t keyBytes[KEY_BYTES];
    ByteStoreLe64(keyBytes, key);
    Array<uint8_t> derived;
    CryptKeyDerive(CRYPT_RC4, KEY_BYTES, keyBytes, &derived);
    HCryptKey cryptKey = CryptKeyCreate(CRYPT_RC4, derived.Count(), derived.Ptr());
    Array<uint8_t> out;
    CryptKeyProcess(cryptKey, (uint32_t)data->size(), data->data(), &out);
    // The key handle belongs to this function and is closed once the output is in its own array.
    HandleClose(HandleOf(cryptKey));
    data->assign(out.Ptr(), out.Ptr() + out.Count());
}

}  // namespace

// Starts from a fresh TvStrSource, so nothing from an earlier parse remains. It stops at the first
// wrong line, and out then still holds the entries read before it. If count is given more than
// once, the last one holds.
bool TvStrParse(const std::string& source, TvStrSource* out, std::string* error) {
    *out = TvStrSource();
    size_t lineStart = 0;
    for (uint32_t lineNumber = 1; lineStart < source.size(); ++lineNumber) {
        size_t lineEnd = source.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = source.size();
        std::string line = source.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Lets files with CR LF line ends work; the CR would otherwise become the last character
        // of the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto fail = [&](const std::string& problem) {
            *error = "line " + std::to_string(lineNumber) + ": " + problem;
            return false;
        };
        std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        // The first '=' divides options from text, so later ones belong to the text. Without any
        // '=' the line can only be a count.
        size_t equals = line.find('=');
        if (words[0] == "count" && equals == std::string::npos) {
            uint64_t count;
            if (words.size() != 2 || !ParseNumber(words[1], &count) || !count || count > 0x100000)
                return fail("count takes a number from 1 to 1048576");
            out->count = (uint32_t)count;
            continue;
        }
        if (equals == std::string::npos) return fail("an entry is INDEX [OPTION...] = TEXT");
        words = Words(line.substr(0, equals));
        TvStrEntry entry;
        uint64_t number;
        if (words.empty() || !ParseNumber(words[0], &number) || number > 0xFFFFFFFF) return fail("bad entry index");
        entry.index = (uint32_t)number;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& option = words[i];
            size_t colon = option.find(':');
            std::string name = option.substr(0, colon);
            // number is reused for each option; the index has already been copied out of it.
            bool hasValue = colon != std::string::npos && ParseNumber(option.substr(colon + 1), &number);
            if (option == "raw") {
                entry.packed = false;
            } else if (option == "packed") {
                entry.packed = true;
            } else if (name == "key" && hasValue) {
                entry.key = number;
            } else if (name == "base" && hasValue && number <= 0xFFFF) {
                entry.base = (uint32_t)number;
            } else if (name == "bits" && hasValue && number >= 1 && number <= BITS_MAX) {
                // The lower limit of 1 keeps 0 free to mean that no width was given.
                entry.bits = (uint32_t)number;
            } else {
                return fail("unknown option '" + option + "'");
            }
        }
        if (entry.base && !entry.bits) return fail("base:N needs bits:N");
        // A width implies packing, even if the entry also says raw.
        if (entry.bits) entry.packed = true;
        size_t textStart = equals + 1;
        // One space after '=' is a separator; further spaces are part of the text.
        if (textStart < line.size() && line[textStart] == ' ') ++textStart;
        std::string problem;
        if (!DecodeText(line.substr(textStart), &entry.text, &problem)) return fail(problem);
        // TvStrWrite keeps one entry per index, so a duplicate let through here would silently
        // replace the earlier text.
        for (const TvStrEntry& other : out->entries)
            if (other.index == entry.index) return fail("entry " + std::to_string(entry.index) + " given twice");
        out->entries.push_back(entry);
    }
    return true;
}

// The order matters: the text is encoded, then enciphered, and the header goes in front
// unenciphered, so size, base and bits can be read without the key. Raw "Hi" becomes 0A 00 00 00
// 10 00 48 00 69 00: ten bytes in all, base 0, 16 bits, then the two characters. On failure out is
// not touched.
bool TvStrEncodeEntry(const TvStrEntry& entry, std::vector<uint8_t>* out, std::string* error) {
    std::vector<uint8_t> data;
    uint32_t base = 0, bits = BITS_MAX;
    std::string problem;
    if (!entry.packed) {
        for (char16_t ch : entry.text) PutLe16(&data, ch);
    } else if (!Packed(entry, &data, &base, &bits, &problem)) {
        *error = "entry " + std::to_string(entry.index) + ": " + problem;
        return false;
    }
    if (entry.key) Encipher(entry.key, &data);
    if (HEADER_BYTES + data.size() > ENTRY_MAX_BYTES) {
        *error = "entry " + std::to_string(entry.index) + ": longer than an entry can be";
        return false;
    }
    out->clear();
    PutLe16(out, HEADER_BYTES + (uint32_t)data.size());
    PutLe16(out, base);
    out->push_back((uint8_t)bits);
    out->push_back(0);
    out->insert(out->end(), data.begin(), data.end());
    return true;
}

// The records follow one another without an index table, so every index below count needs one, or
// later entries would shift. If an entry fails to encode, out holds the records before it.
bool TvStrWrite(const TvStrSource& source, std::vector<uint8_t>* out, std::string* error) {
    // Points into source.entries, which must stay unchanged until the loop below is done.
    std::vector<const TvStrEntry*> byIndex(source.count, nullptr);
    for (const TvStrEntry& entry : source.entries) {
        if (entry.index >= source.count) {
            *error = "entry " + std::to_string(entry.index) + " lies beyond the file's " +
                     std::to_string(source.count) + " entries";
            return false;
        }
        byIndex[entry.index] = &entry;
    }
    out->clear();
    // Stands in for each index the source does not list. It is raw and has no key, so it encodes
    // to a bare 6-byte header.
    TvStrEntry empty;
    for (uint32_t i = 0; i < source.count; ++i) {
        std::vector<uint8_t> bytes;
        if (!TvStrEncodeEntry(byIndex[i] ? *byIndex[i] : empty, &bytes, error)) return false;
        out->insert(out->end(), bytes.begin(), bytes.end());
    }
    return true;
}
