// The hero and henchman pages of the party search: a scrolling selectable list of the
// account's heroes (by primary profession, newly unlocked ones at the end) or of the
// henchmen hireable here (by agent id), each row marked while that hero or henchman is in
// the party. A notice about a hero or henchman the page has no row for (the server may name
// one the character client did not pool) is logged and left alone.
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"

namespace {

// Builds both pages from one list class and one row class; the subclasses supply the notices, the
// filling, the marking and the row label. Creation fills the list first and marks the party
// members second, since marking looks up existing rows. Later notices reach Handle, which marks
// afresh on UI_OWN_PARTY and passes other messages to the subclass's OnUi. Clicks go the other
// way: a row notifies the list control, the control the page, and the page the window. One id
// serves as list code, create parameter and reported selection.
constexpr uint32_t VIEW_STYLE = 0x20000, PAGE_STYLE = 0x1C000, TEXT_STYLE = 0x80000;
constexpr uint32_t TEXT_LABEL = 1222, TEXT_IN_PARTY = 57760;
constexpr uint32_t GAMEPAD_FLAGS_ENTRY = 48;
constexpr int32_t DEPTH_SELECTION = -1;
constexpr uint32_t COLOR_SELECTED = 0xFFFFEAB8, COLOR_SELECTED_IN = 0xFFB4B4B4, COLOR_PLAIN = 0xFFF0F0F0,
                   COLOR_PLAIN_IN = 0xFFA0A0A0;
// Independent bits: 0x3 is a selected row whose agent is in the party.
constexpr uint32_t STATE_IN_PARTY = 0x1, STATE_SELECTED = 0x2;
// Inclusive bounds of the passes CHeroList::Fill makes; a hero whose primary profession lies
// outside 1 to 10 gets no row there.
constexpr uint32_t PROFESSIONS_FIRST = 1, PROFESSIONS_LAST = 10;
constexpr float ROW_HEIGHT = 24.0f;

// What p1 holds differs by notice: an id packed into the pointer, or the address of a record.
// Check the message id before following p1.
enum : uint32_t {
    UI_HENCHMAN_HIREABLE = 0x10000036,
    UI_HENCHMAN_GONE = 0x10000037,
    UI_HERO_JOINED = 0x10000038,
    UI_HERO_ADDED = 0x10000039,
    UI_HERO_LEFT = 0x1000003B,
    UI_OWN_PARTY = 0x10000114,
    UI_HENCHMAN_ROW_ADDED = 0x1000011B,
    UI_HENCHMAN_ROW_REMOVED = 0x1000011C,
    UI_HENCHMEN_CLEARED = 0x1000011D,
};

// The party client's row notices: the party, then the row (its first word the agent id).
struct RowNote {
    // 0 stands for the own party.
    uint32_t partyId;
    const void* row;
};

// A row: its label, the in-party marker and the selection highlight.
class CAgentEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        ASSERT_TEXT(p1, "msg.createParam");
        // p1 points at the create parameter, and that parameter is itself the id packed into a
        // pointer, so one dereference is enough. An id of 0 is refused, as 0 means no selection.
        m_id = (uint32_t)(uintptr_t) * (void* const*)p1;
        ASSERT_TEXT(m_id, "msg.createParam");
        const uint32_t f = m_frameId;
        FrameCreate(f, TEXT_STYLE, PT_SEARCH_AGENT_CHILD_LABEL, CtlTextProc, nullptr, nullptr);
        // The marker's text is set once here; afterwards Colors just shows or hides it.
        FrameCreate(f, TEXT_STYLE | FRAME_STYLE_HIDDEN, PT_SEARCH_AGENT_CHILD_MARKER, CtlTextProc,
                    (void*)TextCode(TEXT_IN_PARTY), nullptr);
        const uint32_t selection =
            FrameCreate(f, 0, PT_SEARCH_AGENT_CHILD_SELECTION, GmCtlSelectionProc, nullptr, nullptr);
        FrameSetDepthLayer(selection, DEPTH_SELECTION);
        FrameSetGamepadFlags(f, GAMEPAD_FLAGS_ENTRY, 0);
        // Label is virtual and reads m_id, so it is called from here, after the id is stored, and
        // not from a constructor, where the subclass's version could not run.
        CtlTextSetCodedText(Child(PT_SEARCH_AGENT_CHILD_LABEL), Label());
        Colors();
    }

    // Counts a left press over the row and ignores the rest. A press flagged as a double click
    // sends the double-click notification in place of the selection request.
    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || m->button != FRAME_BUTTON_LEFT || !m->over) return;
        FrameNotifyParent(m_frameId,
                          (m->source & FRAME_POINTER_DOUBLE_CLICK) ? PT_SEARCH_ENTRY_NOTIFY_DOUBLE_CLICK
                                                                   : CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,
                          nullptr, nullptr);
    }

    void OnMouseFocus(void* p1) override {
        FrameSendMsg(Child(PT_SEARCH_AGENT_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_HOVER, p1, nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        // Of the 24 units of row height the highlight gets 20 (2 off at top and bottom), and the
        // second inset leaves 16 for the label and the marker.
        FrameInsetMargins(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &r);
        // A copy, so that placing the highlight does not use up the rectangle the texts are placed
        // in.
        MathRect whole = r;
        FrameSetMargins(Child(PT_SEARCH_AGENT_CHILD_SELECTION), 0x60, &whole, nullptr);
        FrameInsetMargins(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &r);
        FrameInsetMargins(4.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &r);
        const uint32_t marker = Child(PT_SEARCH_AGENT_CHILD_MARKER);
        // The marker goes before the label so that the label takes the remaining width; a hidden
        // marker takes no room.
        if (FrameIsShown(marker)) FrameSetMargins(marker, 0x8A, &r, nullptr);
        FrameSetMargins(Child(PT_SEARCH_AGENT_CHILD_LABEL), 0x22, &r, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, ROW_HEIGHT};
    }

    // Sees each message the row gets, before the base class does. The early return keeps messages
    // other than the three named here from recolouring the row and invalidating its layout.
    void Handle(uint32_t msgId, void* p1) {
        uint32_t state = m_state;
        if (msgId == CTL_FRAME_LIST_ITEM_MSG_DESELECT) state &= ~STATE_SELECTED;
        else if (msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT) state |= STATE_SELECTED;
        else if (msgId == PT_SEARCH_AGENT_MSG_IN_PARTY) state = p1 ? state | STATE_IN_PARTY : state & ~STATE_IN_PARTY;
        else return;
        m_state = state;
        Colors();
    }

protected:
    virtual const char16_t* Label() = 0;
    uint32_t m_id = 0;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Brings the children in line with m_state, so it has to run after each change of it.
    void Colors() {
        const bool selected = m_state & STATE_SELECTED, in = m_state & STATE_IN_PARTY;
        FrameSendMsg(Child(PT_SEARCH_AGENT_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_SELECTED,
                     (void*)(uintptr_t)selected, nullptr);
        // Example: state 0x3 gives COLOR_SELECTED_IN, 0x1 gives COLOR_PLAIN_IN, and 0x0 gives
        // COLOR_PLAIN. The marker needs no more than the two in-party colours because it is hidden
        // otherwise.
        const uint32_t label =
            selected ? (in ? COLOR_SELECTED_IN : COLOR_SELECTED) : (in ? COLOR_PLAIN_IN : COLOR_PLAIN);
        const uint32_t marker = selected ? COLOR_SELECTED_IN : COLOR_PLAIN_IN;
        CtlSendMsg89(Child(PT_SEARCH_AGENT_CHILD_LABEL), (uintptr_t)&label);
        CtlSendMsg89(Child(PT_SEARCH_AGENT_CHILD_MARKER), (uintptr_t)&marker);
        FrameShow(Child(PT_SEARCH_AGENT_CHILD_MARKER), in);
        // Showing or hiding the marker changes the width left for the label, so OnSized has to
        // place them again.
        FrameInvalidateLayout(m_frameId);
    }

    uint32_t m_state = 0;
};

class CHeroEntry : public CAgentEntry {
    const char16_t* Label() override {
        IPtSearch::Hero hero = {};
        // The hero's data must be readable when the row is made; CHeroList::OnUi tests the same
        // read before it adds a row.
        ASSERT_TEXT(IPtSearch::ReadHero(m_id, &hero), "charHeroData");
        Array<char16_t> profession;
        TextAppendCoded(&profession, IPtSearch::ReadProfessionText(hero.primary, hero.secondary, hero.level));
        // A hero with a name of its own shows it as a plain string; with a null or empty name the
        // coded name text for the hero id takes its place.
        if (hero.name && hero.name[0])
            return TextCodeFormat(TEXT_LABEL, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_STR1, hero.name,
                                  TEXT_PARAM_END);
        return TextCodeFormat(TEXT_LABEL, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_CODED2,
                              IPtSearch::ReadHeroNameText(m_id), TEXT_PARAM_END);
    }
};

// Labels itself from the agent's data by id; a missing name becomes an empty string, so the row
// still appears with its profession.
class CHenchmanEntry : public CAgentEntry {
    const char16_t* Label() override {
        Array<char16_t> profession;
        TextAppendCoded(&profession, IPtSearch::ReadAgentProfessionText(m_id));
        const char16_t* name = IPtSearch::ReadAgentName(m_id);
        return TextCodeFormat(TEXT_LABEL, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_STR1, name ? name : u"",
                              TEXT_PARAM_END);
    }
};

// A page: the view with its selectable list, the selection and the window's notifications.
class CAgentList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t view =
            FrameCreate(m_frameId, VIEW_STYLE, PT_SEARCH_AGENT_LIST_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
        // List() finds the list as this view's page, so the page must be set before Fill adds rows
        // to it.
        CtlViewSetPage(view, PAGE_STYLE, CtlFrameListSelectProc, nullptr);
        FramePushClass(view, UiCtlFrameArtProc, 0);
        Fill();
        MarkParty();
        // Subscribing comes last, so the notices find a list that is already filled and marked.
        for (uint32_t msg : Msgs()) FrameSubscribeMsg(m_frameId, msg);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != PT_SEARCH_AGENT_LIST_CHILD_VIEW) return;
        if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED || n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
            uint32_t code = 0;
            // The selection is asked of the list, not taken from the notification, so select and
            // deselect share one path and an empty selection becomes 0. It is stored before the
            // window is told, so a selection query made during the notification gets the new id.
            m_selected = CtlFrameListGetSelection(List(), &code) ? code : 0;
            FrameNotifyParent(m_frameId, PT_SEARCH_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)m_selected, nullptr);
        } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
            // The list wraps a row's notification in its own: n->p1 points at the message the row
            // sent.
            const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
            if (item && item->notifyId == PT_SEARCH_ENTRY_NOTIFY_DOUBLE_CLICK)
                FrameNotifyParent(m_frameId, PT_SEARCH_LIST_NOTIFY_ACTIVATED, nullptr, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, PT_SEARCH_AGENT_LIST_CHILD_VIEW), 0x60, &r, nullptr);
    }

    // Receives plain frame messages as well as the subscribed notices, so OnUi must check the
    // message id before it follows p1.
    void Handle(uint32_t msgId, void* p1, void* p2) {
        if (msgId == PT_SEARCH_LIST_MSG_SELECTION) {
            ASSERT_TEXT(p2, "selection");
            *(uint32_t*)p2 = m_selected;
            return;
        }
        if (msgId == UI_OWN_PARTY) MarkParty();
        else OnUi(msgId, p1);
    }

protected:
    uint32_t List() const { return CtlViewGetPage(FrameGetChild(m_frameId, PT_SEARCH_AGENT_LIST_CHILD_VIEW)); }
    // The id is both the list code, by which the row is found later, and the row's create
    // parameter.
    void Add(uint32_t id, FrameProc proc) { CtlFrameListAddItem(List(), 0, id, proc, (void*)(uintptr_t)id); }
    // A missing row is left alone in both cases; quiet merely drops the log line. The hero page
    // passes false and the henchman page true.
    void SetInParty(uint32_t id, bool in, bool quiet) {
        const uint32_t entry = CtlFrameListGetItemFrameId(List(), id);
        if (!entry) {
            if (!quiet) LogMsgA(LOG_ERROR, "PartySearch: no row for %u to mark; left alone", id);
            return;
        }
        FrameSendMsg(entry, PT_SEARCH_AGENT_MSG_IN_PARTY, (void*)(uintptr_t)in, nullptr);
    }
    // Walks the list by asking for the item after the last code. In an empty list frame stays 0
    // and the loop does not start.
    void ClearInParty() {
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            FrameSendMsg(frame, PT_SEARCH_AGENT_MSG_IN_PARTY, nullptr, nullptr);
            // The next call writes to code, so the position to continue from is copied first;
            // frame is zeroed so that a call that finds no further item ends the loop.
            const uint32_t after = code;
            frame = 0;
            CtlFrameListGetItem(List(), CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
    }

    virtual std::vector<uint32_t> Msgs() = 0;
    virtual void Fill() = 0;
    virtual void MarkParty() = 0;
    virtual void OnUi(uint32_t msgId, void* p1) = 0;

    // The selected row's id, 0 for none; OnNotify is the one place that changes it.
    uint32_t m_selected = 0;
};

class CHeroList : public CAgentList {
    std::vector<uint32_t> Msgs() override { return {UI_HERO_JOINED, UI_HERO_ADDED, UI_HERO_LEFT, UI_OWN_PARTY}; }
    void Fill() override {
        // Read once, then passed over once per profession. Heroes with the same primary keep the
        // order they were read in: primaries 3, 1, 3 are listed as 1, 3, 3.
        const std::vector<IPtSearch::Hero> heroes = IPtSearch::ReadHeroes();
        for (uint32_t profession = PROFESSIONS_FIRST; profession <= PROFESSIONS_LAST; ++profession)
            for (const IPtSearch::Hero& hero : heroes)
                if (hero.primary == profession) Add(hero.hero, PtSearchHero);
    }
    // Clears first, so that a hero who left the party without a notice of its own loses the mark
    // too.
    void MarkParty() override {
        ClearInParty();
        for (uint32_t hero : IPtSearch::ReadPartyHeroes()) SetInParty(hero, true, false);
    }
    void OnUi(uint32_t msgId, void* p1) override {
        if (msgId != UI_HERO_JOINED && msgId != UI_HERO_LEFT && msgId != UI_HERO_ADDED) return;
        // Each record starts with the hero id.
        const uint32_t hero = p1 ? *(const uint32_t*)p1 : 0;
        // A null record gives hero 0. No row has that id, so joined and left end in the log line
        // of SetInParty, and an added 0 is dropped.
        if (msgId != UI_HERO_ADDED) SetInParty(hero, msgId == UI_HERO_JOINED, false);
        else if (hero && !CtlFrameListGetItemFrameId(List(), hero)) {
            // The entry labels itself from the hero's data, which the server may not have
            // described (or the player tables let go of).
            IPtSearch::Hero data = {};
            // Has to be tested before Add, because the new row's Label asserts the same read.
            if (!IPtSearch::ReadHero(hero, &data)) {
                LogMsgA(LOG_ERROR, "Party search: added hero %u has no hero data; not listed", hero);
                return;
            }
            // The row starts unmarked; a joined or own-party notice marks it.
            Add(hero, PtSearchHero);
        }
    }
};

class CHenchmanList : public CAgentList {
    std::vector<uint32_t> Msgs() override {
        return {UI_HENCHMAN_HIREABLE,  UI_HENCHMAN_GONE,        UI_OWN_PARTY,
                UI_HENCHMAN_ROW_ADDED, UI_HENCHMAN_ROW_REMOVED, UI_HENCHMEN_CLEARED};
    }
    void Fill() override {
        // Nothing is sorted here: the rows stand in the order ReadHenchmen returns, and later
        // arrivals go through the same Add.
        for (uint32_t agent : IPtSearch::ReadHenchmen()) Add(agent, PtSearchHenchman);
    }
    void MarkParty() override {
        ClearInParty();
        // The index runs up until the party client has no row for it, so the count is not needed
        // beforehand. Party 0 is the own one.
        for (uint32_t i = 0;; ++i) {
            const PartyCliHenchman* row = PartyCliGetHenchman(0, i);
            if (!row) break;
            SetInParty(row->agentId, true, true);
        }
    }
    void OnUi(uint32_t msgId, void* p1) override {
        // The character client posts the agent id itself; the party client a record whose
        // first word is the party (0: the own one).
        const uint32_t agent = (uint32_t)(uintptr_t)p1;
        if (msgId == UI_HENCHMAN_HIREABLE) {
            // A repeated notice finds the existing row and adds no second one under the same code.
            if (agent && !CtlFrameListGetItemFrameId(List(), agent)) Add(agent, PtSearchHenchman);
            return;
        }
        if (msgId == UI_HENCHMAN_GONE) {
            if (!CtlFrameListGetItemFrameId(List(), agent)) {
                LogMsgA(LOG_ERROR, "PartySearch: henchman %u left the hireable list without a row", agent);
                return;
            }
            FrameSendMsg(List(), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)agent, nullptr);
            return;
        }
        if (msgId != UI_HENCHMEN_CLEARED && msgId != UI_HENCHMAN_ROW_ADDED && msgId != UI_HENCHMAN_ROW_REMOVED) return;
        const uint32_t* words = (const uint32_t*)p1;
        // A notice about another party must not touch the marks, which stand for the own party.
        if (!words || words[0] != 0) return;
        if (msgId == UI_HENCHMEN_CLEARED) {
            ClearInParty();
        } else if (msgId == UI_HENCHMAN_ROW_ADDED) {
            // An added row arrives as a pointer to the party client's row, whose first word is the
            // agent id; a null pointer marks nothing.
            const RowNote* row = (const RowNote*)p1;
            if (row->row) SetInParty(*(const uint32_t*)row->row, true, true);
        } else if (msgId == UI_HENCHMAN_ROW_REMOVED) {
            // A removed row is named by the id itself in the second word, not by a pointer as in
            // RowNote. Reading either notice with the other's layout would give a wrong id.
            SetInParty(words[1], false, true);
        }
    }
};

// The slot is read as a UiCtl pointer and then narrowed to T, so T must be the class UiCtlInstance
// is given for the same procedure. While the slot is empty the message goes to UiCtlInstance
// alone.
template <class T>
void Dispatch(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<T*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<T>(hdr, p1, p2);
}

// The same for rows, whose Handle takes no p2 because none of their messages returns a value.
template <class T>
void DispatchEntry(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<T*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1);
    UiCtlInstance<T>(hdr, p1, p2);
}

}  // namespace

void PtSearchHeroList(const FrameMsgHdr* hdr, void* p1, void* p2) { Dispatch<CHeroList>(hdr, p1, p2); }
void PtSearchHenchmanList(const FrameMsgHdr* hdr, void* p1, void* p2) { Dispatch<CHenchmanList>(hdr, p1, p2); }
void PtSearchHero(const FrameMsgHdr* hdr, void* p1, void* p2) { DispatchEntry<CHeroEntry>(hdr, p1, p2); }
void PtSearchHenchman(const FrameMsgHdr* hdr, void* p1, void* p2) { DispatchEntry<CHenchmanEntry>(hdr, p1, p2); }
