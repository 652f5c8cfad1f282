/*
 * Pins what the constant tables' accessors answer, above all at the edges of their ranges. Most
 * checks are rows of three tables: predicates for ids that are out of range but allowed, pairs of
 * an answer and its expected value, and the first id each asserting accessor refuses. The other
 * tests walk whole lists and compare them with one another: map grids with file counts, mission
 * groups, text styles and the download manifests. The tests share only constant tables, so they
 * can run in any order. A change to the game's data has to be matched by the numbers here.
 */
#include "Game/Const/Const.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstComposite.h"
#include "Game/Const/ConstFont.h"
#include "Game/Const/ConstGuild.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Const/ConstStore.h"
#include "Game/Composite/Data/CpsData.h"

namespace {

// Accessors that take any id: what an id out of range gives.
struct ClampCase {
    // Printed when the row fails, since the predicate itself yields no more than true or false.
    const char* what;
    // A callable and not a stored result, so the accessor runs inside the test and not while the
    // program's static objects are being built.
    std::function<bool()> holds;
};
// Out of range does not mean the same everywhere. Emblems, cape shapes and cape designs fall back
// to entry 0, team colours to colour 7, and the map, country and region lookups give null. Emblem
// 173 is there as the last id that must not fall back.
const ClampCase CLAMP_CASES[] = {
    {"emblem 174 is emblem 0", [] { return ConstGuildGetEmblemFileId(174) == ConstGuildGetEmblemFileId(0); }},
    {"emblem 0xFFFFFFFF is emblem 0",
     [] { return ConstGuildGetEmblemFileId(0xFFFFFFFF) == ConstGuildGetEmblemFileId(0); }},
    {"emblem 173 is its own", [] { return ConstGuildGetEmblemFileId(173) != ConstGuildGetEmblemFileId(0); }},
    {"cape shape 9 is shape 0", [] { return ConstGuildGetCapeShape(9) == ConstGuildGetCapeShape(0); }},
    {"cape design 32 is design 0", [] { return ConstGuildGetCapeDesign(32) == ConstGuildGetCapeDesign(0); }},
    {"team colour 9 is colour 7",
     [] {
         // Both answers are held against the literal, because comparing them only with each other
         // would pass if both were wrong in the same way.
         uint32_t a = 0, b = 0;
         return *ConstColorGetTeam(&a, 9) == 0xFF606060 && *ConstColorGetTeam(&b, 7) == 0xFF606060;
     }},
    {"team colour 9's tint is colour 7's", [] { return ConstColorGetTeamTint(9) == ConstColorGetTeamTint(7); }},
    {"world 7 has no chunk files", [] { return ConstWorldMapGetChunkFile(7, {0, 0}) == nullptr; }},
    {"world 8 has no parchment files", [] { return ConstWorldMapGetParchmentFile(8, {0, 0}) == nullptr; }},
    {"world 7 has no satellite files", [] { return ConstWorldMapGetSatelliteFile(7, {0, 0}) == nullptr; }},
    {"world 0's chunk {15, 31} is the last of its 512",
     [] { return ConstWorldMapGetChunkFile(0, {15, 31}) == ConstWorldMapGetChunkFile(0, {0, 0}) + 511; }},
    {"country 196 has no code", [] { return ConstCountryGetCode(196) == nullptr; }},
    {"region 61 has no name", [] { return ConstRegionGetName(61) == nullptr; }},
    {"composite index 8 is 0", [] { return ConstCompositeGetComponentsByIndex(8) == 0; }},
};

// The answer is a plain value, so the accessors have all run by the time the list is complete; one
// that asserts ends the test before any row is compared.
struct ValueCase {
    const char* what;
    uint32_t got;
    uint32_t want;
};

// Accessors whose answers are fixed values.
std::vector<ValueCase> ValueCases() {
    // Each variable starts at a value its row does not expect, so an output that is never written
    // fails: the second values start at 1 and must become 0.
    uint32_t price = 1, second = 1;
    ConstGuildGetService(2, &price, &second);
    uint32_t lastPrice = 0, lastSecond = 1;
    // 14 is the last service; BOUND_CASES has 15 as the first one refused.
    ConstGuildGetService(14, &lastPrice, &lastSecond);
    // Many rows come in pairs around an edge. Observe codes 1, 24, 100 and 102 have texts of their
    // own, while their neighbours 0, 25, 99 and 103 give TEXTSTRS. Team name 200 gives the same
    // text as 8. Feature 44 is compared with feature 2's answer, and the row after it pins that
    // answer to a number.
    return {
        {"observe code 0", ConstObserveGetCodeText(0), TEXTSTRS},
        {"observe code 25", ConstObserveGetCodeText(25), TEXTSTRS},
        {"observe code 99", ConstObserveGetCodeText(99), TEXTSTRS},
        {"observe code 103", ConstObserveGetCodeText(103), TEXTSTRS},
        {"observe code 1", ConstObserveGetCodeText(1), 2684},
        {"observe code 24", ConstObserveGetCodeText(24), 59962},
        {"observe code 100", ConstObserveGetCodeText(100), 2697},
        {"observe code 102", ConstObserveGetCodeText(102), 31743},
        {"observe category 9", ConstObserveGetCategoryName(9), 69104},
        {"feature 44", ConstAccountGetFeatureName(44), ConstAccountGetFeatureName(2)},
        {"feature 2", ConstAccountGetFeatureName(2), 2074},
        {"feature 45", ConstAccountGetFeatureName(45), 2075},
        {"feature 36", ConstAccountGetFeatureName(36), 78987},
        {"feature 131", ConstAccountGetFeatureName(131), TEXTSTRS},
        {"page kind of mode 1 kind 3", ConstStoreGetPageKind(1, 3), 1},
        {"page kind of mode 2 kind 3", ConstStoreGetPageKind(2, 3), 5},
        {"page kind of mode 2 kind 4", ConstStoreGetPageKind(2, 4), 4},
        {"page kind of mode 2 kind 9", ConstStoreGetPageKind(2, 9), 2},
        {"emblem count", ConstGuildGetEmblemCount(), 174},
        {"valid emblem count", ConstGuildGetValidEmblemCount(), 172},
        {"cape shape count", ConstGuildGetCapeShapeCount(), 9},
        {"cape design count", ConstGuildGetCapeDesignCount(), 32},
        {"guild service 2's price", price, 100000},
        {"guild service 2's second value", second, 0},
        {"guild service 14's price", lastPrice, 10000},
        {"guild service 14's second value", lastSecond, 0},
        {"team name 1", ConstColorGetTeamName(1), 2173},
        {"team name 7", ConstColorGetTeamName(7), 2179},
        {"team name 8", ConstColorGetTeamName(8), 2180},
        {"team name 200", ConstColorGetTeamName(200), 2180},
        {"chapter 5's title", ConstChapterGetTitle(5), 72577},
        {"chapter 3's value", ConstChapterGetValue(3), 40926},
        {"chapter 0's name", ConstChapterGetName(0), 2154},
        {"manifest version", ConstManifestGetVersion(), 387013},
        {"world 0's chunk size", ConstWorldGet(0)->chunkSize, 512},
        {"world 0's chunk columns", ConstWorldGet(0)->chunkCX, 16},
        {"EULA 6 version", ConstEulaGet(6)->version, 25},
        {"EULA 6 French file", ConstEulaGet(6)->files[2], 381418},
        {"EULA 0 Korean file", ConstEulaGet(0)->files[1], 381417},
        {"EULA 3 Spanish file", ConstEulaGet(3)->files[5], 381420},
        {"energy index 18", *ConstSkillGetEnergyCost(18), 4294967295u},
        {"energy index 11", *ConstSkillGetEnergyCost(11), 15},
        {"composite format of slot 1", ConstCompositeGetImageFormat(1), 19},
        {"composite width of slot 2", ConstCompositeGetImageSize(2)->width, 256},
        {"composite component of class 19", ConstCompositeGetComponentKind(19), 1},
        {"composite index 0", ConstCompositeGetComponentsByIndex(0), 9},
    };
}

// The world-map file counts of worlds 0 to 6, by kind.
const uint32_t CHUNK_FILES[WORLD_MAP_WORLDS] = {512, 32, 192, 32, 192, 32, 128};
// One entry for each world, equal to the columns times the rows of its grid. The array takes its
// size from WORLD_MAP_WORLDS, so a world added without a count here compiles with a zero and fails
// in the grid test.
const uint32_t PARCHMENT_FILES[WORLD_MAP_WORLDS] = {32, 2, 12, 8, 12, 8, 8};
// These counts also locate the last file of each list, at count - 1, so none of them may be zero.
const uint32_t SATELLITE_FILES[WORLD_MAP_WORLDS] = {8, 2, 4, 2, 4, 2, 8};

// Accessors that assert their id: the last id that passes and the first that fails.
struct BoundCase {
    const char* what;
    // Returns nothing because only whether the call comes back matters; the rows drop the answers.
    std::function<void(uint32_t)> get;
    // The first id refused, which is also the number of ids that pass: 3436 skills means ids 0 to
    // 3435. When a table grows by one entry, its bound here goes up by one.
    uint32_t bound;
    // Used as a regular expression, hence the escaped parentheses.
    const char* assertion;
};
// The accessors with two outputs get local variables in their lambdas just to have somewhere to
// write.
const BoundCase BOUND_CASES[] = {
    {"skill", [](uint32_t id) { ConstSkillGet(id); }, 3436, "index < arrsize\\(s_skill\\)"},
    {"mission", [](uint32_t id) { ConstMissionGetClientData(id); }, 880, "index < arrsize\\(s_missionClientData\\)"},
    {"effect", [](uint32_t id) { ConstEffectGet(id); }, 2077, "index < arrsize\\(s_effect\\)"},
    {"attribute", [](uint32_t id) { ConstAttribGetName(id); }, 51, "index < arrsize\\(s_attrib\\)"},
    {"title", [](uint32_t id) { ConstTitleGetClientData(id); }, 48, "index < arrsize\\(s_titleClientData\\)"},
    {"energy", [](uint32_t id) { ConstSkillGetEnergyCost(id); }, 19, "index < arrsize\\(s_energyTable\\)"},
    {"world", [](uint32_t id) { ConstWorldGet(id); }, 9, "index < arrsize\\(s_worldData\\)"},
    {"chapter", [](uint32_t id) { ConstChapterGetName(id); }, 6, "chapter < CHAPTERS"},
    {"formula", [](uint32_t id) { ConstItemGetFormula(id); }, 1498, "formula < ITEM_FORMULAS"},
    {"book", [](uint32_t id) { ConstItemGetBook(id); }, 33, "book < ITEM_BOOKS"},
    {"PvP item", [](uint32_t id) { ConstItemPvpGetItem(id); }, 340, "index < arrsize\\(s_itemPvpItem\\)"},
    {"PvP unlock", [](uint32_t id) { ConstItemPvpGetUnlock(id); }, 390, "index < arrsize\\(s_itemPvpUnlock\\)"},
    {"font", [](uint32_t id) { ConstFontGet(id); }, 200, "index < arrsize\\(s_font\\)"},
    {"text style", [](uint32_t id) { ConstTxtStyleGet(id); }, 15, "index < arrsize\\(s_textStyle\\)"},
    {"store entry", [](uint32_t id) { ConstStoreGet(id); }, 100, "index < arrsize\\(s_store\\)"},
    {"EULA", [](uint32_t id) { ConstEulaGet(id); }, 7, "index < arrsize\\(s_eula\\)"},
    {"account feature", [](uint32_t id) { ConstAccountGetFeatureName(id); }, 132, "accountFeature < ACCOUNT_FEATURES"},
    {"guild service", [](uint32_t id) { uint32_t a, b; ConstGuildGetService(id, &a, &b); }, 15, "service < GUILD_SERVICES"},
    {"ticket", [](uint32_t id) { ConstTournamentGetTicketName(id); }, 32, "ticketType < arrsize\\(s_ticketName\\)"},
    {"text files", [](uint32_t id) { ConstTextGetFileIds(id); }, 18, "index < arrsize\\(s_fileId\\)"},
    {"presentation pair", [](uint32_t id) { uint32_t a, b; ConstPresentationGetPair(id, &a, &b); }, 10,
     "index < arrsize\\(s_presentationPair\\)"},
};

}  // namespace

TEST(ConstAccessor, ClampingAndNullAccessorsTakeAnyId) {
    // EXPECT and not ASSERT, so one failing row does not hide those after it.
    for (const ClampCase& c : CLAMP_CASES) EXPECT_TRUE(c.holds()) << c.what;
}

TEST(ConstAccessor, FixedAnswers) {
    // The row's text is the only clue to which accessor failed, as the numbers alone don't tell.
    for (const ValueCase& c : ValueCases()) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ConstAccessor, WorldMapListsCoverEachWorldsGrid) {
    // Stops at world 6 although the world table itself goes on to 8: the clamp cases show the
    // lookups for worlds 7 and 8 giving null, and there would be no list to measure.
    for (uint32_t world = 0; world < WORLD_MAP_WORLDS; ++world) {
        SCOPED_TRACE(world);
        const ConstWorldData* w = ConstWorldGet(world);
        // World 0 has 16 columns and 32 rows, which makes the 512 files of its list.
        EXPECT_EQ(w->chunkCX * w->chunkCY, CHUNK_FILES[world]);
        EXPECT_EQ(w->parchmentCX * w->parchmentCY, PARCHMENT_FILES[world]);
        EXPECT_EQ(w->satelliteCX * w->satelliteCY, SATELLITE_FILES[world]);
        // The last cell of each grid is the last entry of its list.
        EXPECT_EQ(ConstWorldMapGetChunkFile(world, {w->chunkCX - 1, w->chunkCY - 1}),
                  ConstWorldMapGetChunkFile(world, {0, 0}) + CHUNK_FILES[world] - 1);
        // The accessor returns a pointer into the world's list, so the distance between two cells
        // can be checked. World 0's satellite grid has 8 cells, which puts its last one 7 entries
        // after the first.
        EXPECT_EQ(ConstWorldMapGetSatelliteFile(world, {w->satelliteCX - 1, w->satelliteCY - 1}),
                  ConstWorldMapGetSatelliteFile(world, {0, 0}) + SATELLITE_FILES[world] - 1);
    }
    // The missions of the world groups.
    const uint32_t worldMissions[MISSION_WORLD_GROUPS] = {362, 20, 168, 183, 123, 24};
    // The expected counts add up to 880, the same number at which BOUND_CASES expects the mission
    // table to end.
    for (uint32_t group = 0; group < MISSION_WORLD_GROUPS; ++group) {
        uint32_t count = 0;
        const uint32_t* missions = ConstMissionGetWorldMissions(group, &count);
        EXPECT_EQ(count, worldMissions[group]) << group;
        // Keeps each listed id below the mission count; a mission listed twice would go unnoticed
        // here.
        for (uint32_t i = 0; i < count; ++i) EXPECT_LT(missions[i], MISSIONS);
    }
}

TEST(ConstAccessor, TextStylesAreTheSystemsOwn) {
    struct Style {
        uint32_t font, flags, red, green, blue;
        const char16_t* name;
    };
    // The row number is the style's id, so the order of the rows matters as much as their content.
    const Style styles[CONST_TEXT_STYLES] = {
        {0, 0, 240, 240, 240, u"Body"},      {1, 0, 255, 255, 255, u"Emphasis"}, {0, 0, 180, 180, 180, u"Deemphasis"},
        {0, 66, 255, 234, 184, u""},         {0, 66, 160, 160, 160, u""},        {0, 66, 255, 245, 223, u""},
        {2, 64, 255, 241, 215, u""},         {3, 64, 255, 245, 223, u"Header1"}, {4, 64, 255, 234, 184, u"Header2"},
        {6, 16, 235, 215, 160, u"BannerSub"}, {7, 16, 255, 235, 180, u""},        {5, 64, 240, 240, 240, u""},
        {0, 0, 15, 15, 15, u""},             {3, 0, 0, 10, 32, u""},             {4, 0, 0, 21, 71, u""},
    };
    for (uint32_t s = 0; s < CONST_TEXT_STYLES; ++s) {
        SCOPED_TRACE(s);
        const ConstTextStyle* got = ConstTxtStyleGet(s);
        // The table stores each style's id as well, and it has to agree with the index it is
        // fetched by.
        EXPECT_EQ(got->style, s);
        EXPECT_EQ(got->font, styles[s].font);
        EXPECT_EQ(got->flags, styles[s].flags);
        EXPECT_EQ(got->red, styles[s].red);
        EXPECT_EQ(got->green, styles[s].green);
        EXPECT_EQ(got->blue, styles[s].blue);
        // Wrapped in a string so that the characters are compared and not the two pointers, which
        // would differ even for equal names.
        EXPECT_EQ(std::u16string(got->name), styles[s].name);
    }
    // Only the outer ends of the list are pinned. It starts at 0x21, the exclamation mark, so the
    // space before it is not covered.
    const ConstFontRange* ranges = ConstFontGetCharRanges();
    EXPECT_EQ(ranges[0].first, 0x21);
    EXPECT_EQ(ranges[0].end, 0x7F);
    EXPECT_EQ(ranges[CONST_FONT_RANGES - 1].first, 0xFF01);
    EXPECT_EQ(ranges[CONST_FONT_RANGES - 1].end, 0xFFE7);
}

// The game start opens the composite data file itself and ends the program when it is
// missing, so a first run's update fetches it with the start-up list; the lists keep their
// lengths and share no id.
TEST(ConstAccessor, TheStartUpManifestHoldsWhatTheGameStartOpens) {
    // Indexed by manifest but sized by its own values, so a new manifest needs its length added
    // here too, or the loop would read past the end.
    const uint32_t COUNTS[] = {4940, 5640, 109};
    // Kept across all manifests, so it catches an id repeated within one list as well as one
    // shared by two.
    std::set<uint32_t> seen;
    std::vector<std::set<uint32_t>> lists;
    for (uint32_t manifest = 0; manifest < CONST_MANIFESTS; ++manifest) {
        uint32_t count = 0;
        const uint32_t* ids = ConstManifestGet(manifest, &count);
        EXPECT_EQ(count, COUNTS[manifest]);
        // Copied into a set because the checks after the loop look ids up in list 0.
        lists.emplace_back(ids, ids + count);
        // insert gives false in second when the id is already there, whichever list brought it.
        for (uint32_t i = 0; i < count; ++i) EXPECT_TRUE(seen.insert(ids[i]).second) << "twice: " << ids[i];
    }
    EXPECT_TRUE(lists[0].count(CPS_DATA_FILE_ID));
    // What the start opens before it can wait for a download: the model effects, the sound
    // categories and reverb presets, the interface's form file, gamepad settings and markup
    // image, the pre-game's opening sound.
    for (uint32_t id : {206255u, 175192u, 175191u, 96337u, 382125u, 192402u, 96693u})
        EXPECT_TRUE(lists[0].count(id)) << id;
}

TEST(ConstAccessorDeathTest, IdsPastATableAreFatal) {
    for (const BoundCase& c : BOUND_CASES) {
        SCOPED_TRACE(c.what);
        // Runs in the test's own process and has to return; if the last valid id asserted, the
        // whole test program would end here.
        c.get(c.bound - 1);
        // The call dies in a child process, and its error output is searched for the text. The
        // newline at the end stops a longer assertion that merely begins the same way from
        // matching.
        EXPECT_DEATH(c.get(c.bound), std::string("Assertion: ") + c.assertion + "\n");
    }
}

// Cases that don't fit the table of bounds: zero ids, a null output pointer and accessors with
// several arguments.
TEST(ConstAccessorDeathTest, OtherAssertions) {
    // Needed only as an address to pass; the calls that take it are expected to die.
    uint32_t second;
    EXPECT_DEATH(ConstItemGetStarter(0, 1, 0, &second), "Assertion: chapter\n");
    // The null pointer is what is refused here: the count has nowhere to go.
    EXPECT_DEATH(ConstCompositeGetComponents(1, 0, 0, 0, nullptr), "Assertion: count\n");
    EXPECT_DEATH(ConstColorHairGetTable(0, 2, 1, &second), "Assertion: sex < CHAR_APPEARANCE_SEXES\n");
    // Worlds 7 and 8 give null, but 9 is past the world table and is fatal.
    EXPECT_DEATH(ConstWorldMapGetChunkFile(9, {0, 0}), "Assertion: world < WORLDS\n");
    // Each axis is checked by itself. Column 16 of row 0 would still be a valid position in a flat
    // list of 512, so a check on the flat index alone would let it through.
    EXPECT_DEATH(ConstWorldMapGetChunkFile(0, {16, 0}), "Assertion: chunk.x < worldData.chunkCX\n");
    EXPECT_DEATH(ConstWorldMapGetChunkFile(0, {0, 32}), "Assertion: chunk.y < worldData.chunkCY\n");
    EXPECT_DEATH(ConstWorldMapGetParchmentFile(1, {2, 0}), "Assertion: chunk.x < worldData.parchmentCX\n");
    // Team names count from 1: 0 is fatal, while a number that is too high falls back to the last
    // name.
    EXPECT_DEATH(ConstColorGetTeamName(0), "Assertion: colorId\n");
}
