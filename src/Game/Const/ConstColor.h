// Colour transforms for character art: the hair and skin colour choices per race (chapter of
// origin), sex and profession, the compact five-byte form and its expansion, guild colours
// packed in a byte, and the team colours. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t COLOR_RACES = 4;
constexpr uint32_t COLOR_HAIR_TRANSFORMS = 243;  // per sex
constexpr uint32_t COLOR_SKIN_TRANSFORMS = 161;  // per sex
constexpr uint32_t COLOR_COUNT_GUILD = 16;
constexpr uint32_t COLOR_COUNT_GUILD_BRIGHTNESS = 16;
constexpr uint32_t COLOR_TEAMS = 8;  // ids 1 to 7; 0 is invalid, ids above 7 count as 7

// Five floats the renderer applies to a texture; c[2] is an angle in radians.
struct ConstColorTransform {
    float c[5];
};
constexpr ConstColorTransform CONST_COLOR_IDENTITY = {{0.0f, 1.0f, 0.0f, 1.0f, 1.0f}};

// A colour transform in five bytes.
struct ConstColorCompact {
    uint8_t b[5];
};

struct ConstColorGuild {
    uint32_t colorId;     // < COLOR_COUNT_GUILD
    uint32_t brightness;  // < COLOR_COUNT_GUILD_BRIGHTNESS
};

// The first compact transform of a race's list for a sex and profession, and its count
// (0 where the race has no such list). "race < arrsize(s_colorInfo)", "profession <
// arrsize(s_colorInfo[0])" and "sex < CHAR_APPEARANCE_SEXES".
const ConstColorCompact* ConstColorHairGetTable(uint32_t race, uint32_t sex, uint32_t profession, uint32_t* count);
const ConstColorCompact* ConstColorSkinGetTable(uint32_t race, uint32_t sex, uint32_t profession, uint32_t* count);
// 1 for the first transform of each list ("index < arrsize(s_flags)").
uint32_t ConstColorHairGetFlags(uint32_t index);
uint32_t ConstColorSkinGetFlags(uint32_t index);

void ConstColorTransformUnpack5(const ConstColorCompact& compact, ConstColorTransform* out);
// The colour of a compact transform as three bytes: blue, green, red.
void ConstColorTransformToRgb(const ConstColorCompact& compact, uint8_t out[3]);
// Three signed bytes: an angle in hundredths of a turn, and two percentages about 1.
void ConstColorPackedAngles(int8_t angle, int8_t a, int8_t b, float out[3]);

uint8_t ConstColorGuildPack(const ConstColorGuild& colorGuild);
ConstColorGuild ConstColorGuildSplit(uint32_t packed);  // "packed < 256"
void ConstColorGuildGet(const ConstColorGuild& colorGuild, ConstColorTransform* result);
void ConstColorGuildUnpack(uint32_t packed, ConstColorTransform* result);

// Team colours: the ARGB colours written to *out (and returned), the name text (ids above 7
// share a name of their own) and the tint. Id 0 fails "colorId".
uint32_t* ConstColorGetTeam(uint32_t* out, uint32_t colorId);
uint32_t* ConstColorGetTeamSecondary(uint32_t* out, uint32_t colorId);
uint32_t ConstColorGetTeamName(uint32_t colorId);
const ConstColorTransform* ConstColorGetTeamTint(uint32_t colorId);

// A guild colour id: c1 to c4, and the range of c0 over the brightness steps.
struct ConstColorGuildInfo {
    float c[4];
    float min;
    float max;
};

// A team colour id's colours.
struct ConstColorTeam {
    uint32_t primary;    // ARGB
    uint32_t secondary;  // ARGB
};
