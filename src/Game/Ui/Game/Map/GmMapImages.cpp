/*
 * Decides which images make up a mission's icon on the world map. GmMapLocationImageSet reads the
 * mission's state into a Ctx and hands it to the rule of the mission's world, which appends tokens
 * in stacking order. The rules for worlds 2, 4 and 5 fall back on RuleW0 for port and whole-world
 * icons. The two tables describe the art behind the list numbers the rules use.
 */
#include "Game/Ui/Game/Map/GmMapImages.h"

#include <initializer_list>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

// Found by position: the last value of each s_lists row is an index into this table, so rows can't
// be moved or removed on their own.
const GmMapLocationLayout s_layouts[GM_MAP_LOCATION_LAYOUTS] = {
    {256, 128, 128, 128, {40, 27, 40, 27}, 64, 64}, {128, 64, 64, 64, {8, 2, 8, 2}, 30, 40},
    {128, 128, 32, 32, {2, 0, 2, 0}, 16, 2},        {64, 32, 32, 32, {3, 2, 3, 2}, 15, 20},
    {256, 128, 128, 128, {15, 23, 23, 15}, 64, 64}, {128, 64, 64, 64, {10, 10, 10, 10}, 32, 32},
    {128, 64, 64, 64, {16, 13, 16, 13}, 32, 32},    {256, 128, 128, 128, {30, 30, 30, 30}, 64, 64},
    {256, 128, 128, 128, {28, 22, 28, 22}, 64, 64}, {128, 64, 64, 64, {7, 2, 7, 2}, 32, 32},
    {256, 128, 128, 128, {21, 21, 21, 21}, 64, 64}, {256, 128, 128, 128, {23, 16, 23, 16}, 64, 64},
    {256, 128, 128, 128, {18, 18, 18, 18}, 64, 64}, {256, 128, 128, 128, {17, 17, 17, 17}, 64, 64},
    {128, 64, 64, 64, {8, 8, 8, 8}, 32, 32},        {256, 128, 128, 128, {36, 36, 36, 36}, 64, 64},
    {256, 128, 128, 128, {20, 20, 20, 20}, 64, 64}, {128, 64, 64, 64, {0, 0, 0, 0}, 32, 32},
    {64, 32, 32, 32, {0, 0, 0, 0}, 16, 16},         {128, 64, 64, 64, {16, 9, 16, 9}, 32, 32},
    {128, 64, 64, 64, {12, 12, 12, 12}, 32, 32},    {256, 128, 128, 128, {18, 18, 18, 18}, 64, 64},
    {256, 128, 256, 64, {0, 0, 0, 0}, 128, 56},
};

// The rules name lists by row number, so the order is fixed. One file may have two rows: 265594 is
// row 25 with layout 13 (128-texel cells) and row 27 with layout 14 (64-texel cells), for the two
// icon states.
const GmMapLocationList s_lists[LOCATION_IMAGE_LISTS] = {
    {65278, 0, {17, 7}, 1},   {79517, 0, {17, 7}, 2},   {79518, 0, {21, 4}, 2},   {164508, 0, {17, 7}, 4},
    {164510, 0, {19, 7}, 5},  {164512, 0, {17, 7}, 0},  {337393, 0, {17, 7}, 1},  {175139, 0, {17, 7}, 0},
    {175141, 1, {21, 4}, 0},  {175143, 1, {17, 7}, 0},  {175145, 1, {17, 7}, 0},  {175147, 0, {17, 7}, 1},
    {175149, 0, {17, 7}, 3},  {175151, 0, {17, 7}, 1},  {175153, 0, {19, 7}, 6},  {175155, 0, {19, 7}, 8},
    {175157, 0, {19, 7}, 7},  {175159, 1, {19, 4}, 7},  {175161, 1, {19, 7}, 7},  {175163, 1, {19, 7}, 7},
    {175165, 1, {19, 7}, 7},  {175167, 0, {19, 7}, 8},  {175169, 0, {19, 7}, 9},  {175171, 0, {19, 7}, 7},
    {265592, 1, {21, 4}, 12}, {265594, 1, {19, 7}, 13}, {265596, 0, {19, 4}, 13}, {265594, 1, {19, 7}, 14},
    {265596, 0, {19, 4}, 14}, {229446, 0, {19, 7}, 11}, {229448, 0, {19, 7}, 12}, {229452, 1, {19, 7}, 12},
    {229454, 1, {19, 7}, 12}, {229456, 1, {19, 7}, 12}, {229458, 0, {19, 7}, 12}, {205483, 0, {19, 7}, 15},
    {205485, 0, {19, 7}, 16}, {275558, 0, {19, 7}, 10}, {229462, 0, {19, 7}, 11}, {229464, 0, {19, 7}, 12},
    {229468, 1, {19, 7}, 12}, {229470, 1, {19, 7}, 12}, {229472, 1, {19, 7}, 12}, {205487, 0, {19, 7}, 15},
    {205489, 0, {19, 7}, 16}, {329775, 0, {0, 7}, 17},  {329775, 0, {0, 7}, 18},  {329777, 0, {0, 7}, 19},
    {329776, 0, {0, 7}, 20},  {284001, 0, {19, 7}, 22}, {284003, 0, {19, 7}, 21}, {284005, 1, {21, 4}, 21},
    {284007, 1, {19, 7}, 21}, {284009, 1, {19, 7}, 21}, {284011, 1, {19, 7}, 21}, {284013, 0, {19, 7}, 21},
    {329779, 0, {0, 7}, 19},  {329778, 0, {0, 7}, 20},
};

constexpr uint32_t FLAG_STATE_WORLD = 1;  // F bit 0: the whole-world state
constexpr uint32_t FLAG_PORTS = 2;        // F bit 1: reached through the ports
// The faction value for which OutpostPair adds nothing.
constexpr uint32_t FACTION_NONE = 4;

// What one rule needs to know of the mission.
struct Ctx {
    uint32_t mission;
    // Kept as 0 or 1 because it serves directly as the image index.
    uint32_t h;      // hover
    bool hard;
    uint32_t type;   // map type
    // Filled in by GmMapLocationImageSet only after the successor missions have returned, as is
    // attention.
    uint32_t c;      // completion
    bool attention;
    Array<GmMapImageToken>* out;

    void List(uint32_t list, uint32_t image, uint32_t pulse = 0) {
        out->Add({IMAGE_TOKEN_TYPE_LIST_IMAGE, list, image, pulse});
    }
    void Placeholder() { out->Add({IMAGE_TOKEN_TYPE_PLACEHOLDER, 0, h, 0}); }
    bool BitA() const { return GmApiBits(IGmMap::ReadMissionBitsA(hard)); }
    bool BitB() const { return GmApiBits(IGmMap::ReadMissionBitsB(hard)); }
    // A missing bit array counts as a clear bit, so the mission then shows as not done.
    bool GmApiBits(const BitArray* bits) const { return bits && bits->Test(mission); }
    // Both tokens carry LOCATION_IMAGE_LISTS, one past the last list, because they name no list of
    // their own; their type decides what is drawn.
    void OutpostPair() {
        if (GmMapGetMissionFaction(mission) == FACTION_NONE) return;
        out->Add({IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND, LOCATION_IMAGE_LISTS, h, 0});
        out->Add({IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM, LOCATION_IMAGE_LISTS, h, 0});
    }
    // The completion marks of a mission place in the chapters after the first: three lists
    // counting the completion, the attention mark, and hard mode's frame.
    void Completion(uint32_t first, uint32_t attentionList) {
        // With first = 18 and c = 2, lists 18 and 19 are added. Hard mode swaps in 52 to 54
        // whatever the world.
        const uint32_t base = hard ? 52 : first;
        for (uint32_t i = 0; i < 3; ++i)
            if (c > i) List(base + i, 0);
        if (attention) List(hard ? 51 : attentionList, 0, 1);
        // The frame carries the hover image in hard mode, which is why the callers leave out their
        // normal picture there. It changes from list 50 to 55 once c reaches 3.
        if (hard) List(c < 3 ? 50 : 55, h);
    }
};

bool In(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (x == v) return true;
    return false;
}

// Serves worlds 0, 1 and 3 in full, and the other rules for any icon with a flag set. The ports
// flag is tested first, so it wins when both are set; past the two flag blocks F is 0.
void RuleW0(Ctx& x, uint32_t F) {
    if (F & FLAG_PORTS) {
        x.List(F & FLAG_STATE_WORLD ? 4 : 3, x.h);
        return;
    }
    // Whole-world icons are one of the 16 cells of list 1. Types outside these groups give no
    // token at all.
    if (F == FLAG_STATE_WORLD) {
        uint32_t a, b;
        if (In(x.type, {1, 12, 15})) a = 10, b = 15;
        else if (x.type == 4) a = 15, b = 16;
        else if (In(x.type, {5, 6, 7, 9})) a = 0, b = 5;
        else if (In(x.type, {13, 19})) a = 5, b = 10;
        else return;
        // Picks a cell from [a, b) by mission number, so a mission keeps the same picture. For
        // type 1, mission 57 gives 10 + 57 % 5 = 12. List 2 shares the layout of list 1, so v
        // names the same cell in the attention image.
        const uint32_t v = a + x.mission % (b - a);
        x.List(1, v);
        if (x.attention) x.List(2, v, 1);
        return;
    }
    switch (x.type) {
        case 1: case 12: case 15: x.List(11, x.h); return;
        case 2:
            // Type 2 shows only in hard mode, and its image follows the extra bits rather than the
            // mouse.
            if (x.hard) x.List(49, x.GmApiBits(IGmMap::ReadMissionBitsExtra()) ? 0 : 1);
            return;
        case 4: x.List(0, x.h); return;
        case 5: {
            // This world marks its progress by two separate bits instead of the completion count.
            // In hard mode, a alone adds list 52 and frame 50; a and b together add 53, 52 and
            // frame 55.
            const bool a = x.BitA(), b = x.BitB();
            if (b) x.List(x.hard ? 53 : 10, 0);
            if (a) x.List(x.hard ? 52 : 9, 0);
            x.List(x.hard ? (a && b ? 55 : 50) : 7, x.h);
            if (x.attention) x.List(x.hard ? 51 : 8, 0, 1);
            return;
        }
        case 10: x.List(12, x.h); return;
        case 11: x.List(5, x.h); return;
        case 13: x.List(13, x.h); return;
        // Types 17 and 18 use the image index for the BitA state, so they don't react to hover.
        case 17: x.List(x.hard ? 56 : 47, x.BitA() ? 1 : 0); return;
        case 18: x.List(x.hard ? 57 : 48, x.BitA() ? 1 : 0); return;
        case 19: x.List(6, x.h); return;
        default: x.Placeholder(); return;
    }
}

void RuleW2(Ctx& x, uint32_t F) {
    // Types 2 and 18 look the same here as in the first world, so they share its rule.
    if (F || In(x.type, {2, 18})) return RuleW0(x, F);
    switch (x.type) {
        case 1: case 12: case 15: x.List(21, x.h); return;
        case 5: case 6:
            if (!x.hard) x.List(16, x.h);
            // The holder's pair goes in after the base picture and before the completion marks, in
            // hard mode too.
            x.OutpostPair();
            x.Completion(18, 17);
            return;
        case 7: case 9: x.List(15, x.h); x.OutpostPair(); return;
        case 10: x.List(22, x.h); x.OutpostPair(); return;
        case 13: x.List(23, x.h); x.OutpostPair(); return;
        default: x.Placeholder(); return;
    }
}

void RuleW4(Ctx& x, uint32_t F) {
    if (F || In(x.type, {2, 18})) return RuleW0(x, F);
    switch (x.type) {
        case 1: x.List(34, x.h); return;
        case 5:
            if (!x.hard) x.List(30, x.h);
            x.Completion(31, 24);
            return;
        case 9: x.List(29, x.h); return;
        case 10: x.List(35, x.h); return;
        case 13: x.List(36, x.h); return;
        default: x.Placeholder(); return;
    }
}

void RuleW5(Ctx& x, uint32_t F) {
    // Unlike RuleW2 and RuleW4, type 18 isn't passed on here; with no flag set it gets the
    // placeholder.
    if (F || x.type == 2) return RuleW0(x, F);
    switch (x.type) {
        case 5:
            if (!x.hard) x.List(39, x.h);
            x.Completion(40, 24);
            return;
        case 8: x.List(37, x.h); return;
        case 9: x.List(38, x.h); return;
        case 10: x.List(43, x.h); return;
        case 13: x.List(44, x.h); return;
        default: x.Placeholder(); return;
    }
}

}  // namespace

const GmMapLocationLayout* GmMapLocationGetLayout(uint32_t layout) {
    // The index comes from the s_lists rows, whose highest layout is 22, the last one here.
    ASSERT(layout < arrsize(s_layouts));
    return &s_layouts[layout];
}

const GmMapLocationList* GmMapLocationGetList(uint32_t list) {
    ASSERT(list < arrsize(s_lists));
    return &s_lists[list];
}

void GmMapLocationImageSet(uint32_t mission, uint32_t state, bool hover, Array<GmMapImageToken>* out) {
    out->SetCount(0);
    const ConstMissionClientData* data = IGmMap::ReadMission(mission);
    Ctx x{mission, hover ? 1u : 0u, IGmMap::ReadHardMode(), IGmMap::ReadMissionMapType(mission), 0, false, out};
    // Any state other than 1 counts as a part of the world.
    const uint32_t F = ((data->flags & GM_MAP_MISSION_PORTS) ? FLAG_PORTS : 0) | (state == 1 ? FLAG_STATE_WORLD : 0);
    // Successor missions are recognised by number and skip the world rules, so completion and
    // attention play no part. An unlisted number gets the placeholder.
    if (data->flags & GM_MAP_MISSION_SUCCESSOR) {
        if (mission == 374 || mission == 383) {
            // Lists 25 and 27 are single images, so the index must stay 0; hover shows in the
            // second list, which has two cells.
            x.List(F & FLAG_STATE_WORLD ? 27 : 25, 0);
            x.List(F & FLAG_STATE_WORLD ? 28 : 26, x.h);
        } else if (mission >= 756 && mission <= 758) {
            x.List(F & FLAG_STATE_WORLD ? 46 : 45, x.h);
        } else {
            x.Placeholder();
        }
        return;
    }
    const uint32_t world = data->region;
    x.c = IGmMap::ReadCompletion(mission, x.hard);
    // World 0 takes attention from the BitA bit, worlds 2, 4 and 5 from a completion of 0. Worlds
    // 1 and 3 never ask for attention.
    if (world == 0) x.attention = x.type == 5 && !x.BitA();
    else if (world == 4 || world == 5) x.attention = x.type == 5 && !x.c;
    else if (world == 2) x.attention = (x.type == 5 || x.type == 6) && !x.c;
    switch (world) {
        case 2: RuleW2(x, F); break;
        case 4: RuleW4(x, F); break;
        case 5: RuleW5(x, F); break;
        // Worlds 0, 1 and 3 have no rule of their own and use RuleW0.
        default:
            if (world > 5) x.Placeholder();
            else RuleW0(x, F);
            break;
    }
}
