/*
 * Drives the skill card with frame messages on a HUD test parent and checks the result through its
 * child frames and the drag source. Each test resets the skill fakes first, creates a card under
 * the Hud's parent and destroys it while that parent still exists. The expected stat children come
 * from GmCtlSkCardGetStats on the same table rows the card is given, so no skill ids are written
 * into the tests. The drag test also plays the owner: it hooks the notifications and answers the
 * card's question.
 */
#include "Game/Ui/Game/GmCtlSkCard.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/GmCtlSkStat.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"

// The skill card: which stat children a skill gets, the tag, and the drag the parent allows.

namespace {

// Takes the first row with an energy cost and neither adrenaline, health sacrifice nor energy
// upkeep in its first third slot. The search starts at 1 because id 0 means no skill, and SKILLS,
// one past the last id, means no row matched.
uint32_t EnergySkill() {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill& row = *ConstSkillGet(s);
        if (*ConstSkillGetEnergyCost(row.energyCost) && !row.adrenaline && !row.healthSacrifice &&
            row.third[0] != SKILL_ENERGY_UPKEEP)
            return s;
    }
    return SKILLS;
}

// Gives 1 only for a child that exists and is of the stat class, so a missing child and a child of
// another class both count as 0.
uint32_t StatType(uint32_t card, uint32_t code) {
    uint32_t stat = FrameGetChild(card, code);
    return stat && FrameHasClass(stat, GmCtlSkStatProc) ? 1 : 0;
}

}  // namespace

TEST(GmCtlSkCard, StatChildrenFollowTheSkill) {
    FakeGmSkReset();
    GmHudKit::Hud hud;
    uint32_t energy = EnergySkill();
    ASSERT_LT(energy, SKILLS);
    uint32_t card = FrameCreate(hud.parent, 0, 1, GmCtlSkCardProc, nullptr, nullptr);
    for (uint32_t code : {GM_CTL_SK_CARD_CHILD_ICON, GM_CTL_SK_CARD_CHILD_DESC, GM_CTL_SK_CARD_CHILD_NAME,
                          GM_CTL_SK_CARD_CHILD_TAG})
        EXPECT_NE(FrameGetChild(card, code), 0u) << code;
    // The tag frame exists from creation and is only hidden, so its state is read from visibility.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(card, GM_CTL_SK_CARD_CHILD_TAG)));
    // The number before the braces is the text id; without a skill the name is text 1.
    EXPECT_EQ(GmHudKit::CodedText(FrameGetChild(card, GM_CTL_SK_CARD_CHILD_NAME)), "1{}");
    for (uint32_t code = 1; code <= 4; ++code) EXPECT_EQ(FrameGetChild(card, code), 0u) << code;

    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)energy, nullptr);
    EXPECT_EQ(StatType(card, 1), 1u);
    EXPECT_EQ(GmHudKit::CodedText(FrameGetChild(card, GM_CTL_SK_CARD_CHILD_NAME)),
              std::to_string(ConstSkillGet(energy)->nameText) + "{}");
    // Every skill with another set of stats: exactly the children it has, the old ones gone.
    uint32_t seen = 0;
    // Only the first skill of each stat pattern is sent. The same card is reused, so a child left
    // over from the previous skill fails the check for 0.
    for (uint32_t s = 1; s < SKILLS; ++s) {
        uint32_t stats[4];
        GmCtlSkCardGetStats(*ConstSkillGet(s), stats);
        // One bit per stat slot: stats in slots 0 and 2 give pattern 5, and bit 5 of seen then
        // marks that pattern as done.
        uint32_t pattern = (stats[0] != 0) | (stats[1] != 0) << 1 | (stats[2] != 0) << 2 | (stats[3] != 0) << 3;
        if (seen & (1u << pattern)) continue;
        seen |= 1u << pattern;
        FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)s, nullptr);
        for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(StatType(card, i + 1), stats[i] ? 1u : 0u) << s << " " << i;
    }
    // Keeps the loop from passing on a table where hardly any patterns differ.
    EXPECT_GT(__builtin_popcount(seen), 2);

    // An id the table lacks shows no skill.
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)(SKILLS + 5), nullptr);
    for (uint32_t code = 1; code <= 4; ++code) EXPECT_EQ(FrameGetChild(card, code), 0u) << code;
    EXPECT_EQ(GmHudKit::CodedText(FrameGetChild(card, GM_CTL_SK_CARD_CHILD_NAME)), "1{}");
    FrameDestroy(card);
}

TEST(GmCtlSkCard, TagShowsForEitherFlag) {
    FakeGmSkReset();
    GmHudKit::Hud hud;
    uint32_t card = FrameCreate(hud.parent, 0, 1, GmCtlSkCardProc, nullptr, nullptr);
    uint32_t tag = FrameGetChild(card, GM_CTL_SK_CARD_CHILD_TAG);
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)EnergySkill(), nullptr);
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_FLAGS, (void*)(uintptr_t)GM_CTL_SK_CARD_FLAG_TAG_SECOND, nullptr);
    EXPECT_TRUE(FrameIsShown(tag));
    EXPECT_EQ(GmHudKit::CodedText(tag), "904{}");
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_FLAGS,
                 (void*)(uintptr_t)(GM_CTL_SK_CARD_FLAG_TAG_FIRST | GM_CTL_SK_CARD_FLAG_TAG_SECOND), nullptr);
    // With both flags set the first one wins: 903 replaces the 904 that the second flag shows
    // alone.
    EXPECT_EQ(GmHudKit::CodedText(tag), "903{}");
    // This value holds neither tag flag, so the tag must hide again although the previous message
    // had set both.
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_FLAGS, (void*)(uintptr_t)GM_CTL_SK_CARD_FLAG_GREY, nullptr);
    EXPECT_FALSE(FrameIsShown(tag));
    FrameDestroy(card);
}

TEST(GmCtlSkCard, DragOnlyWhenTheParentAllows) {
    FakeGmSkReset();
    GmHudKit::Hud hud;
    uint32_t skill = EnergySkill();
    uint32_t answer = 0, asked = 0;
    // The answer is read at the moment of the question, so changing the variable between two
    // presses is enough.
    hud.h.Frames().On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == GM_CTL_SK_CARD_NOTIFY_DRAG_ALLOWED) {
            ++asked;
            *(uint32_t*)n->p2 = answer;
        }
        FrameDefProc(hdr, p1, p2);
    });
    uint32_t card = FrameCreate(hud.parent, 0, 1, GmCtlSkCardProc, nullptr, nullptr);
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_AGENT, (void*)(uintptr_t)10, nullptr);
    FrameSendMsg(card, GM_CTL_SK_CARD_MSG_SET_SKILL, (void*)(uintptr_t)skill, nullptr);
    FrameMouseMsg press = {};
    press.button = FRAME_BUTTON_LEFT;
    // The press goes straight to the card's frame, so the test needs no placement or pointer
    // position.
    IFrame::FrameSendRecord(IFrame::FrameFromId(card), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(FrameGetDragSource(), 0u);

    answer = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(card), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
    EXPECT_EQ(FrameGetDragSource(), card);
    // Ends the drag before its source frame is destroyed.
    FrameCancelDrag();
    FrameDestroy(card);
}
