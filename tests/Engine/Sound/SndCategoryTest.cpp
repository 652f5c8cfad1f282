#include "Engine/Sound/SndCategory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

struct IdCase {
    const char16_t* name;
    uint32_t id;
};
constexpr IdCase ID_CASES[] = {
    {u"default", 0xd2fa8d3f},  // wraps past 32 bits: the fixed id of the default category
    {u"music", 0x300a2b5b},    // the fixed id of the music category
    {u"", 0x30000000},
    {u"a", 0x30000000},
    {u"b", 0x30000001},
    {u"ba", 0x30000001},          // a trailing 'a' is digit 0
    {u"ab", 0x30000000 + 23},     // second digit weighs 23
    {u"k", 0x30000009},           // k shares j's digit
    {u"v", 0x3000000f},           // v shares q's digit
    {u"z", 0x30000015},           // z shares x's digit
    {u"x1b", 0x30000015 + 23},    // a non-letter adds no digit and no weight
    {u"abcdefgh", 0x66edcc4b},  // the eighth character is not read
};

TEST(SndCategory, IdsFollowTheBase23Encoding) {
    for (const IdCase& c : ID_CASES) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(SndCategoryIdFromName(c.name), c.id);
    }
}

struct UnitCase {
    float volume;
    int32_t units;
};
constexpr UnitCase UNIT_CASES[] = {
    {1.0f, 0}, {0.8f, -193}, {0.5f, -602}, {0.01f, -4000}, {0.0099f, -10000}, {0.0f, -10000},
};

TEST(SndUnits, VolumeToUnitsTruncatesTowardsZero) {
    for (const UnitCase& c : UNIT_CASES) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(SndVolumeToUnits(c.volume), c.units);
    }
    EXPECT_FLOAT_EQ(SndUnitsToVolume(0), 1.0f);
    EXPECT_FLOAT_EQ(SndUnitsToVolume(-10000), 0.00001f);  // never quite 0
    EXPECT_NEAR(SndUnitsToVolume(-602), 0.5f, 0.001f);
}

TEST(SndUnitsDeathTest, VolumeOutsideZeroToOneIsFatal) {
    EXPECT_DEATH(SndVolumeToUnits(1.5f), "volume <= 1.0f");
    EXPECT_DEATH(SndVolumeToUnits(-0.1f), "volume >= 0.0f");
}

void WriteProfile(const std::string& path, const std::u16string& text) {
    std::u16string all = u"\xFEFF" + text;
    std::ofstream out(path, std::ios::binary);
    for (char16_t c : all) {
        out.put((char)(c & 0xFF));
        out.put((char)(c >> 8));
    }
}

// Categories keep process-wide state (the loaded flag, the solo flag): each test that
// loads a file runs in a child.
TEST(SndCategory, FileSetsFieldsAndUndefinedIdsFallSilent) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        WriteProfile(temp.Path("cat.ini"),
                     u"[ui]\r\nVolume = -200\r\nMaxSounds = 4\r\nMinSounds = 2\r\n"
                     u"[sevench]\r\nSoundType = 2\r\n3DMode = 0x2\r\n"
                     u"[eightchr]\r\nMaxSounds = 30\r\n"
                     u"[badtype]\r\nSoundType = 7\r\n[negtype]\r\nSoundType = -1\r\n");
        CLogCapture log;
        SndLoadCategories(temp.Path16("cat.ini").c_str());
        EXPECT_TRUE(log.Contains("Category name 'eightchr' is longer than seven characters"));
        // A type with no volume slot adds none rather than reaching the volume's assertion.
        EXPECT_TRUE(log.Contains("Category 'badtype' has sound type 7, outside 0 to 4; it adds none"));
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"badtype"))->GetSoundType(), 0);
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"negtype"))->GetSoundType(), 0);

        SndCategory* ui = SndGetCategory(SndCategoryIdFromName(u"ui"));
        EXPECT_EQ(ui->GetVolume(), -200);
        EXPECT_EQ(ui->GetEffects(), -10000);
        EXPECT_EQ(ui->GetLimit(), 4);
        EXPECT_STREQ(ui->GetName(), "ui");
        SndCategory* seven = SndGetCategory(SndCategoryIdFromName(u"sevench"));
        EXPECT_STREQ(seven->GetName(), "sevench");
        EXPECT_EQ(seven->GetSoundType(), 2);
        EXPECT_EQ(seven->Get3dMode(), 2);
        EXPECT_EQ(seven->GetLimit(), 8);

        // The skipped section and an unknown id land in the default category, which this
        // file does not define: with a file loaded such sounds cannot start.
        SndCategory* other = SndGetCategory(SndCategoryIdFromName(u"eightch"));
        EXPECT_EQ(other, SndGetCategory(0x12345678));
        EXPECT_EQ(other->GetId(), SndGetDefaultCategoryId());
        EXPECT_EQ(other->GetLimit(), 0);
        SndDestroyCategories();
    });
}

TEST(SndCategory, MissingFileKeepsBuiltInDefaults) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        CLogCapture log;
        SndLoadCategories(temp.Path16("none.ini").c_str());
        EXPECT_TRUE(log.Contains("Sound: Failed to load category init file"));
        SndCategory* cat = SndGetOrCreateCategory(SndCategoryIdFromName(u"combat"));
        EXPECT_EQ(cat->m_minSounds, 4);
        EXPECT_EQ(cat->GetLimit(), 8);
        EXPECT_EQ(cat->m_maxSounds, 12);
        SndDestroyCategories();
    });
}

TEST(SndCategory, LimitFollowsFreeVoicesIgnoringSingleSteps) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        WriteProfile(temp.Path("cat.ini"), u"[amb]\r\nMinSounds = 4\r\nMaxSounds = 8\r\n");
        SndLoadCategories(temp.Path16("cat.ini").c_str());
        SndCategory* amb = SndGetCategory(SndCategoryIdFromName(u"amb"));
        struct Step {
            float fraction;
            int32_t limit;
        };
        const Step steps[] = {
            {1.0f, 8}, {0.75f, 8},  // 7 is one step away: kept
            {0.6f, 6},              // 6.4 rounds to 6
            {0.625f, 6},            // 6.5 rounds away from zero to 7: one step, kept
            {0.0f, 4},  {1.0f, 8},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.fraction);
            SndUpdateCategoryLimits(s.fraction);
            EXPECT_EQ(amb->GetLimit(), s.limit);
        }
        SndDestroyCategories();
    });
}

TEST(SndCategory, MuteAndSoloSilenceOthers) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        WriteProfile(temp.Path("cat.ini"), u"[quiet]\r\nMute = 1\r\n[loud]\r\n[solo]\r\nSolo = 1\r\n");
        SndLoadCategories(temp.Path16("cat.ini").c_str());
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"quiet"))->GetLimit(), 0);
        SndUpdateCategoryLimits(1.0f);
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"loud"))->GetLimit(), 0);
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"solo"))->GetLimit(), 8);
        EXPECT_EQ(SndGetCategory(SndCategoryIdFromName(u"quiet"))->GetLimit(), 0);
        SndDestroyCategories();
    });
}

TEST(SndCategory, WithoutFileEveryCategoryGetsAVoiceRange) {
    SndCategory* cat = SndGetCategory(SndCategoryIdFromName(u"nofile"));
    EXPECT_EQ(cat->GetId(), SndGetDefaultCategoryId());
    EXPECT_EQ(cat->GetLimit(), 8);
    EXPECT_EQ(SndGetOrCreateCategory(SndGetMusicCategoryId())->GetLimit(), 8);
    SndDestroyCategories();
}

}  // namespace
