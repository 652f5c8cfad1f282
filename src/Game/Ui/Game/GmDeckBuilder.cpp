/*
 * Runs the window that ties one agent to its roster, profession, attribute and skill children.
 * Creation builds the children the content flags ask for, finds the starting agent and passes it
 * to SelectAgent, which tells the panes, refills the profession list and broadcasts the agent.
 * Roster choices and broadcasts from elsewhere go through the same function. Layout hands out the
 * client area piece by piece and gives the skills what is left. The state is a Deck held in the
 * frame's param slot from create to destroy.
 */
#include "Game/Ui/Game/GmDeckBuilder.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Game/GmDeckReads.h"
#include "Game/Ui/Game/GmPosseRoster.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkSlot.h"

// The deck builder's window: whose skills it shows (the roster's selection or the agent it
// was opened for), the drop list of secondary professions, and the layout of its panes.

void GmDeckSetAttributePanelProc(FrameProc proc);

namespace {

constexpr uint32_t TEXT_HEADER = 44161, TEXT_PROFESSION_PAIR = 44162, TEXT_UNKNOWN = 3, TEXT_HERO_ACTIVE = 10,
                   TEXT_HERO_DISABLED = 11, TEXT_TITLE = 35886, TEXT_TITLE_CHAPTER_FIVE = 78942,
                   TEXT_TITLE_WITH_NAME = 51772;
constexpr uint32_t HEADER_COLOR = 0xFFFFEAB8, HEADER_TEXT_STYLE = 8, AGENT_STYLE = 0x300,
                   AGENT_STYLE_MOBILE = 0x4300, TIP_STYLE = 0x100, SKILLS_CREATE = 8;
// 2047 is 2^11 - 1, so bits 0 to 10 are set.
constexpr uint32_t ALL_PROFESSIONS = 2047, PREF_ATTRIBUTES_SEEN = 49, TEMPLATES_MSG_CREATED = 86;
constexpr uint32_t BAR_HOTKEY_NONE = 8;
constexpr int32_t DROP_LEAVES_BAR = 5;
// MIN_WIDTH keeps the drop list's width above zero when the menu and header leave it no room.
constexpr float ROSTER_GAP = 3.0f, HEADER_GAP = 10.0f, LIST_GAP = 5.0f, PANE_GAP = 6.0f, MIN_WIDTH = 0.000001f;

// Read when a window builds its children, so setting it later does not change a window that is
// already open.
FrameProc s_templateMenu;

// One per window, owned by the frame's param slot. An agent of 0 means none is chosen; the content
// flags do not change after creation.
struct Deck {
    uint32_t frame;
    uint32_t agent;
    uint32_t content;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }
bool Has(const Deck& d, uint32_t flag) { return (d.content & flag) != 0; }

const char16_t* ProfessionName(uint32_t profession) { return TextCode(ConstCharGetProfessionName(profession)); }

// Rebuilds the whole list from the agent's present professions, so it can be called again after a
// change. Windows built without the drop list return at once.
void FillProfessions(const Deck& d) {
    const uint32_t list = Child(d.frame, GM_DECK_CHILD_PROFESSION);
    if (!list) return;
    CtlDropListClear(list);
    uint32_t primary = IGmDeck::ReadPrimary(d.agent), secondary = IGmDeck::ReadSecondary(d.agent);
    // The professions are the server's, and may not have come yet (read as past the table): an
    // agent not described has none, and one given as both counts as the primary alone.
    if (primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS) {
        LogMsg(LOG_DEBUG, u"GmDeckBuilder: agent %u has no professions yet", d.agent);
        // With both set to 0, entry 0 counts as the current secondary, and the unknown text stands
        // in for the primary's name.
        primary = secondary = 0;
    } else if (primary && primary == secondary) {
        LogMsg(LOG_ERROR, u"GmDeckBuilder: agent %u has profession %u as both; no secondary shown", d.agent, primary);
        secondary = 0;
    }
    const bool hero = IGmDeck::ReadIsHero(d.agent);
    // A hero is offered every profession bit; for other agents the bits come from the character's
    // open professions.
    const uint32_t open = hero ? ALL_PROFESSIONS : IGmDeck::ReadProfessionsOpen(d.agent);
    int32_t selected = -1;
    for (uint32_t p = 0; p < CHAR_PROFESSIONS; ++p) {
        // The current secondary is listed even if its bit is clear, so that there is an entry to
        // select. Others must be nonzero, differ from the primary and be open. With primary 1,
        // secondary 3 and bits 1, 3 and 5 set, the list holds 3 and 5.
        if (p != secondary && !(p && p != primary && (open >> p & 1))) continue;
        const char16_t* primaryName = primary < CHAR_PROFESSIONS && primary ? ProfessionName(primary) : nullptr;
        Array<char16_t> text;
        // Entry 0 means no secondary and shows the primary's name alone; the others show a pair of
        // names.
        if (p == 0)
            TextAppendCoded(&text, primaryName ? primaryName : TextCode(TEXT_UNKNOWN));
        else
            TextCodeFormatToBuffer(&text, TEXT_PROFESSION_PAIR, TEXT_PARAM_CODED1,
                                   primaryName ? primaryName : TextCode(TEXT_UNKNOWN), TEXT_PARAM_CODED2,
                                   ProfessionName(p), TEXT_PARAM_END);
        if (hero) TextAppend(&text, IGmDeck::ReadHeroFlag(d.agent) ? TEXT_HERO_DISABLED : TEXT_HERO_ACTIVE);
        // Taken before the item is added, so the count equals the index the item is about to get.
        if (p == secondary) selected = (int32_t)CtlDropListGetCount(list);
        // The item's value is the profession, which OnNotify reads back; positions do not match
        // professions because some are skipped.
        CtlDropListAddItem(list, text.Ptr(), p);
    }
    // An agent the character client has no professions for has nothing to choose from.
    if (selected >= 0) CtlSendMsg96(list, (uintptr_t)selected);
    // The choice can be used only in an outpost, and only when there is something besides the
    // current entry.
    FrameEnable(list, IGmDeck::ReadMapType() == MISSION_MAP_OUTPOST && CtlDropListGetCount(list) > 1);
}

// Does nothing when the agent stays the same. That test also ends the echo: the broadcast at the
// end reaches this window's own handler with the agent already stored.
void SelectAgent(Deck& d, uint32_t agent) {
    if (agent == d.agent) return;
    d.agent = agent;
    for (uint32_t code : {GM_DECK_CHILD_ATTRIBUTES, GM_DECK_CHILD_SKILLS, GM_DECK_CHILD_TIP, GM_DECK_CHILD_TEMPLATES})
        if (const uint32_t child = Child(d.frame, code))
            FrameSendMsg(child, GM_DECK_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    FillProfessions(d);
    // Only a window created with the full mask sets its title; one with chosen panes leaves the
    // title alone.
    if (d.content == GM_DECK_CONTENT_ALL) {
        const char16_t* title = TextCode(IGmDeck::ReadChapterFive() ? TEXT_TITLE_CHAPTER_FIVE : TEXT_TITLE);
        const uint32_t roster = Child(d.frame, GM_DECK_CHILD_ROSTER);
        if (roster && FrameIsShown(roster)) {
            // Holds the title in a buffer of its own while the name is read and the two are
            // formatted together.
            Array<char16_t> kept;
            TextAppendCoded(&kept, title);
            const char16_t* name = IGmDeck::ReadAgentName(agent);
            title = TextCodeFormat(TEXT_TITLE_WITH_NAME, TEXT_PARAM_CODED1, kept.Ptr(), TEXT_PARAM_CODED2,
                                   name ? name : TextCode(TEXT_UNKNOWN), TEXT_PARAM_END);
        }
        FrameSetTitle(d.frame, title);
    }
    // Sent last, when the window's own children already follow the new agent.
    FrameBroadcastMsg(UI_MSG_DECK_SKILL_BAR_DARKEN, (void*)(uintptr_t)agent, nullptr);
}

// Creates only the children the flags ask for. The other functions look children up by code and
// must cope with a missing one.
void Build(Deck& d) {
    const uint32_t frame = d.frame;
    const bool mobile = IGmDeck::ReadMobileHud();
    if (Has(d, GM_DECK_CONTENT_ATTRIBUTES)) {
        FrameCreate(frame, 0, GM_DECK_CHILD_ATTRIBUTES, GmDeckAttribPaneProc, nullptr, nullptr);
        PrSetFlag(PREF_ATTRIBUTES_SEEN, 0);
    }
    if (Has(d, GM_DECK_CONTENT_PROFESSION)) {
        FrameCreate(frame, 0, GM_DECK_CHILD_PROFESSION, UiCtlDropListProc, nullptr, nullptr);
        const uint32_t header =
            FrameCreate(frame, 0, GM_DECK_CHILD_HEADER, CtlTextProc, (void*)TextCode(TEXT_HEADER), nullptr);
        // The message takes the address of the colour, not the colour itself.
        FrameSendMsg(header, CTL_TEXT_MSG_SET_COLOR, (void*)&HEADER_COLOR, nullptr);
        FrameSetTextStyle(header, HEADER_TEXT_STYLE);
        // The child exists even without a menu class, as an empty frame, and only a real menu
        // class gets the created message.
        const uint32_t menu = FrameCreate(frame, 0, GM_DECK_CHILD_TEMPLATES,
                                          s_templateMenu ? s_templateMenu : FrameDefProc, nullptr, nullptr);
        if (s_templateMenu) FrameSendMsg(menu, TEMPLATES_MSG_CREATED, nullptr, nullptr);
    }
    if (Has(d, GM_DECK_CONTENT_ROSTER)) {
        FrameCreate(frame, mobile ? AGENT_STYLE_MOBILE : AGENT_STYLE, GM_DECK_CHILD_AGENT, FrameDefProc, nullptr,
                    nullptr);
        FrameCreate(frame, 0, GM_DECK_CHILD_ROSTER, GmPosseRosterProc, nullptr, nullptr);
    }
    if (Has(d, GM_DECK_CONTENT_SKILLS)) {
        const uint32_t create = SKILLS_CREATE;
        FrameCreate(frame, 0, GM_DECK_CHILD_SKILLS, GmDeckPaneProc, (void*)&create, nullptr);
    }
    // The tip pane exists only with the mobile HUD, so other code has to test for it.
    if (mobile) FrameCreate(frame, TIP_STYLE, GM_DECK_CHILD_TIP, FrameDefProc, nullptr, nullptr);
    // Hides everything but the skills (5) and the tip (6). The children are hidden, not left out,
    // so the roster can still be asked for its selection in Create.
    if (IGmDeck::ReadChapterFive())
        for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 7u})
            if (const uint32_t child = Child(frame, code)) FrameShow(child, false);
}

// With avail the frame is measured against the room it is offered, otherwise by its natural size.
// Frame 0 gives a zero size, so absent children take no space.
MathVec2 Desired(uint32_t frame, const MathVec2* avail = nullptr) {
    MathVec2 size = {};
    if (frame && avail)
        FrameGetDesiredSize(&size, frame, avail);
    else if (frame)
        FrameGetNaturalSize(&size, frame);
    return size;
}

// r is the space still free, with y growing upward. Each block takes its share and shrinks r, so
// the order of the blocks decides who stands where, and the skills must come last to get the rest.
void Layout(const Deck& d, const FrameSizedMsg& m) {
    const uint32_t frame = d.frame;
    const bool mobile = IGmDeck::ReadMobileHud();
    MathRect r = {0.0f, 0.0f, m.clientW, m.clientH};
    const uint32_t roster = Child(frame, GM_DECK_CHILD_ROSTER), agentPane = Child(frame, GM_DECK_CHILD_AGENT);
    // Both children are placed when either is shown, so the space of the hidden one is taken as
    // well.
    if (roster && agentPane && (FrameIsShown(roster) || FrameIsShown(agentPane))) {
        for (uint32_t child : {roster, agentPane}) {
            const MathVec2 size = Desired(child);
            // The mobile HUD sets the two as full-height columns from the left. Otherwise they are
            // full-width rows from the top, with a gap below the roster only.
            if (mobile) {
                const MathVec2 at = {r.x0, r.y0}, tall = {size.x, r.y1 - r.y0};
                FrameSetRect(child, &at, &tall);
                r.x0 += size.x + ROSTER_GAP;
            } else {
                const MathVec2 at = {r.x0, r.y1 - size.y}, wide = {r.x1 - r.x0, size.y};
                FrameSetRect(child, &at, &wide);
                r.y1 -= size.y + (child == roster ? ROSTER_GAP : 0.0f);
            }
        }
    }
    const uint32_t drop = Child(frame, GM_DECK_CHILD_PROFESSION), header = Child(frame, GM_DECK_CHILD_HEADER),
                   menu = Child(frame, GM_DECK_CHILD_TEMPLATES);
    const auto shown = [](uint32_t f) { return f && FrameIsShown(f); };
    // One visible control is enough to reserve the row, which is as high as the tallest of the
    // three.
    if (shown(drop) || shown(header) || shown(menu)) {
        const MathVec2 menuSize = Desired(menu), headerSize = Desired(header), dropSize = Desired(drop);
        const float row = std::max({menuSize.y, headerSize.y, dropSize.y});
        const auto place = [&](uint32_t f, float x, MathVec2 size) {
            if (!f) return;
            // Centres a control in the row. With the free top at 300, a row of 24 and a control of
            // 16, y is 300 - 24 + 4 = 280.
            const MathVec2 at = {x, r.y1 - row + (row - size.y) / 2.0f};
            FrameSetRect(f, &at, &size);
        };
        const float menuX = r.x0 + 1.0f, headerX = menuX + menuSize.x + HEADER_GAP;
        const float dropX = headerX + headerSize.x + LIST_GAP;
        place(menu, menuX, menuSize);
        place(header, headerX, headerSize);
        // The drop list takes the width that remains to the right of the header.
        place(drop, dropX, {std::max(MIN_WIDTH, r.x1 - dropX), dropSize.y});
        r.y1 -= row;
    }
    if (const uint32_t attributes = Child(frame, GM_DECK_CHILD_ATTRIBUTES); shown(attributes)) {
        // The attribute pane is measured against the free space, because the height it wants may
        // depend on the room it gets.
        const MathVec2 room = {r.x1 - r.x0, std::max(0.0f, r.y1 - r.y0)};
        const MathVec2 size = Desired(attributes, &room);
        const MathVec2 at = {r.x0, r.y1 - size.y}, wide = {r.x1 - r.x0, size.y};
        FrameSetRect(attributes, &at, &wide);
        r.y1 -= size.y + PANE_GAP;
    }
    if (const uint32_t tip = Child(frame, GM_DECK_CHILD_TIP); shown(tip)) {
        // The tip takes a quarter of the whole client height from the bottom, not a quarter of
        // what is left: 100 of 400, however much the rows above used.
        const MathVec2 at = {r.x0, r.y0}, size = {r.x1 - r.x0, m.clientH / 4.0f};
        FrameSetRect(tip, &at, &size);
        r.y0 += size.y + PANE_GAP;
    }
    if (const uint32_t skills = Child(frame, GM_DECK_CHILD_SKILLS); shown(skills)) {
        // Clamped because the earlier blocks may have used more than the client area has.
        const MathVec2 at = {r.x0, r.y0}, size = {std::max(0.0f, r.x1 - r.x0), std::max(0.0f, r.y1 - r.y0)};
        FrameSetRect(skills, &at, &size);
    }
}

// Returns false when it has no size to give, and the message then goes to the default procedure.
// When both flags are set, the roster decides and the profession row is not measured.
bool Measure(const Deck& d, const FrameMeasureMsg& m) {
    if (!IGmDeck::ReadMobileHud()) return false;
    if (Has(d, GM_DECK_CONTENT_ROSTER)) {
        const MathVec2 roster = Desired(Child(d.frame, GM_DECK_CHILD_ROSTER));
        *m.result = {roster.x + Desired(Child(d.frame, GM_DECK_CHILD_AGENT)).x + ROSTER_GAP, roster.y};
        return true;
    }
    if (Has(d, GM_DECK_CONTENT_PROFESSION)) {
        // 16 is the sum of the row's fixed spaces in Layout: 1 before the menu, 10 before the
        // header and 5 before the drop list. A change to those gaps needs a change here.
        float width = 16.0f, height = 0.0f;
        for (uint32_t code : {GM_DECK_CHILD_PROFESSION, GM_DECK_CHILD_HEADER, GM_DECK_CHILD_TEMPLATES}) {
            const MathVec2 size = Desired(Child(d.frame, code));
            width += size.x;
            height = std::max(height, size.y);
        }
        *m.result = {width, height};
        return true;
    }
    return false;
}

void OnNotify(Deck& d, const FrameNotifyMsg& n) {
    if (n.childCode == GM_DECK_CHILD_PROFESSION && n.notifyId == 7) {
        const int32_t index = CtlDropListGetSelection(n.frameId);
        // Only sends the request. The list is refilled when a profession message for this agent
        // arrives.
        if (index >= 0) IGmDeck::SendSecondaryProfession(d.agent, CtlDropListGetItemValue(n.frameId, (uint32_t)index));
    } else if (n.childCode == GM_DECK_CHILD_ROSTER && n.notifyId == GM_POSSE_ROSTER_NOTIFY_CHOSEN) {
        SelectAgent(d, (uint32_t)(uintptr_t)n.p1);
    }
}

// The children come first, because the roster is asked which agent it selected. Its answer
// overrides the agent the window was opened for. Without a roster that agent is used directly, but
// only if there is a skill pane.
void Create(Deck& d) {
    Build(d);
    uint32_t agent = 0;
    if (const uint32_t roster = Child(d.frame, GM_DECK_CHILD_ROSTER)) {
        if (d.agent) FrameSendMsg(roster, GM_POSSE_ROSTER_MSG_SELECT, (void*)(uintptr_t)d.agent, nullptr);
        FrameSendMsg(roster, GM_POSSE_ROSTER_MSG_GET_SELECTED, nullptr, &agent);
    } else if (Has(d, GM_DECK_CONTENT_SKILLS)) {
        agent = d.agent;
    }
    // Cleared so that SelectAgent does not take the starting agent for the current one and return
    // early. If no agent was found, it returns at once and nothing is filled or broadcast.
    d.agent = 0;
    SelectAgent(d, agent);
}

constexpr uint32_t SUBSCRIBED[] = {UI_MSG_PROFESSION_BITS_CHANGED, UI_MSG_AGENT_PROFESSION_CHANGED,
                                   UI_MSG_DECK_SKILL_BAR_DARKEN, UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN,
                                   UI_MSG_PREF_FLAG_CHANGED};

}  // namespace

// Call it before a window is created, since the menu class is read while the children are built.
void GmDeckBuilderSetPaneProcs(FrameProc attributePanel, FrameProc templateMenu) {
    GmDeckSetAttributePanelProc(attributePanel);
    s_templateMenu = templateMenu;
}

void GmDeckBuilderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Deck* d = hdr->param ? (Deck*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const GmDeckBuilderCreate* create = p1 ? *(const GmDeckBuilderCreate* const*)p1 : nullptr;
            // No parameter and flags of 0 both mean everything. Naming the four single flags gives
            // 0x1B, which creates the same children but does not equal the full mask that
            // SelectAgent tests for the title.
            const uint32_t content = create && create->contentFlags ? create->contentFlags : GM_DECK_CONTENT_ALL;
            d = new Deck{hdr->frameId, create ? create->agent : 0, content};
            *hdr->param = (uintptr_t)d;
            // The slot is already filled here, so a message a child sends while it is being built
            // can find the deck.
            Create(*d);
            // Subscribes once the children and the agent are in place, so that these messages meet
            // a finished window.
            for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(hdr->frameId, msg);
            break;
        }
        case FRAME_MSG_DESTROY:
            if (d) {
                // The agent is cleared before the broadcast, whose null p1 says that no agent is
                // chosen. This window's own handler ignores a null p1.
                d->agent = 0;
                FrameBroadcastMsg(UI_MSG_DECK_SKILL_BAR_DARKEN, nullptr, nullptr);
            }
            delete d;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_DRAG_OVER:
            // A skill dragged from the bar onto the window leaves the bar, in an outpost.
            if (d && p1) {
                const FrameDragMsg& m = *(const FrameDragMsg*)p1;
                const GmSkSlotDrag* drag = (const GmSkSlotDrag*)m.data;
                // The result is written only when all conditions hold and is otherwise left as it
                // came. A hotkey index of 8, one past the last slot 0 to 7, marks a skill that
                // does not come from the bar.
                if (m.value == MOUSE_OP_DRAG_SKILL && drag && drag->hotKeyIndex != BAR_HOTKEY_NONE && m.resultOut &&
                    IGmDeck::ReadMapType() == MISSION_MAP_OUTPOST)
                    *m.resultOut = DROP_LEAVES_BAR;
                return;
            }
            break;
        case FRAME_MSG_NOTIFY:
            if (d && p1) {
                OnNotify(*d, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_SIZED:
            if (d && p1) Layout(*d, *(const FrameSizedMsg*)p1);
            return;
        case FRAME_MSG_MEASURE:
            // Falls through to the default procedure when Measure has no size to give.
            if (d && p1 && Measure(*d, *(const FrameMeasureMsg*)p1)) return;
            break;
        case UI_MSG_PROFESSION_BITS_CHANGED:
        case UI_MSG_AGENT_PROFESSION_CHANGED:
            // p1 points to data that begins with the agent id; changes of other agents do not
            // concern the list.
            if (d && p1 && *(const uint32_t*)p1 == d->agent) FillProfessions(*d);
            return;
        case UI_MSG_PREF_FLAG_CHANGED:
            if (d && p1 && ((const PrNotify*)p1)->pref == GM_DECK_PREF_LIST_VIEW) {
                if (const uint32_t tip = Child(hdr->frameId, GM_DECK_CHILD_TIP))
                    FrameShow(tip, ((const PrNotify*)p1)->value != 0);
                // Showing or hiding the tip changes the space left for the skills, so the panes
                // must be placed again.
                FrameInvalidateLayout(hdr->frameId);
            }
            return;
        case UI_MSG_DECK_SKILL_BAR_DARKEN:
            // Here p1 is the agent id itself, not a pointer to it. A null p1 leaves the window on
            // its present agent.
            if (d && p1 && (uint32_t)(uintptr_t)p1 != d->agent) SelectAgent(*d, (uint32_t)(uintptr_t)p1);
            return;
        case UI_MSG_DECK_QUERY_SKILL_BAR_DARKEN:
            ASSERT_TEXT(p2, "agentId");
            ASSERT_TEXT(!FrameIsDestroying(hdr->frameId), "!FrameIsDestroying(m_frameId)");
            // p2 is the caller's variable for the answer; it gets 0 while no agent is chosen.
            if (d) *(uint32_t*)p2 = d->agent;
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
