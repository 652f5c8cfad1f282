/*
 * Encodes a parsed cinematic script by table lookup: the key of a source line selects a Statement,
 * whose flag and field widths tell one loop which values to take from the line and how wide to
 * write them. The output opens with the key flag byte, which has to be settled before the first
 * statement, and that decision then holds for the rest of the script. Numbers pass through Field
 * and texts through Utf16, so input that doesn't fit stops the build instead of being cut to size.
 * Truncation is remembered while reading and applied to the finished bytes.
 */
#include "CntCinematic.h"

#include <map>
#include <string>

#include "CntBytes.h"

namespace {

enum Width { U8, U16, U32, TEXT };

struct Statement {
    uint32_t code;
    bool header;  // key (when the script has keys), track and time
    // The order here is both the order of values on the source line and the order of bytes
    // written, so reordering an entry changes both at once.
    std::vector<Width> fields;
};

// By name: the statement code and the fields after the header, in stream order.
const std::map<std::string, Statement>& Statements() {
    // Built on the first call and shared afterwards. Callers compare iterators from separate
    // calls, which works because each call returns this same map.
    static const std::map<std::string, Statement> table = {
        {"Marker", {1, true, {U32}}},
        {"PositionDefine", {8, false, {U8, U32, U32, U32}}},
        {"PositionDefineOnGround", {9, false, {U8, U32, U32}}},
        {"FadeIn", {10, true, {U16}}},
        {"FadeOut", {11, true, {U16}}},
        {"FadeOutColour", {12, true, {U16, U8}}},
        {"SoundCategoryVolume", {13, true, {U8, U8, U16}}},
        {"Sound", {14, true, {U32, U8}}},
        {"SoundAtCharacter", {15, true, {U32, U32, U8}}},
        {"SoundAlt", {16, true, {U32, U8}}},
        {"SoundAtPosition", {17, true, {U32, U32, U8}}},
        {"Voice", {18, true, {U32, U8}}},
        {"VoiceAtCharacter", {19, true, {U32, U32, U8}}},
        {"EnvironmentFade", {20, true, {U16, U16, U16}}},
        {"CameraEffect", {21, true, {U8, U32}}},
        {"CameraEffectEx", {22, true, {U8, U8, U32}}},
        {"CameraAngle", {23, true, {U16, U16, U8, U8}}},
        {"CameraAngleStart", {24, true, {U8}}},
        {"CameraFov", {25, true, {U8, U8}}},
        {"CameraFovStart", {26, true, {U8}}},
        {"CameraHeightFromCharacter", {27, true, {U32}}},
        {"CameraHeightReset", {28, true, {}}},
        {"LookAtCharacterFollow", {29, true, {U8, U8}}},
        {"LookAtPosition", {30, true, {U8, U8}}},
        {"LookAtPositionRelative", {31, true, {U8, U8, U8}}},
        {"LookAtStart", {32, true, {U8}}},
        {"LookAtCharacterTrack", {33, true, {U8}}},
        {"Caption", {34, true, {TEXT, U8}}},
        {"CharacterAlpha", {37, true, {U32, U8, U16}}},
        {"CharacterSay", {40, true, {U32, TEXT}}},
        {"CharacterSayFollowUp", {41, true, {U32, TEXT, TEXT}}},
        {"CharacterSheatheWeapons", {44, true, {U32, U8}}},
        {"CharacterAnimate", {50, true, {U32, U32}}},
        {"CharacterAnimateLoopBegin", {51, true, {U32, U32}}},
        {"CharacterAnimateOffset", {52, true, {U32, U32, U32}}},
        {"CharacterAnimateLoopBeginOffset", {53, true, {U32, U32, U32}}},
        {"CharacterAnimateStop", {54, true, {U32}}},
        {"CharacterSequence", {55, true, {U32, U32}}},
        {"CharacterSequenceStop", {56, true, {U32, U32}}},
        {"CharacterSequenceWeight", {57, true, {U32, U32, U8}}},
        {"CharacterSequenceAlt", {58, true, {U32, U32}}},
        {"TitleCard", {76, true, {TEXT, TEXT, U16}}},
        {"PostFadeIn", {82, true, {U16}}},
        {"PostLevel", {83, true, {U8}}},
        {"PostAmounts", {84, true, {U8, U8}}},
        {"PostFadeOut", {85, true, {U16}}},
        {"PostTint", {86, true, {U8, U8, U8}}},
        {"TerrainSwitch", {89, true, {U8}}},
        {"Repeat", {90, true, {U8}}},
    };
    return table;
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (unsigned char c : text) {
        // The loop goes byte by byte, so a multi-byte UTF-8 character would come out as several
        // wrong characters if it were let through. The unsigned loop variable makes such bytes
        // compare as 0x80 or more.
        if (c >= 0x80) throw CntSourceError("cinematic texts are ASCII: " + text);
        out += (char16_t)c;
    }
    return out;
}

// A number in a field of that width: negative values are written in two's complement.
uint32_t Field(const CntNode& line, size_t i, Width width) {
    const double v = line.Num(i);
    // The range joins the signed and unsigned readings of a width: a U8 field takes -128 to 255,
    // so -1 and 255 both end up as the byte 0xFF.
    const double lo = width == U8 ? -128 : width == U16 ? -32768 : -2147483648.0;
    const double hi = width == U8 ? 255 : width == U16 ? 65535 : 4294967295.0;
    // The range tests come first so that the cast handles a number int64_t can hold; the cast then
    // exposes fractions, as 1.5 becomes 1 and differs.
    if (v < lo || v > hi || v != (double)(int64_t)v) line.Fail("value " + std::to_string(i) + " does not fit its field");
    // A negative double can't be converted straight to an unsigned type, hence the step through
    // int64_t. The result isn't masked to the width: -1 gives 0xFFFFFFFF even for U8.
    return (uint32_t)(int64_t)v;
}

}  // namespace

std::vector<uint8_t> CntCinematicFromSource(const CntNode& root) {
    CntBytes out;
    bool keys = false;
    size_t truncate = 0;
    bool first = true;
    for (const CntNode& line : root.children) {
        if (line.key == "keys") {
            // Any earlier line, even truncate, has already caused the flag byte to be written, so
            // a later keys line can't change it.
            if (!first) line.Fail("must come first");
            keys = line.U32(0) != 0;
            out.U8(keys ? 1 : 0);
            first = false;
            continue;
        }
        if (first) {
            out.U8(0);
            first = false;
        }
        if (line.key == "truncate") {
            // Kept until the end because the total size isn't known yet; a later truncate line
            // replaces an earlier one.
            truncate = line.U32(0);
            continue;
        }
        auto found = Statements().find(line.key);
        if (found == Statements().end()) line.Fail("names no cinematic statement");
        const Statement& s = found->second;
        // Counts the values taken so far, header included, and serves the final count check. With
        // keys 1, "FadeIn 2 0 1500 500" takes four values and writes 1 + 1 + 1 + 4 + 2 = 9 bytes.
        size_t i = 0;
        out.U8(s.code);
        if (s.header) {
            if (keys) out.U8(Field(line, i++, U8));
            out.U8(Field(line, i++, U8));
            out.U32(Field(line, i++, U32));
        }
        for (Width width : s.fields) {
            if (width == TEXT) out.Str16(Utf16(line.Str(i++)));
            else if (width == U8) out.U8(Field(line, i++, U8));
            else if (width == U16) out.U16(Field(line, i++, U16));
            else out.U32(Field(line, i++, U32));
        }
        // Surplus values would otherwise be dropped silently, for example a key value given in a
        // script without keys.
        if (i != line.Count()) line.Fail("has " + std::to_string(line.Count()) + " values, the statement takes " +
                                         std::to_string(i));
    }
    // A source with no lines still yields the flag byte, so the size below is at least 1.
    if (first) out.U8(0);
    std::vector<uint8_t> bytes = out.Data();
    // Also keeps the subtraction below from wrapping. At least one byte survives, but the cut may
    // fall inside a statement.
    if (truncate >= bytes.size()) root.Fail("truncates the whole script");
    bytes.resize(bytes.size() - truncate);
    return bytes;
}
