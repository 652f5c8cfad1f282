#include "Game/Ui/Game/CharCreate/CrAppearance.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharData.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "Game/Ui/Game/GmDoll.h"
#include "support/FrameDriverHarness.h"
#include "CrWaitingTexts.h"

using namespace FrameKit;

// The appearance group and its pickers on the UI harness: the key grid, which picker is open,
// and what each doll tile was told (the doll control draws nothing yet).

namespace {

struct KeyCase {
    uint32_t key;
    int32_t from;
    int32_t to;
};
// Five choices: rows 0..3 and 4; row 0 at the bottom.
constexpr KeyCase KEYS_OF_FIVE[] = {
    {CR_PICK_KEY_DOWN, 0, 4}, {CR_PICK_KEY_DOWN, 4, 0}, {CR_PICK_KEY_DOWN, 1, 1},
    {CR_PICK_KEY_UP, 0, 4},   {CR_PICK_KEY_UP, 1, 1},   {CR_PICK_KEY_UP, 4, 0},
    {CR_PICK_KEY_LEFT, 0, 4}, {CR_PICK_KEY_LEFT, 3, 2}, {CR_PICK_KEY_RIGHT, 4, 0},
    {CR_PICK_KEY_RIGHT, 2, 3},
};


// A context of race 0, sex 0, profession 1 on the appearance page, without the server.
struct Page {
    CFrameDriverHarness h;
    CrContext* context = CrContextCreate();
    uint32_t group = 0;
    Page() {
        CrWaitingTexts();
        PlaceRoot();
        context->m_profession = 1;
        context->m_state = CREATE_STATE_APPEARANCE;
        context->m_pendingProfession = CHAR_PROFESSIONS;
        for (uint32_t sex = 0; sex < 2; ++sex)
            context->m_appearance[0][sex][1] =
                CharDataAppearancePack(CHAR_APPEARANCE_PROFESSION, 1) | CharDataAppearancePack(CHAR_APPEARANCE_SEX, sex);
        group = FrameCreate(0, 0, 3, CrAppearanceProc, context, u"Appearance");
        Place(group, {0, 0, 800, 600});
    }
    ~Page() {
        FrameDestroy(group);
        CrContextDelete(context);
    }
    uint32_t Picker(uint32_t code) const { return FrameGetChild(group, code); }
    uint32_t Tile(uint32_t code, uint32_t i) const { return FrameGetChild(Picker(code), CR_PICK_CHILD_TILE + i); }
    void Key(uint32_t code, uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(Picker(code)), FRAME_MSG_KEY_DOWN, &msg, nullptr);
    }
    void Hover(uint32_t frame) {
        uint32_t frames[2] = {frame, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(group), FRAME_MSG_MOUSE_FOCUS_CHANGED, frames, nullptr);
    }
    uint32_t Property(uint32_t property) const { return CrContextGetProperty(context, property); }
};

}  // namespace

TEST(CrAppearance, ArrowKeysWalkTheGridOfFive) {
    for (const KeyCase& k : KEYS_OF_FIVE) {
        SCOPED_TRACE(testing::Message() << k.key << " from " << k.from);
        EXPECT_EQ(CrPickKeyStep(k.key, k.from, 5), k.to);
    }
    EXPECT_EQ(CrPickKeyStep(27, 0, 5), -1);  // not an arrow
    EXPECT_EQ(CrPickKeyStep(CR_PICK_KEY_DOWN, 0, 0), -1);
}

TEST(CrAppearance, TilesSitInRowsFromTheBottom) {
    float x = 0, y = 0;
    CrPickTilePos(0, 200, &x, &y);
    EXPECT_EQ(x, 8.0f);
    EXPECT_EQ(y, 200 - 73 - 23.0f);
    CrPickTilePos(5, 200, &x, &y);
    EXPECT_EQ(x, 73 + 8.0f);
    EXPECT_EQ(y, 200 - 2 * 73 - 23.0f);
}

TEST(CrAppearance, OnlyTheHoveredPickerIsOpen) {
    Page p;
    ASSERT_GT(CrChoiceCount(0, 0, 1, CHAR_APPEARANCE_FACE), 1u);
    ASSERT_GT(CrChoiceCount(0, 0, 1, CHAR_APPEARANCE_HAIR_STYLE), 1u);
    // At first the hair style picker is open: keys reach it and no other.
    p.Key(2, CR_PICK_KEY_RIGHT);
    EXPECT_EQ(p.Property(CHAR_APPEARANCE_FACE), 0u);
    p.Key(0, CR_PICK_KEY_RIGHT);
    EXPECT_EQ(p.Property(CHAR_APPEARANCE_HAIR_STYLE), 1u);
    // The pointer enters a tile of the face picker: it opens, the hair style one closes.
    p.Hover(p.Tile(2, 0));
    EXPECT_TRUE(FrameIsVisible(p.Tile(2, 0)));
    p.Key(0, CR_PICK_KEY_RIGHT);
    EXPECT_EQ(p.Property(CHAR_APPEARANCE_HAIR_STYLE), 1u);
    p.Key(2, CR_PICK_KEY_RIGHT);
    EXPECT_EQ(p.Property(CHAR_APPEARANCE_FACE), 1u);
    // A frame outside every picker keeps the face picker open.
    p.Hover(p.group);
    p.Key(2, CR_PICK_KEY_RIGHT);
    EXPECT_EQ(p.Property(CHAR_APPEARANCE_FACE), 2u);
}

TEST(CrAppearance, EachTileWearsItsChoice) {
    Page p;
    uint32_t faces = CrChoiceCount(0, 0, 1, CHAR_APPEARANCE_FACE);
    p.Hover(p.Tile(2, 0));
    for (uint32_t i = 0; i < CR_PICK_TILES; ++i) {
        SCOPED_TRACE(i);
        GmDollState doll = {};
        ASSERT_TRUE(GmDollGetState(p.Tile(2, i), &doll));
        EXPECT_EQ(doll.pose.kind, 4u);  // the face picker's view
        EXPECT_EQ(doll.camera.mode, 4u);
        EXPECT_EQ(doll.partMask, -16);
        if (i >= faces) {
            EXPECT_FALSE(FrameIsVisible(p.Tile(2, i)));
            continue;
        }
        EXPECT_TRUE(FrameIsVisible(p.Tile(2, i)));
        EXPECT_EQ(CharDataAppearanceUnpack(CHAR_APPEARANCE_FACE, doll.appearance), i);
        EXPECT_EQ(CharDataAppearanceUnpack(CHAR_APPEARANCE_HEIGHT, doll.appearance), 15u);  // all ones
        EXPECT_EQ(CharDataAppearanceUnpack(CHAR_APPEARANCE_PROFESSION, doll.appearance), 1u);
    }
    // A change of sex re-dresses the open picker's tiles at once, from that sex's word.
    GmDollState before = {};
    GmDollGetState(p.Tile(2, 0), &before);
    CrContextSetSex(p.context, 1);
    GmDollState after = {};
    GmDollGetState(p.Tile(2, 0), &after);
    EXPECT_GT(after.appearanceCount, before.appearanceCount);
    EXPECT_EQ(CharDataAppearanceUnpack(CHAR_APPEARANCE_SEX, after.appearance), 1u);
}

// The profession page's cards: the professions of every chapter and those of the chosen one.
TEST(CrProfessionPage, CardsFollowTheChapter) {
    struct Case {
        uint32_t chapter;
        std::vector<uint32_t> professions;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6}},
        {2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {3, {1, 2, 3, 4, 5, 6, 9, 10}},
    };
    CrContext* context = CrContextCreate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chapter);
        context->m_chapter = c.chapter;
        uint32_t professions[CHAR_PROFESSIONS] = {};
        uint32_t count = CrContextListProfessions(context, professions);
        EXPECT_EQ(std::vector<uint32_t>(professions, professions + count), c.professions);
    }
    CrContextDelete(context);
}
