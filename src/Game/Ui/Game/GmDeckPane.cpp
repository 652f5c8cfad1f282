/*
 * Keeps a skill list in step with one agent and switches between that list with the bar and a
 * description of the bar. Setting an agent saves the old selection, tells the children and calls
 * Fill, which clears the list, picks one source for the agent and restores the remembered
 * selection. Later messages refill the list or change single entries, after which UpdateVisibility
 * settles what is shown and asks for a new layout. Agent and filter live in a Pane in the frame's
 * param slot, while the remembered selections are static and outlast the window.
 */
#include <algorithm>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDeckReads.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmSkDlg.h"

// The deck builder's skill pane: the list of what the agent may equip above its skill bar,
// or the description of the bar's eight skills, as the list-view preference says. Skills
// drag from the list onto the bar only in an outpost; in a game map the bar is covered by
// the notice that skills are locked there.

namespace {

constexpr uint32_t TEXT_EMPTY = 43670, TEXT_LOCKED = 43669, TEXT_LOCKED_CHAPTER_FIVE = 78941, TEXT_SEED = 82871,
                   TEXT_LIST_HEADER = 44160, TEXT_UNKNOWN = 3;
constexpr uint32_t BAR_STYLE = 0x11100, LIST_STYLE = 0x1100, NOTE_STYLE = 0x24100, TOGGLE_STYLE = CTL_BTN_STYLE_TOGGLE;
constexpr uint32_t LIST_PREF_TYPE = 1;
constexpr uint32_t SKILL_FLAG_NO_VARIANT = 0x400000, SKILL_FLAG_HIDDEN_A = 0x2000000, SKILL_FLAG_HIDDEN_B = 0x80000;
// The title value of a skill that belongs to no title; FillHero leaves out skills with another
// value.
constexpr uint8_t NO_TITLE = 48;
// Above SHOW_ALL_LIMIT cards the show-all setting has no effect, and the profession filter applies
// again.
constexpr uint32_t BAR_SLOTS = 8, DECK_OPTIONS = 5, SHOW_ALL_LIMIT = 1000;
constexpr float GAP = 2.0f, TOGGLE_GAP = 4.0f;

// A seed of 0 means there is no sealed deck, and the controlled character's known skills are
// listed instead.
struct Filter {
    uint32_t seed, size;
    uint32_t options[DECK_OPTIONS];
    uint32_t showAll;
};

// One per frame, owned by the param slot. The agent is 0 until the window sends the first one.
struct Pane {
    uint32_t frame;
    uint32_t agent;
    Filter filter;
};

// The remembered list selection per user of the skill list: the controlled character and
// the heroes by their place in the hero table.
uint32_t s_selections[SKILL_LIST_USERS];

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }
// Read from the preference each time, not kept in the Pane, so the display cannot drift from the
// stored setting.
bool ListView() { return PrGetFlag(GM_DECK_PREF_LIST_VIEW) != 0; }

// Gives the skill to list in place of another: its linked skill when variants apply, a link exists
// and the row does not forbid it, otherwise the skill itself. A linkedSkill equal to SKILLS means
// there is no link.
uint32_t Listed(uint32_t skill, bool variants) {
    if (!variants) return skill;
    const ConstSkill* row = ConstSkillGet(skill);
    return row && row->linkedSkill != SKILLS && !(row->flags & SKILL_FLAG_NO_VARIANT) ? row->linkedSkill : skill;
}

void Add(uint32_t list, uint32_t skill) {
    const GmCtlSkListEntryRec rec = {skill, 0};
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, (void*)&rec, nullptr);
}

bool ListEmpty(uint32_t list) {
    // Starts at 1, so a list that gives no answer counts as empty.
    uint32_t empty = 1;
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_IS_EMPTY, nullptr, &empty);
    return empty != 0;
}

// Brings the children into line with the preference and with the list's contents. Call it after
// adding or removing entries too, because the empty notice depends on whether anything is left.
void UpdateVisibility(Pane& p) {
    const bool listView = ListView();
    const uint32_t list = Child(p.frame, GM_DECK_PANE_CHILD_LIST);
    const bool empty = ListEmpty(list);
    uint32_t note = Child(p.frame, GM_DECK_PANE_CHILD_EMPTY);
    // The notice exists only while the list is empty: it is created on the first empty update and
    // destroyed on the first one that finds an entry.
    if (empty && !note) {
        note = FrameCreate(p.frame, NOTE_STYLE, GM_DECK_PANE_CHILD_EMPTY, CtlTextMlProc, (void*)TextCode(TEXT_EMPTY),
                           nullptr);
        FrameSetDepthLayer(note, 1);
    } else if (!empty && note) {
        FrameDestroy(note);
        note = 0;
    }
    FrameShow(Child(p.frame, GM_DECK_PANE_CHILD_BAR_INFO), !listView);
    FrameShow(Child(p.frame, GM_DECK_PANE_CHILD_BAR), listView);
    if (const uint32_t locked = Child(p.frame, GM_DECK_PANE_CHILD_LOCKED)) FrameShow(locked, listView);
    if (note) FrameShow(note, listView);
    // In list view either the list or the notice is visible, never both; in the description view
    // both are hidden.
    FrameShow(list, listView && !note);
    // The toggle is checked while the description is shown, which is the opposite of the
    // preference.
    FrameSendMsg(Child(p.frame, GM_DECK_PANE_CHILD_TOGGLE), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)!listView,
                 nullptr);
    FrameInvalidateLayout(p.frame);
}

// The sealed deck lists what the agent's professions may use, unless every skill is shown
// and the deck is small enough to read.
void FillSealed(const Pane& p, uint32_t list, bool variants) {
    Array<uint32_t> deck;
    ConstSealedDeckBuild(&deck, p.filter.seed, p.filter.size, SEALED_DECK_CHOICE_ALL, false);
    const uint32_t primary = IGmDeck::ReadPrimary(p.agent), secondary = IGmDeck::ReadSecondary(p.agent);
    for (uint32_t i = 0; i < deck.Count(); ++i) {
        const uint32_t skill = deck[i];
        const ConstSkill* row = skill ? ConstSkillGet(skill) : nullptr;
        if (!row) continue;
        // Skills without a profession and those of the primary pass, while those of the secondary
        // pass only if they are not elite. Show-all lifts this for a deck of up to 1000: with 20
        // cards all are listed, with 1001 the professions decide.
        const bool pass = (p.filter.showAll && deck.Count() <= SHOW_ALL_LIMIT) || !row->profession ||
                          row->profession == primary ||
                          (row->profession == secondary && !(row->flags & SKILLFLAG_ELITE));
        // The filter looks at the deck's own skill, and only then is the skill swapped for its
        // variant.
        if (pass) Add(list, Listed(skill, variants));
    }
}

void FillKnown(const Pane& p, uint32_t list, bool variants) {
    const uint32_t primary = IGmDeck::ReadPrimary(p.agent), secondary = IGmDeck::ReadSecondary(p.agent);
    for (const auto& [skill, copies] : IGmDeck::ReadKnownSkills()) {
        const ConstSkill* row = ConstSkillGet(skill);
        if (!row) continue;
        // Without a secondary profession this test is off, and known skills of any profession are
        // listed.
        if (secondary && row->profession && row->profession != primary && row->profession != secondary) continue;
        // Each copy is added separately, so a skill known three times is sent to the list three
        // times.
        for (uint32_t copy = 0; copy < copies; ++copy) Add(list, Listed(skill, variants));
    }
}

// A hero lists its own skills first, then what the account unlocked for its professions,
// leaving out title skills and those no hero may take.
void FillHero(const Pane& p, uint32_t list, bool variants) {
    const std::vector<uint32_t> own = IGmDeck::ReadHeroSkills(p.agent);
    // The hero's own skills go in as they are, without the profession filter or the swap for a
    // variant; empty entries of 0 are skipped.
    for (uint32_t skill : own)
        if (skill) Add(list, skill);
    const uint32_t primary = IGmDeck::ReadPrimary(p.agent), secondary = IGmDeck::ReadSecondary(p.agent);
    // Starts at 1 because 0 stands for no skill.
    for (uint32_t skill = 1; skill < SKILLS; ++skill) {
        const ConstSkill* row = ConstSkillGet(skill);
        if (!row || !IGmDeck::ReadSkillUnlocked(skill)) continue;
        // Unlike in FillKnown, this holds without a secondary too: then only the primary's skills
        // and those without a profession pass.
        if (row->profession && row->profession != primary && row->profession != secondary) continue;
        if (row->title != NO_TITLE || (row->flags & (SKILL_FLAG_HIDDEN_A | SKILL_FLAG_HIDDEN_B))) continue;
        // Skips what the first loop already added, so a skill that is both the hero's own and
        // unlocked is not listed twice.
        if (std::find(own.begin(), own.end(), skill) != own.end()) continue;
        Add(list, Listed(skill, variants));
    }
}

// Rebuilds the list from one source, chosen by the first test that fits. Agent 0 leaves it empty,
// which brings up the empty notice.
void Fill(Pane& p) {
    const uint32_t list = Child(p.frame, GM_DECK_PANE_CHILD_LIST);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
    if (p.agent) {
        const bool variants = IGmDeck::ReadMissionVariants();
        const bool controlled = p.agent == IGmDeck::ReadControlledAgent();
        // Tested first, so in this mode neither a seed nor the kind of agent matters: the list
        // holds just the skills on the bar.
        if (IGmDeck::ReadChapterFive()) {
            // Runs from slot 7 down to 0. The comparison comes before the decrement, so the
            // unsigned counter does not wrap inside the loop.
            for (uint32_t slot = BAR_SLOTS; slot-- > 0;)
                if (const uint32_t skill = IGmDeck::ReadBarSkill(p.agent, slot)) Add(list, skill);
        } else if (controlled && p.filter.seed) {
            FillSealed(p, list, variants);
        } else if (controlled) {
            FillKnown(p, list, variants);
        } else if (IGmDeck::ReadIsHero(p.agent)) {
            FillHero(p, list, variants);
        } else {
            // A hero that left the party while its list was shown lists nothing.
            LogMsgA(LOG_ERROR, "Deck builder: agent %u is neither the controlled character nor a hero", p.agent);
        }
    }
    UpdateVisibility(p);
    // The selection is restored after filling, since the skill has to be in the list to be
    // selected. An agent without a place in the table gets no selection message.
    const uint32_t user = IGmCtlSkListContext::ReadUserIndex(p.agent);
    if (user < SKILL_LIST_USERS)
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SELECT, (void*)(uintptr_t)s_selections[user], nullptr);
}

// Saves the list's selection under the current agent. The record starts zeroed, so no selection is
// stored as skill 0. It must run while p.agent is still the agent whose skills are listed.
void Remember(const Pane& p) {
    const uint32_t user = IGmCtlSkListContext::ReadUserIndex(p.agent);
    if (!p.agent || user >= SKILL_LIST_USERS) return;
    GmCtlSkListEntryRec rec = {};
    FrameSendMsg(Child(p.frame, GM_DECK_PANE_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &rec);
    s_selections[user] = rec.skillId;
}

void SetAgent(Pane& p, uint32_t agent) {
    // Has to come before the agent changes, or the old agent's selection would be stored under the
    // new one.
    Remember(p);
    p.agent = agent;
    FrameSendMsg(Child(p.frame, GM_DECK_PANE_CHILD_BAR_INFO), GM_DECK_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    FrameSendMsg(Child(p.frame, GM_DECK_PANE_CHILD_BAR), GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    const uint32_t list = Child(p.frame, GM_DECK_PANE_CHILD_LIST);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)agent, nullptr);
    const char16_t* name = IGmDeck::ReadAgentName(agent);
    const char16_t* header = TextCodeFormat(TEXT_LIST_HEADER, TEXT_PARAM_CODED1, name ? name : TextCode(TEXT_UNKNOWN),
                                            TEXT_PARAM_END);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_HEADER, (void*)header, nullptr);
    // Comes last, once the list knows its new user and header.
    Fill(p);
}

// Outside a sealed-deck mission the filter stays all zero, and the seed of 0 makes Fill use the
// known skills. Show-all starts off in either case.
Filter FilterAtCreation() {
    Filter f = {};
    if (!IGmDeck::ReadSealedDeckMission()) return f;
    f.seed = PrGetValue(GM_DECK_PREF_SEED);
    f.size = PrGetValue(GM_DECK_PREF_SIZE);
    for (uint32_t i = 0; i < DECK_OPTIONS; ++i) f.options[i] = PrGetFlag(GM_DECK_PREF_OPTION_FIRST + i);
    return f;
}

void Build(Pane& p) {
    const uint32_t frame = p.frame;
    FrameCreate(frame, TOGGLE_STYLE, GM_DECK_PANE_CHILD_TOGGLE, CtlBtnProc, nullptr, nullptr);
    FrameCreate(frame, 0, GM_DECK_PANE_CHILD_BAR_INFO, GmDeckBarInfoProc, nullptr, nullptr);
    FrameCreate(frame, BAR_STYLE, GM_DECK_PANE_CHILD_BAR, GmSkBarProc, nullptr, nullptr);
    const uint32_t list = FrameCreate(frame, LIST_STYLE, GM_DECK_PANE_CHILD_LIST, GmCtlSkListProc, nullptr, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
    // The map type is read once, at creation. Code that handles the notice looks the child up and
    // skips it when it is absent.
    if (IGmDeck::ReadMapType() == MISSION_MAP_GAME) {
        const uint32_t text = IGmDeck::ReadChapterFive() ? TEXT_LOCKED_CHAPTER_FIVE : TEXT_LOCKED;
        const uint32_t locked =
            FrameCreate(frame, NOTE_STYLE, GM_DECK_PANE_CHILD_LOCKED, CtlTextMlProc, (void*)TextCode(text), nullptr);
        // The notice gets the same rectangle as the bar, so it needs its own depth layer to cover
        // it.
        FrameSetDepthLayer(locked, 1);
    }
}

// y grows upward: the bar stands at the bottom, the toggle on it and the list above. In a 300 x
// 400 client with a 240 x 60 bar and an 80 x 20 toggle, the bar is at (30, 0), the toggle at (110,
// 60), and the list runs from 60 + 2 + 20 = 82 to 400.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    MathRect r = {0.0f, 0.0f, m.clientW, m.clientH};
    const uint32_t toggle = Child(frame, GM_DECK_PANE_CHILD_TOGGLE);
    MathVec2 toggleSize = {};
    FrameGetNaturalSize(&toggleSize, toggle);
    const uint32_t bar = Child(frame, GM_DECK_PANE_CHILD_BAR);
    if (FrameIsShown(bar)) {
        // The bar is measured against the lower half of the client area, which leaves room for the
        // list.
        const MathVec2 half = {m.clientW, m.clientH / 2.0f};
        MathVec2 size = {};
        FrameGetDesiredSize(&size, bar, &half);
        const MathVec2 at = {(m.clientW - size.x) / 2.0f, r.y0};
        FrameSetRect(bar, &at, &size);
        if (const uint32_t locked = Child(frame, GM_DECK_PANE_CHILD_LOCKED)) FrameSetRect(locked, &at, &size);
        const MathVec2 toggleAt = {(m.clientW - toggleSize.x) / 2.0f, at.y + size.y};
        FrameSetRect(toggle, &toggleAt, &toggleSize);
        r.y0 += size.y;
    }
    const uint32_t list = Child(frame, GM_DECK_PANE_CHILD_LIST);
    const uint32_t empty = Child(frame, GM_DECK_PANE_CHILD_EMPTY);
    if (FrameIsShown(list) || (empty && FrameIsShown(empty))) {
        r.y0 += GAP;
        // The toggle stands between the bar and the list.
        if (FrameIsShown(bar)) r.y0 += toggleSize.y;
        const MathVec2 at = {r.x0, r.y0}, size = {r.x1 - r.x0, std::max(0.0f, r.y1 - r.y0)};
        FrameSetRect(list, &at, &size);
        // The notice takes the list's place exactly, so switching between them moves nothing else.
        if (empty) FrameSetRect(empty, &at, &size);
    }
    const uint32_t info = Child(frame, GM_DECK_PANE_CHILD_BAR_INFO);
    // Without the bar the toggle moves to the top. With the same 400 high client and 20 high
    // toggle, the toggle stands at 400 - 2 - 20 = 378 and the description fills 0 to 374.
    if (FrameIsShown(info)) {
        r.y1 -= GAP;
        const MathVec2 toggleAt = {(m.clientW - toggleSize.x) / 2.0f, r.y1 - toggleSize.y};
        FrameSetRect(toggle, &toggleAt, &toggleSize);
        r.y1 -= toggleSize.y + TOGGLE_GAP;
        const MathVec2 at = {r.x0, r.y0}, size = {r.x1 - r.x0, std::max(0.0f, r.y1 - r.y0)};
        FrameSetRect(info, &at, &size);
    }
}

void OnNotify(Pane& p, const FrameNotifyMsg& n) {
    if (n.childCode == GM_DECK_PANE_CHILD_TOGGLE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        // Only changes the preference. The views switch when UI_MSG_PREF_FLAG_CHANGED reports it,
        // so a change made elsewhere has the same effect.
        PrSetFlag(GM_DECK_PREF_LIST_VIEW, !ListView());
    } else if (n.childCode == GM_DECK_PANE_CHILD_LIST) {
        switch (n.notifyId) {
            case GM_CTL_SKILL_LIST_NOTIFY_SELECTION: Remember(p); break;
            case GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE:
                ASSERT_TEXT(n.p2, "dragModelDims");
                // The caller's p2 is passed on, so the bar writes its icon size straight into it
                // and the dragged image can match the slots.
                FrameSendMsg(Child(p.frame, GM_DECK_PANE_CHILD_BAR), GM_SK_BAR_MSG_GET_ICON_SIZE, nullptr, n.p2);
                break;
            case GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED:
                // Answers 1 in an outpost and 0 on other maps.
                if (n.p2) *(uint32_t*)n.p2 = IGmDeck::ReadMapType() == MISSION_MAP_OUTPOST;
                break;
            default: break;
        }
    }
}

// A message without data reads as 0, so the agent comparisons below it fail without a separate
// null test.
uint32_t Word(const void* p1, uint32_t index) { return p1 ? ((const uint32_t*)p1)[index] : 0; }

// Applies one skill message to the list. The first word of p1 is an agent for some messages and a
// skill for others, so each case reads it in its own way.
void OnSkillChange(Pane& p, uint32_t msgId, void* p1) {
    const bool controlled = p.agent && p.agent == IGmDeck::ReadControlledAgent();
    const bool hero = p.agent && IGmDeck::ReadIsHero(p.agent);
    const uint32_t list = Child(p.frame, GM_DECK_PANE_CHILD_LIST);
    switch (msgId) {
        case UI_MSG_AGENT_PROFESSION_CHANGED:
            if (hero && Word(p1, 0) == p.agent) Fill(p);
            break;
        case UI_MSG_SKILL_LEARNED:
            if (controlled && p1) {
                // Adds the one skill instead of refilling, so the other entries are not cleared
                // and built again.
                Add(list, Listed(Word(p1, 0), IGmDeck::ReadMissionVariants()));
                UpdateVisibility(p);
            }
            break;
        case UI_MSG_SKILL_BAR_REFRESH:
            // Only in this mode is the list made from the bar, so elsewhere a bar refresh leaves
            // it alone.
            if (p.agent && Word(p1, 0) == p.agent && IGmDeck::ReadChapterFive()) Fill(p);
            break;
        case UI_MSG_SKILLS_RESET:
            if (controlled) Fill(p);
            break;
        case UI_MSG_SKILL_REMOVED:
            if (controlled && p1) {
                // The server may remove a skill this pane does not list (unknown, another
                // profession's, or a sealed deck's choice).
                uint32_t copies = 0;
                FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)Word(p1, 0), &copies);
                if (!copies) {
                    LogMsgA(LOG_ERROR, "GmDeckPane: removed skill %u is not listed; dropped", Word(p1, 0));
                    break;
                }
                const GmCtlSkListEntryRec rec = {Word(p1, 0), 0};
                FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_REMOVE, (void*)&rec, nullptr);
                // Taking out the last entry must bring up the empty notice.
                UpdateVisibility(p);
            }
            break;
        case UI_MSG_UNLOCK_OTHER:
            // Unlocks concern heroes' lists only; the controlled character's list comes from other
            // sources.
            if (hero && p1) {
                Add(list, Word(p1, 0));
                UpdateVisibility(p);
            }
            break;
        case UI_MSG_UNLOCKS_RESET:
            if (hero) Fill(p);
            break;
        default: break;
    }
}

constexpr uint32_t SUBSCRIBED[] = {UI_MSG_AGENT_PROFESSION_CHANGED, UI_MSG_SKILL_LEARNED, UI_MSG_SKILL_BAR_REFRESH,
                                   UI_MSG_SKILLS_RESET,             UI_MSG_SKILL_REMOVED, UI_MSG_UNLOCK_OTHER,
                                   UI_MSG_UNLOCKS_RESET,            UI_MSG_PREF_FLAG_CHANGED, UI_MSG_SEALED_DECK_SEED,
                                   UI_MSG_SKILL_DECK_VIEW};

}  // namespace

void GmDeckPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pane* p = hdr->param ? (Pane*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // Starts with agent 0, so the first Fill gives an empty list; the skills come with
            // GM_DECK_MSG_SET_AGENT.
            p = new Pane{hdr->frameId, 0, FilterAtCreation()};
            *hdr->param = (uintptr_t)p;
            // The slot is already set, so notifications sent by children during building reach the
            // pane.
            Build(*p);
            if (p->filter.seed) IGmDeck::ShowNotice(TextCode(TEXT_SEED));
            Fill(*p);
            // Done after the first Fill, so the handlers find the children they look up.
            for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(hdr->frameId, msg);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete p;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED:
            if (p && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_NOTIFY:
            if (p && p1) OnNotify(*p, *(const FrameNotifyMsg*)p1);
            return;
        case GM_DECK_MSG_SET_AGENT:
            if (p) SetAgent(*p, (uint32_t)(uintptr_t)p1);
            return;
        case UI_MSG_PREF_FLAG_CHANGED:
            // Switching views changes only what is visible; the entries stay as they are.
            if (p && p1 && ((const PrNotify*)p1)->pref == GM_DECK_PREF_LIST_VIEW) UpdateVisibility(*p);
            return;
        case UI_MSG_SEALED_DECK_SEED:
            if (p) {
                // Show-all survives a new seed: the new record is built in full, reading the old
                // value, before it replaces the filter.
                p->filter = {(uint32_t)(uintptr_t)p1, GM_DECK_SEED_SIZE, {1, 1, 1, 1, 1}, p->filter.showAll};
                Fill(*p);
            }
            return;
        case UI_MSG_SKILL_DECK_VIEW:
            if (p && p1) {
                const GmCtlSkListDeckView& v = *(const GmCtlSkListDeckView*)p1;
                // Replaces the whole filter, show-all included, which is why the list is filled
                // again right after.
                p->filter = {v.value33, v.value34, {v.flags[0], v.flags[1], v.flags[2], v.flags[3], v.flags[4]},
                             v.chosen};
                Fill(*p);
            }
            return;
        case UI_MSG_AGENT_PROFESSION_CHANGED:
        case UI_MSG_SKILL_LEARNED:
        case UI_MSG_SKILL_BAR_REFRESH:
        case UI_MSG_SKILLS_RESET:
        case UI_MSG_SKILL_REMOVED:
        case UI_MSG_UNLOCK_OTHER:
        case UI_MSG_UNLOCKS_RESET:
            // These messages end here, whether or not they concern this pane's agent.
            if (p) OnSkillChange(*p, hdr->msgId, p1);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
