/*
 * Pins the arithmetic that turns packed colour values into transforms of five floats: compact
 * five-byte transforms, guild bytes, item colours and dye numbers. Results are compared through
 * ExpectTransform, with a tolerance, or SameTransform, exactly. Team colours and the hair and skin
 * lists are checked against written-out values and the layout of their tables. The death tests pin
 * the assertion texts for arguments that break a precondition.
 */
#include "Game/Const/ConstColor.h"

#include <gtest/gtest.h>

#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstItemColor.h"

namespace {

void ExpectTransform(const ConstColorTransform& got, const ConstColorTransform& want, float tolerance) {
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(got.c[i], want.c[i], tolerance) << "c" << i;
}

bool SameTransform(const ConstColorTransform& a, const ConstColorTransform& b) {
    for (int i = 0; i < 5; ++i)
        if (a.c[i] != b.c[i]) return false;
    return true;
}

// Sets the dyed flag, so packed is read as dye numbers of four bits each, lowest first: 0x0021 is
// dye 1 and dye 2. Without the flag the same number would be read as bit fields.
ConstColorTransform Dyed(uint32_t packed, uint32_t material = 3) {
    ConstColorTransform out;
    ConstItemColorUnpack(packed, ITEM_COLOR_FLAG_DYED, material, &out);
    return out;
}

struct GuildCase {
    uint32_t packed;
    float c0;
};
// c0 spans each colour id's range over the brightness steps: ids 0, 4 and 9.
const GuildCase GUILD_CASES[] = {
    {0x00, -0.4f}, {0x0F, 0.4f}, {0x40, -1.0f}, {0x4F, 0.1f}, {0x90, -0.5f}, {0x9F, 0.0f},
};

}  // namespace

TEST(ConstColor, CompactTransformExpands) {
    ConstColorTransform out;
    ConstColorTransformUnpack5({{128, 64, 0, 64, 128}}, &out);
    ExpectTransform(out, CONST_COLOR_IDENTITY, 0.0f);
    // The first byte counts from 128, (255 - 128) / 255; the second and fourth count 64ths, 128 /
    // 64 = 2 and 32 / 64 = 0.5; the third is an angle in 256ths of a turn, so 128 is pi.
    ConstColorTransformUnpack5({{255, 128, 128, 32, 0}}, &out);
    ExpectTransform(out, {{127.0f / 255, 2.0f, 3.1415927f, 0.5f, 0.0f}}, 1e-6f);
}

TEST(ConstColor, CompactTransformToRgbIsBlueGreenRed) {
    uint8_t bgr[3];
    // At lightness 0.75 and full saturation the channels lie between 0.5 and 1. Half of 255 is
    // 127.5 and must come out as 128, so cutting off the fraction would fail here, as it would for
    // 63.75 and 64 below.
    ConstColorTransformToRgb({{0, 0, 0, 64, 255}}, bgr);  // hue 0 (red), full saturation, lightness 0.75
    EXPECT_EQ(bgr[2], 255);
    EXPECT_EQ(bgr[1], 128);
    EXPECT_EQ(bgr[0], 128);
    ConstColorTransformToRgb({{0, 0, 0, 0, 0}}, bgr);  // no saturation: a grey of lightness 0.25
    EXPECT_EQ(bgr[0], 64);
    EXPECT_EQ(bgr[1], 64);
    EXPECT_EQ(bgr[2], 64);
}

TEST(ConstColor, PackedAngles) {
    float out[3];
    ConstColorPackedAngles(50, 10, -20, out);
    // The factor is a hundredth of a full turn, so 50 is half a turn. The other two inputs are
    // percentages added to 1: 10 gives 1.1 and -20 gives 0.8.
    EXPECT_FLOAT_EQ(out[0], 50 * 0.06283186f);
    EXPECT_FLOAT_EQ(out[1], 1.1f);
    EXPECT_FLOAT_EQ(out[2], 0.8f);
    ConstColorPackedAngles(-25, 0, 0, out);  // -25 + 100: three quarters of a turn
    EXPECT_FLOAT_EQ(out[0], 75 * 0.06283186f);
}

TEST(ConstColor, GuildColours) {
    ConstColorTransform full, dark;
    // The high four bits are the colour id and the low four the brightness: 0x8F is colour 8 at
    // brightness 15, and {8, 0} is the same colour at its darkest.
    ConstColorGuildUnpack(0x8F, &full);
    ConstColorGuildGet({8, 0}, &dark);
    // The wanted c0 is the result's own, which leaves it out of this comparison; the next check
    // and GUILD_CASES cover it.
    ExpectTransform(full, {{full.c[0], 1.0f, 4.16f, 1.0f, 1.0f}}, 1e-6f);  // colour 8's floats
    EXPECT_GT(full.c[0], dark.c[0]);  // full brightness is the top of the range
    for (const GuildCase& c : GUILD_CASES) {
        ConstColorTransform out;
        ConstColorGuildUnpack(c.packed, &out);
        EXPECT_NEAR(out.c[0], c.c0, 1e-6f) << c.packed;
    }
    ConstColorTransform first, last;
    ConstColorGuildUnpack(0x00, &first);
    ConstColorGuildUnpack(0xF7, &last);
    ExpectTransform(first, {{first.c[0], 1.0f, 0.0f, 1.0f, 1.0f}}, 0.0f);
    ExpectTransform(last, {{last.c[0], 1.0f, 0.0f, 0.0f, 1.0f}}, 0.0f);
    EXPECT_EQ(ConstColorGuildPack({8, 15}), 0x8F);
    ConstColorGuild split = ConstColorGuildSplit(0xA3);
    EXPECT_EQ(split.colorId, 10u);
    EXPECT_EQ(split.brightness, 3u);
}

TEST(ConstColorDeathTest, GuildAndTeamAssertions) {
    EXPECT_DEATH(ConstColorGuildSplit(256), "Assertion: packed < 256\n");
    EXPECT_DEATH(ConstColorGuildPack({16, 0}), "Assertion: colorGuild.colorId < COLOR_COUNT_GUILD\n");
    uint32_t argb;
    EXPECT_DEATH(ConstColorGetTeam(&argb, 0), "Assertion: colorId\n");
}

TEST(ConstColor, TeamColours) {
    const uint32_t primary[7] = {0xFF0000FF, 0xFFFF0000, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF00FF00, 0xFF606060};
    const uint32_t secondary[7] = {0xFF99CCFF, 0xFFFF9999, 0xFFFFFF99, 0xFF99FFFF, 0xFFFF99FF, 0xFF99FF99, 0xFFCCCCCC};
    const ConstColorTransform tints[7] = {
        {{0, 1, 3.89f, 0.59f, 1}},    {{0, 1, 0, 1.01f, 1}},     {{0, 1, 1.05f, 1.18f, 1.08f}}, {{0, 1, 3.0f, 0.73f, 1}},
        {{0, 1, 4.68f, 0.66f, 1.09f}}, {{0, 1, 1.89f, 0.73f, 1}}, {{0, 1, 0, 0, 1}},
    };
    for (uint32_t id = 1; id <= 7; ++id) {
        SCOPED_TRACE(id);
        // Cleared for each team, so a colour left over from the one before cannot pass. Ids start
        // at 1, hence id - 1 in the arrays.
        uint32_t argb = 0;
        EXPECT_EQ(ConstColorGetTeam(&argb, id), &argb);
        EXPECT_EQ(argb, primary[id - 1]);
        EXPECT_EQ(*ConstColorGetTeamSecondary(&argb, id), secondary[id - 1]);
        ExpectTransform(*ConstColorGetTeamTint(id), tints[id - 1], 0.005f);
    }
}

TEST(ConstColor, HairAndSkinLists) {
    // Starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t count = 1;
    ConstColorHairGetTable(0, 0, 7, &count);
    EXPECT_EQ(count, 0u);
    const uint32_t hairRace1[9] = {0, 8, 8, 5, 11, 8, 10, 7, 7};
    for (uint32_t p = 1; p <= 8; ++p) {
        const ConstColorCompact* sex0 = ConstColorHairGetTable(1, 0, p, &count);
        EXPECT_EQ(count, hairRace1[p]) << p;
        const ConstColorCompact* sex1 = ConstColorHairGetTable(1, 1, p, &count);
        EXPECT_EQ(sex1 - sex0, (ptrdiff_t)COLOR_HAIR_TRANSFORMS) << p;  // the same list of the other sex
    }
    // Each list's first transform is flagged; the one after it is not.
    const ConstColorCompact* first = ConstColorSkinGetTable(0, 0, 1, &count);
    const ConstColorCompact* list = ConstColorSkinGetTable(2, 0, 9, &count);
    EXPECT_EQ(count, 8u);
    // Flags are indexed from the start of the skin table, so the index is the list's distance from
    // the list of race 0, sex 0, profession 1.
    EXPECT_EQ(ConstColorSkinGetFlags((uint32_t)(list - first)), 1u);
    EXPECT_EQ(ConstColorSkinGetFlags((uint32_t)(list - first) + 1), 0u);
    ConstColorSkinGetTable(3, 1, 1, &count);
    EXPECT_EQ(count, 2u);
}

TEST(ConstColorDeathTest, HairAndSkinBounds) {
    uint32_t count;
    EXPECT_DEATH(ConstColorHairGetTable(4, 0, 1, &count), "Assertion: race < arrsize\\(s_colorInfo\\)\n");
    EXPECT_DEATH(ConstColorSkinGetTable(0, 0, 11, &count), "Assertion: profession < arrsize\\(s_colorInfo\\[0\\]\\)\n");
    EXPECT_DEATH(ConstColorHairGetFlags(COLOR_HAIR_TRANSFORMS), "Assertion: index < arrsize\\(s_flags\\)\n");
}

TEST(ConstItemColor, DefaultPackedColourIsTheIdentity) {
    // 57400 means no change when read as bit fields, and 0 means it when read as dye numbers, so
    // the flag decides which of the two is the default.
    EXPECT_TRUE(ConstItemColorIsDefault(57400, 0));
    EXPECT_FALSE(ConstItemColorIsDefault(0, 0));
    EXPECT_TRUE(ConstItemColorIsDefault(0, ITEM_COLOR_FLAG_DYED));
    EXPECT_FALSE(ConstItemColorIsDefault(57400, ITEM_COLOR_FLAG_DYED));
    ConstColorTransform out;
    ConstItemColorUnpack(57400, 0, 7, &out);
    ExpectTransform(out, CONST_COLOR_IDENTITY, 2e-4f);
    // Each field's range: all bits clear gives the minimums, all set the maximums.
    ConstItemColorUnpack(0, 0, 7, &out);
    ExpectTransform(out, {{-0.25f, 0.5f, 0.0f, 0.0f, 1.0f}}, 1e-6f);
    ConstItemColorUnpack(0xFFFF, 0, 7, &out);
    ExpectTransform(out, {{0.0f, 1.25f, 2 * 3.1415927f, 2.214f, 1.3f}}, 1e-5f);
}

TEST(ConstItemColor, DyesMix) {
    // One dye is its colour on the material; a material past the table counts as 1.
    ConstColorTransform single;
    ConstColorTransformUnpack5(*ConstItemGetColorMaterial(5, 3), &single);
    EXPECT_TRUE(SameTransform(Dyed(5), single));
    ConstColorTransform onOne;
    ConstColorTransformUnpack5(*ConstItemGetColorMaterial(5, 1), &onOne);
    EXPECT_TRUE(SameTransform(Dyed(5, 50), onOne));

    // 0x0021 mixes colours 1 and 2, whatever their order.
    EXPECT_TRUE(SameTransform(Dyed(0x0021), Dyed(0x0012)));
    // Dyes 1 and 2 together must differ from either one doubled; otherwise one of them would have
    // been dropped.
    EXPECT_FALSE(SameTransform(Dyed(0x0021), Dyed(0x0011)));
    EXPECT_FALSE(SameTransform(Dyed(0x0021), Dyed(0x0022)));
    // 0x00E2 counts only colour 2 (14 is no dye): one colour through the mixing steps.
    EXPECT_TRUE(SameTransform(Dyed(0x00E2), Dyed(0x0022)));
    EXPECT_TRUE(SameTransform(Dyed(0x0F02), Dyed(0x0022)));  // zeros between dyes count neither
}

TEST(ConstItemColor, DyesPastTheFourthAreLeftOutAndNoDyeIsUndyed) {
    // Digits count from the low end: 0x54321 holds dyes 1, 2, 3, 4 and 5, and the 5 is dropped. In
    // 0x9E4321 the fifth and sixth digits, 14 and 9, change nothing either.
    EXPECT_TRUE(SameTransform(Dyed(0x54321), Dyed(0x4321)));
    EXPECT_TRUE(SameTransform(Dyed(0x9E4321), Dyed(0x4321)));
    for (uint32_t packed : {0xEu, 0xFu, 0xEEu, 0xF0Eu, 0xE0000000u})
        ExpectTransform(Dyed(packed), CONST_COLOR_IDENTITY, 0.0f);
}

TEST(ConstItemColorDeathTest, UndyedAndMissingOut) {
    ConstColorTransform out;
    // Mixing takes a packed value of 0 as a caller's error, so undyed items have to be turned away
    // before it.
    EXPECT_DEATH(ConstItemColorMix(0, 1, &out), "Assertion: packed != ITEM_COLOR_IDENTITY\n");
    EXPECT_DEATH(ConstItemColorMix(1, 1, nullptr), "Assertion: shift\n");
}
