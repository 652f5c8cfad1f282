#include "Game/Ui/Game/GmCtlSkList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCtlSkListSort.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

// The skill list: its groupings, the first group selected, regrouping that keeps the
// selection, the card that gives way on a short list, the sealed-deck menu.

namespace {

uint32_t FindSkill(const std::function<bool(const ConstSkill&)>& want) {
    for (uint32_t s = 1; s < SKILLS; ++s)
        if (want(*ConstSkillGet(s))) return s;
    return SKILLS;
}

struct ListKit {
    GmHudKit::Hud hud;
    uint32_t list = 0;
    ListKit() {
        FakeGmSkReset();
        FakeSkListReset();
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_VIEW] = GM_CTL_SKILL_LIST_VIEW_DETAILS;
    }
    void Open(uint32_t style = 0) { list = FrameCreate(hud.parent, style, 2, GmCtlSkListProc, nullptr, nullptr); }
    ~ListKit() {
        if (list) FrameDestroy(list);
    }
    uint32_t Page() const { return CtlViewGetPage(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_VIEW)); }
    void Add(uint32_t skill, uint32_t flags = 0) {
        GmCtlSkListEntryRec rec = {skill, flags};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, &rec, nullptr);
    }
    GmCtlSkListEntryRec Selection() const {
        GmCtlSkListEntryRec out = {1, 1};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &out);
        return out;
    }
    void Size(float w, float h) {
        const MathVec2 at = {0.0f, 0.0f}, size = {w, h};
        FrameSetRect(list, &at, &size);
        FrameLayoutRun();
    }
};

}  // namespace

struct GroupingCase {
    const char* what;
    uint32_t method;
    std::function<bool(const ConstSkill&)> skill;
    uint32_t code;
    const char* name;  // the coded name's start
};

TEST(GmCtlSkListSort, GroupsByMethod) {
    ListKit kit;
    const GroupingCase cases[] = {
        {"adrenaline 25 is one strike", GM_CTL_SKILL_LIST_SORT_COST,
         [](const ConstSkill& r) { return r.adrenaline == 25; }, 0x10001, "58915{"},
        {"adrenaline in whole strikes, rounded up", GM_CTL_SKILL_LIST_SORT_COST,
         [](const ConstSkill& r) { return r.adrenaline > 25; }, 0, "58915{"},
        {"recharge never", GM_CTL_SKILL_LIST_SORT_RECHARGE,
         [](const ConstSkill& r) { return r.recharge == SKILL_RECHARGE_NONE; }, SKILL_RECHARGE_NONE, "58918{"},
        {"recharge none", GM_CTL_SKILL_LIST_SORT_RECHARGE, [](const ConstSkill& r) { return r.recharge == 0; }, 0,
         "58917{"},
        {"elite", GM_CTL_SKILL_LIST_SORT_ELITE, [](const ConstSkill& r) { return (r.flags & SKILLFLAG_ELITE) != 0; }, 0,
         "59869{"},
        {"normal", GM_CTL_SKILL_LIST_SORT_ELITE, [](const ConstSkill& r) { return !(r.flags & SKILLFLAG_ELITE); }, 1,
         "59870{"},
        {"no attribute and no title", GM_CTL_SKILL_LIST_SORT_ATTRIBUTE,
         [](const ConstSkill& r) { return r.attribute == 51 && r.title == 48; }, 51, "886{"},
    };
    for (const GroupingCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t skill = FindSkill(c.skill);
        ASSERT_LT(skill, SKILLS);
        const GmCtlSkListGrouping g = GmCtlSkListGroupingOf(c.method, skill, 0);
        const uint16_t adrenaline = ConstSkillGet(skill)->adrenaline;
        EXPECT_EQ(g.groupCode, c.code ? c.code : adrenaline ? 0x10000 + (adrenaline + 24) / 25 : 0);
        EXPECT_EQ(FrameTestReadableText(g.name).rfind(c.name, 0), 0u) << FrameTestReadableText(g.name);
    }
}

TEST(GmCtlSkListSort, ProfessionSortCodesFollowTheUser) {
    ListKit kit;
    const uint32_t skill = FindSkill([](const ConstSkill& r) { return r.profession != 0; });
    const uint32_t none = FindSkill([](const ConstSkill& r) { return r.profession == 0; });
    ASSERT_LT(skill, SKILLS);
    ASSERT_LT(none, SKILLS);
    const uint32_t prof = ConstSkillGet(skill)->profession, other = prof == 1 ? 2 : 1;
    g_fakeSkList.professions[5] = {prof, other};
    g_fakeSkList.professions[6] = {other, prof};
    g_fakeSkList.professions[7] = {other, other};
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, none, 5).sortCode, 0u);
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, skill, 5).sortCode, 1u);
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, skill, 6).sortCode, 2u);
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, skill, 7).sortCode, 3u);
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, skill, 0).sortCode, 4u);
    EXPECT_EQ(GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_PROFESSION, skill, 0), prof);
}

// A row with both an attribute and a title groups under its attribute instead of stopping
// the program: the server's skill list may hold such a skill.
TEST(GmCtlSkListSort, AnAttributeWinsOverATitle) {
    ListKit kit;
    const uint32_t both = FindSkill([](const ConstSkill& r) { return r.attribute < GM_SK_ATTRIBUTE_NONE && r.title < CHAR_TITLES; });
    ASSERT_LT(both, SKILLS);
    EXPECT_EQ(GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_ATTRIBUTE, both, 0), ConstSkillGet(both)->attribute);
    EXPECT_EQ(GmCtlSkListGroupingOf(GM_CTL_SKILL_LIST_SORT_ATTRIBUTE, both, 0).sortCode, 0u);
}

TEST(GmCtlSkList, TheFirstGroupIsSelectedAndRegroupingKeepsTheSelection) {
    ListKit kit;
    g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_SORT] = GM_CTL_SKILL_LIST_SORT_ELITE;
    kit.Open();
    const uint32_t elite = FindSkill([](const ConstSkill& r) { return (r.flags & SKILLFLAG_ELITE) && r.recharge; });
    const uint32_t normal = FindSkill([](const ConstSkill& r) { return !(r.flags & SKILLFLAG_ELITE) && !r.recharge; });
    ASSERT_LT(elite, SKILLS);
    ASSERT_LT(normal, SKILLS);
    kit.Add(normal);
    kit.Add(elite);
    uint32_t code = 99;
    ASSERT_TRUE(CtlFrameListGetSelection(kit.Page(), &code));
    EXPECT_EQ(code, 1u);  // the normal group, made first, with its first entry
    EXPECT_EQ(kit.Selection().skillId, normal);

    FrameSendMsg(kit.list, GM_CTL_SKILL_LIST_MSG_SELECT, (void*)(uintptr_t)elite, nullptr);
    EXPECT_EQ(kit.Selection().skillId, elite);
    const uint32_t eliteGroup = FrameGetChild(kit.Page(), 0);
    // The method in use again changes nothing; another one regroups and keeps the skill.
    PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, GM_CTL_SKILL_LIST_SORT_ELITE);
    EXPECT_EQ(FrameGetChild(kit.Page(), 0), eliteGroup);
    PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, GM_CTL_SKILL_LIST_SORT_RECHARGE);
    EXPECT_NE(FrameGetChild(kit.Page(), ConstSkillGet(elite)->recharge), 0u);
    EXPECT_EQ(kit.Selection().skillId, elite);
    uint32_t copies = 0;
    FrameSendMsg(kit.list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)normal, &copies);
    EXPECT_EQ(copies, 1u);
}

TEST(GmCtlSkList, TheCardGivesWayBelowSixtyUnits) {
    ListKit kit;
    kit.Open();
    const uint32_t card = FrameGetChild(kit.list, GM_CTL_SKILL_LIST_CHILD_CARD);
    ASSERT_NE(card, 0u);
    kit.Size(300.0f, 400.0f);
    EXPECT_TRUE(FrameIsShown(card));
    kit.Size(300.0f, 200.0f);
    EXPECT_FALSE(FrameIsShown(card));
}

TEST(GmCtlSkList, TheDeckMenuOnlyInASealedDeckMission) {
    for (bool sealed : {false, true}) {
        ListKit kit;
        g_fakeSkList.sealedDeck = sealed;
        kit.Open(GM_CTL_SKILL_LIST_STYLE_NO_CARD);
        EXPECT_EQ(FrameGetChild(kit.list, GM_CTL_SKILL_LIST_CHILD_DECK) != 0, sealed);
        EXPECT_EQ(FrameGetChild(kit.list, GM_CTL_SKILL_LIST_CHILD_CARD), 0u);
        EXPECT_NE(FrameGetChild(kit.list, GM_CTL_SKILL_LIST_CHILD_SORT), 0u);
    }
}

TEST(GmCtlSkList, ARegroupMovesEveryEntryFrameIntoTheNewGroupsInNameOrder) {
    ListKit kit;
    g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_SORT] = GM_CTL_SKILL_LIST_SORT_RECHARGE;
    kit.Open();
    // Three skills that are not elite, each with its own recharge: three groups, then one.
    std::vector<uint32_t> skills;
    for (uint32_t s = 1; s < SKILLS && skills.size() < 3; ++s) {
        const ConstSkill& r = *ConstSkillGet(s);
        if (!r.type || (r.flags & SKILLFLAG_ELITE)) continue;
        bool seen = false;
        for (uint32_t t : skills) seen |= ConstSkillGet(t)->recharge == r.recharge;
        if (!seen) skills.push_back(s);
    }
    ASSERT_EQ(skills.size(), 3u);
    const char16_t* const names[] = {u"Cedar", u"Ash", u"Birch"};
    kit.Add(skills[0]);
    kit.Add(skills[1]);
    kit.Add(skills[2]);
    kit.Add(skills[0]);  // a second copy
    std::vector<uint32_t> frames;  // copy 0 of each skill, then the second copy
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t skill = skills[i % 3];
        const uint32_t group = FrameGetChild(kit.Page(), GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_RECHARGE, skill, 0));
        const uint32_t entries = FrameGetChild(group, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
        frames.push_back(FrameGetChild(entries, GmCtlSkListEntryCode(skill, i / 3)));
        ASSERT_NE(frames.back(), 0u);
        const FrameTextResolvedMsg m = {0, names[i % 3]};
        IFrame::FrameSendRecord(IFrame::FrameFromId(frames.back()), FRAME_MSG_TEXT_RESOLVED, (void*)&m, nullptr);
    }

    PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, GM_CTL_SKILL_LIST_SORT_ELITE);
    const uint32_t group = FrameGetChild(kit.Page(), GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_ELITE, skills[0], 0));
    ASSERT_NE(group, 0u);
    const uint32_t entries = FrameGetChild(group, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
    std::vector<uint32_t> order;
    for (uint32_t e = FrameGetRelated(entries, FRAME_RELATION_CHILD_FIRST, 0); e;
         e = FrameGetRelated(entries, FRAME_RELATION_CHILD_NEXT, e))
        order.push_back(e);
    // Ash, Birch, then Cedar's two copies, numbered again in their list order as added ones
    // would be; each is the frame it was.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], frames[1]);
    EXPECT_EQ(order[1], frames[2]);
    EXPECT_EQ(std::min(order[2], order[3]), std::min(frames[0], frames[3]));
    EXPECT_EQ(std::max(order[2], order[3]), std::max(frames[0], frames[3]));
    EXPECT_EQ(FrameGetChild(entries, GmCtlSkListEntryCode(skills[0], 0)), order[2]);
    EXPECT_EQ(FrameGetChild(entries, GmCtlSkListEntryCode(skills[0], 1)), order[3]);
    uint32_t copies = 0;
    FrameSendMsg(kit.list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skills[0], &copies);
    EXPECT_EQ(copies, 2u);
    // Nothing is left behind under the list but its own children.
    uint32_t children = 0;
    for (uint32_t c = FrameGetRelated(kit.list, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(kit.list, FRAME_RELATION_CHILD_NEXT, c))
        ++children;
    EXPECT_EQ(children, 5u);  // the view, the two menus, the card and the header
}

// Groups of one sort code are ordered by their headers' texts, name and count, and a regroup
// decodes each header once, after the last entry is in, instead of after each entry. Where
// the texts tie, the order is what the list's steps made of them, and that is where another
// order of decodes would show: here no string file answers, every header shows no text, and
// a group made in a regroup goes before the groups it ties with, so the groups end in the
// reverse of their making. Four attributes share sort code 0, one of them with two entries;
// the entries come in as it was for the first, then by name.
TEST(GmCtlSkList, ARegroupLeavesGroupsWhoseHeadersTieInTheOrderOfTheirMaking) {
    ListKit kit;
    g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_SORT] = GM_CTL_SKILL_LIST_SORT_RECHARGE;
    kit.Open();
    std::vector<uint32_t> skills;  // one of each of four attributes, then another of the first
    for (uint32_t s = 1; s < SKILLS && skills.size() < 5; ++s) {
        const ConstSkill& r = *ConstSkillGet(s);
        if (!r.type || r.attribute >= GM_SK_ATTRIBUTE_NONE) continue;
        uint32_t same = 0;
        for (uint32_t t : skills) same += ConstSkillGet(t)->attribute == r.attribute;
        if (skills.size() < 4 ? !same : same == 1 && ConstSkillGet(skills[0])->attribute == r.attribute)
            skills.push_back(s);
    }
    ASSERT_EQ(skills.size(), 5u);
    const char16_t* const names[] = {u"Dune", u"Ash", u"Cove", u"Elm", u"Birch"};
    std::vector<uint32_t> entryFrames;
    for (uint32_t i = 0; i < 5; ++i) {
        kit.Add(skills[i]);
        const uint32_t group =
            FrameGetChild(kit.Page(), GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_RECHARGE, skills[i], 0));
        const uint32_t entries = FrameGetChild(group, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
        uint32_t copies = 0;
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skills[i], &copies);
        entryFrames.push_back(FrameGetChild(entries, GmCtlSkListEntryCode(skills[i], copies - 1)));
        ASSERT_NE(entryFrames.back(), 0u);
        const FrameTextResolvedMsg m = {0, names[i]};
        IFrame::FrameSendRecord(IFrame::FrameFromId(entryFrames.back()), FRAME_MSG_TEXT_RESOLVED, (void*)&m, nullptr);
    }
    // The order of adoption: the entry first in the list as it is, then the others by name.
    const uint32_t firstGroup = FrameGetRelated(kit.Page(), FRAME_RELATION_CHILD_FIRST, 0);
    const uint32_t firstEntry =
        FrameGetRelated(FrameGetChild(firstGroup, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES), FRAME_RELATION_CHILD_FIRST, 0);
    std::vector<uint32_t> byName = {1, 4, 2, 0, 3};  // Ash, Birch, Cove, Dune, Elm
    std::vector<uint32_t> adoption;
    for (uint32_t i = 0; i < 5; ++i)
        if (entryFrames[i] == firstEntry) adoption.push_back(i);
    ASSERT_EQ(adoption.size(), 1u);
    for (uint32_t i : byName)
        if (i != adoption[0]) adoption.push_back(i);
    std::vector<uint32_t> made;  // attribute group codes in the order the regroup makes them
    for (uint32_t i : adoption) {
        const uint32_t code = GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_ATTRIBUTE, skills[i], 0);
        if (std::find(made.begin(), made.end(), code) == made.end()) made.push_back(code);
    }
    ASSERT_EQ(made.size(), 4u);

    PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, GM_CTL_SKILL_LIST_SORT_ATTRIBUTE);
    std::vector<uint32_t> order;
    for (uint32_t g = FrameGetRelated(kit.Page(), FRAME_RELATION_CHILD_FIRST, 0); g;
         g = FrameGetRelated(kit.Page(), FRAME_RELATION_CHILD_NEXT, g)) {
        order.push_back(FrameGetChildCode(g));
        uint32_t sortCode = 99;
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortCode);
        EXPECT_EQ(sortCode, 0u);
        Array<char16_t> name;
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_GET_NAME, nullptr, &name);
        EXPECT_TRUE(!name.Count() || !name[0]);
    }
    EXPECT_EQ(order, std::vector<uint32_t>(made.rbegin(), made.rend()));
    // The first attribute's group holds both its entries, Birch before Dune.
    const uint32_t shared = FrameGetChild(
        FrameGetChild(kit.Page(), GmCtlSkListGroupCodeOf(GM_CTL_SKILL_LIST_SORT_ATTRIBUTE, skills[0], 0)),
        GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
    const uint32_t first = FrameGetRelated(shared, FRAME_RELATION_CHILD_FIRST, 0);
    EXPECT_EQ(first, entryFrames[4]);
    EXPECT_EQ(FrameGetRelated(shared, FRAME_RELATION_CHILD_NEXT, first), entryFrames[0]);
}
