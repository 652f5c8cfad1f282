// Hair, skin, guild and team colours and the compact colour transform.
#include "Game/Const/ConstColor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Services/Color.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// Finds compact five-byte colours in constant tables and expands them to the five floats of a
// transform or to three colour bytes. Hair and skin share one lookup, which gives a list's start
// and length within a pool. A guild colour travels as one byte, split into id and brightness
// before its first float is interpolated between the row's limits. Team lookups clamp high ids
// instead of failing. No state is kept between calls.
constexpr float PACKED_ANGLE_STEP = 0.06283186f;  // a hundredth of a turn
constexpr uint32_t GUILD_BRIGHTNESS_STEPS = COLOR_COUNT_GUILD_BRIGHTNESS - 1;
constexpr uint32_t TEAM_LAST = COLOR_TEAMS - 1;  // ids above count as this one

// A race's list of one kind: the assertions name the table of each kind's own source.
const ConstColorCompact* ConstColorListGet(const uint32_t (&info)[COLOR_RACES][CHAR_PROFESSIONS][2],
                                           const ConstColorCompact* pool, uint32_t perSex, uint32_t race,
                                           uint32_t sex, uint32_t profession, uint32_t* count) {
    ASSERT_TEXT(race < arrsize(info), "race < arrsize(s_colorInfo)");
    ASSERT_TEXT(profession < arrsize(info[0]), "profession < arrsize(s_colorInfo[0])");
    ASSERT(sex < CHAR_APPEARANCE_SEXES);
    *count = info[race][profession][1];
    // The pool holds one block of perSex entries for each sex, and the info offset counts within
    // that block: for skin, sex 1 with offset 10 starts at 161 + 10 = 171.
    return pool + sex * perSex + info[race][profession][0];
}

// Rounding comes before the clamp, so values beyond a byte saturate instead of wrapping: -3 gives
// 0, 300 gives 255. The long literals match lround's result, as std::clamp needs one type.
uint8_t ConstColorByte(float value) { return (uint8_t)std::clamp(std::lround(value), 0L, 255L); }

uint32_t ConstColorTeamRow(uint32_t colorId) {
    ASSERT(colorId);
    return std::min(colorId, TEAM_LAST);
}

}  // namespace

const ConstColorCompact* ConstColorHairGetTable(uint32_t race, uint32_t sex, uint32_t profession, uint32_t* count) {
    return ConstColorListGet(s_hairInfo, s_hairColor, COLOR_HAIR_TRANSFORMS, race, sex, profession, count);
}

const ConstColorCompact* ConstColorSkinGetTable(uint32_t race, uint32_t sex, uint32_t profession, uint32_t* count) {
    return ConstColorListGet(s_skinInfo, s_skinColor, COLOR_SKIN_TRANSFORMS, race, sex, profession, count);
}

uint32_t ConstColorHairGetFlags(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_hairFlags), "index < arrsize(s_flags)");
    return s_hairFlags[index];
}

uint32_t ConstColorSkinGetFlags(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_skinFlags), "index < arrsize(s_flags)");
    return s_skinFlags[index];
}

// Bytes 128, 64, 0, 64, 128 expand to exactly CONST_COLOR_IDENTITY. The angle divides by 256, so
// byte 255 stays just short of a full turn.
void ConstColorTransformUnpack5(const ConstColorCompact& compact, ConstColorTransform* out) {
    out->c[0] = (compact.b[0] - 128) / 255.0f;
    out->c[1] = 4.0f * compact.b[1] / 256.0f;
    out->c[2] = 2.0f * compact.b[2] * std::numbers::pi_v<float> / 256.0f;
    out->c[3] = 4.0f * compact.b[3] / 256.0f;
    out->c[4] = 2.0f * compact.b[4] / 256.0f;
}

void ConstColorTransformToRgb(const ConstColorCompact& compact, uint8_t out[3]) {
    // Lightness is squeezed into 0.25 to 0.75, and saturation is full from byte 64 up. Bytes 0 and
    // 1 play no part here.
    float lightness = compact.b[4] / 510.0f + 0.25f;
    float saturation = std::min(compact.b[3] / 64.0f, 1.0f);
    float hue = compact.b[2] / 255.0f;
    float r, g, b;
    ColorHslToRgb(hue, saturation, lightness, &r, &g, &b);
    out[0] = ConstColorByte(b * 255.0f);
    out[1] = ConstColorByte(g * 255.0f);
    out[2] = ConstColorByte(r * 255.0f);
}

void ConstColorPackedAngles(int8_t angle, int8_t a, int8_t b, float out[3]) {
    // A negative angle moves up one whole turn: -25 becomes 75, three quarters of a turn. Below
    // -100 it stays negative but still names the same direction.
    if (angle < 0) angle = (int8_t)(uint8_t)(angle + 100);
    out[0] = angle * PACKED_ANGLE_STEP;
    out[1] = 1.0f + a * 0.01f;
    out[2] = 1.0f + b * 0.01f;
}

uint8_t ConstColorGuildPack(const ConstColorGuild& colorGuild) {
    ASSERT(colorGuild.colorId < COLOR_COUNT_GUILD);
    ASSERT(colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
    return (uint8_t)(colorGuild.colorId * COLOR_COUNT_GUILD_BRIGHTNESS + colorGuild.brightness);
}

ConstColorGuild ConstColorGuildSplit(uint32_t packed) {
    // Keeps the quotient below 16, so the id passes the check in ConstColorGuildGet; 58 splits
    // into id 3 and brightness 10.
    ASSERT(packed < 256);
    return {packed / COLOR_COUNT_GUILD_BRIGHTNESS, packed % COLOR_COUNT_GUILD_BRIGHTNESS};
}

void ConstColorGuildGet(const ConstColorGuild& colorGuild, ConstColorTransform* result) {
    ASSERT(colorGuild.colorId < COLOR_COUNT_GUILD);
    ASSERT(colorGuild.brightness < COLOR_COUNT_GUILD_BRIGHTNESS);
    ASSERT(result);
    const ConstColorGuildInfo& info = s_guildColor[colorGuild.colorId];
    // Brightness 0 gives min and 15 gives max. Without the float cast the division would be
    // integral, and every step below 15 would give min.
    result->c[0] = info.min + (float)colorGuild.brightness / GUILD_BRIGHTNESS_STEPS * (info.max - info.min);
    for (uint32_t i = 0; i < 4; ++i) result->c[i + 1] = info.c[i];
}

void ConstColorGuildUnpack(uint32_t packed, ConstColorTransform* result) {
    ConstColorGuildGet(ConstColorGuildSplit(packed), result);
}

uint32_t* ConstColorGetTeam(uint32_t* out, uint32_t colorId) {
    *out = s_teamColor[ConstColorTeamRow(colorId)].primary;
    return out;
}

uint32_t* ConstColorGetTeamSecondary(uint32_t* out, uint32_t colorId) {
    *out = s_teamColor[ConstColorTeamRow(colorId)].secondary;
    return out;
}

uint32_t ConstColorGetTeamName(uint32_t colorId) {
    ASSERT(colorId);
    // Clamps to the name table's own last entry, not to TEAM_LAST, so this cannot go through
    // ConstColorTeamRow and checks for id 0 itself.
    return s_teamName[std::min<uint32_t>(colorId, arrsize(s_teamName) - 1)];
}

const ConstColorTransform* ConstColorGetTeamTint(uint32_t colorId) { return &s_teamTint[ConstColorTeamRow(colorId)]; }
