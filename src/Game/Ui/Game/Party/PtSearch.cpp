// The party search window: the three list pages on a tab control, the row of buttons that
// act on the selected advert, hero or henchman, the advert controls of the party leader, the
// invite box and the show-all-languages box. It stores only each list's selection, the
// active list and the own party size; everything else is read from the clients on each
// notification. Other players' names reach the chat and report requests as they are.
#include "Game/Ui/Game/Party/PtSearch.h"

#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/Party/PtFormationInternal.h"
#include "Game/Ui/Game/Party/PtInvite.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

// Child codes below PT_SEARCH_BUTTONS belong to the button row, where the button index is itself
// the child code. These codes must stay above that range, because OnNotify sends every smaller
// code to Clicked.
enum : uint32_t {
    CHILD_ALL_LANGUAGES = 10,
    CHILD_ADVERTISE = 11,
    CHILD_DESCRIPTION = 12,
    CHILD_INVITE = 13,
    CHILD_PAGES = 14,
    CHILD_STATUS = 15,
};
constexpr uint32_t STATUS_STYLE = 0x100, CHECK_STYLE = 0x10100, PART_STYLE = 0x100, BUTTON_STYLE = 0x40100;
constexpr uint32_t TEXT_ALL_LANGUAGES = 57829, TEXT_ADVERTISE = 53637;
// Indexed by button code, so the order must follow the PT_SEARCH_BTN_ values; OnCreate uses the
// same index as label index and child code.
constexpr uint32_t BUTTON_LABELS[PT_SEARCH_BUTTONS] = {1219, 57768, 57765, 1220, 40, 1210, 1209, 1211, 39926, 77606};
constexpr uint32_t PAGE_TITLES[PT_SEARCH_LISTS] = {52140, 52139, 52138};
// Indexed by list number, like PAGE_TITLES and m_selection. OnCreate also passes that number as
// the page code, so page codes and list numbers are interchangeable throughout the class.
constexpr FrameProc PAGE_PROCS[PT_SEARCH_LISTS] = {PtSearchPartyList, PtSearchHeroList, PtSearchHenchmanList};

constexpr uint32_t TEXT_STATUS_LEADER = 52135, TEXT_STATUS_HEROES = 57769, TEXT_STATUS_HENCHMEN_LEADER = 57766,
                   TEXT_STATUS_HENCHMEN = 57767, TEXT_STATUS_OWN = 57317, TEXT_STATUS_OWN_EMPTY = 57764,
                   TEXT_STATUS_FOLLOWER = 57318;
constexpr uint32_t MISSION_KIND_NO_ADVERTS = 4;
constexpr uint32_t MISSION_FLAG_NO_HEROES = 1u << 26;
constexpr uint32_t RESULT_ADVERT_A = 63, RESULT_ADVERT_B = 73;

enum : uint32_t {
    UI_HENCHMAN_HIREABLE = 0x10000036,
    UI_HENCHMAN_GONE = 0x10000037,
    UI_HERO_ADDED = 0x10000039,
    UI_OWN_PARTY = 0x10000114,
    UI_PARTY_RESULT = 0x10000119,
    UI_LEADER = 0x10000122,
    UI_SEARCH_OWN_ID = 0x10000134,
    UI_SEARCH_CHANGED = 0x10000136,
    UI_SEARCH_ASKED_US = 0x10000137,
    UI_SEARCH_REQUEST_ENDED = 0x10000138,
    UI_SEARCH_WE_ASKED = 0x10000139,
    UI_PREF_FLAG = 0x10000141,
    UI_SEARCH_OPEN_QUERY = 0x100001AC,
    UI_SEARCH_OPENED = 0x100001AD,
    UI_SEARCH_CLOSED = 0x100001AB,
    UI_TALK = 0x10000092,
    UI_REPORT = 0x1000006E,
};
// These share one reaction at the end of Handle instead of a case each. Their payload is read as
// starting with a party id, and only id 0, the own party, counts.
constexpr uint32_t ROSTER_MSGS[] = {0x1000011B, 0x1000011C, 0x1000011D, 0x1000011E,
                                    0x1000011F, 0x10000123, 0x10000128, 0x10000132};
// Handle has a case for each of these. A new case needs its message here too, or the window is not
// subscribed to it. The open, close, talk and report messages are missing because the window only
// sends them.
constexpr uint32_t WINDOW_MSGS[] = {UI_HENCHMAN_HIREABLE, UI_HENCHMAN_GONE,
                                    UI_HERO_ADDED,        UI_OWN_PARTY,
                                    UI_PARTY_RESULT,      UI_LEADER,
                                    UI_SEARCH_OWN_ID,     UI_SEARCH_CHANGED,
                                    UI_SEARCH_ASKED_US,   UI_SEARCH_REQUEST_ENDED,
                                    UI_SEARCH_WE_ASKED,   UI_PREF_FLAG,
                                    UI_SEARCH_OPEN_QUERY};

// Payload of UI_REPORT. The name points into the party client's advert record and is not copied
// here.
struct ReportRequest {
    uint32_t zero;
    const char16_t* name;
};

// Payload of UI_PREF_FLAG. Handle looks only at which preference changed; UpdateLanguageBox then
// reads the value again through PrGetFlag.
struct PrefNote {
    uint32_t pref;
    uint32_t value;
};

// The current mission's record, null between loads.
const ConstMissionClientData* MissionRow() {
    // The id is checked against the table size before the lookup, so an id that names no mission
    // gives null and callers must test for it.
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

// Kind 4, or a mission for one player or one member, has no party adverts.
bool MissionTakesAdverts() {
    // No mission record counts as no adverts, so between loads both the party page and the
    // leader's advert controls stay off.
    const ConstMissionClientData* row = MissionRow();
    return row && row->kind != MISSION_KIND_NO_ADVERTS && row->counts[1] != 1 && row->counts[3] != 1;
}

// The window's controller. Notifications from child controls come in through OnNotify and
// broadcasts through Handle; both end in the Update methods, which read the clients afresh and
// push the result into the children. SwitchList is the one place that changes the active list, and
// m_selection at that index decides which buttons show and what Clicked acts on. Anything that
// shows or hides a child also invalidates the layout, since Place gives hidden children no room.
class CPtSearch : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        // The remembered tab outlives the window and is used as a list index below, so it is
        // checked before anything is built.
        ASSERT_TEXT(PtSearchLastTab() < PT_SEARCH_LISTS, "context->partySearchTab < LISTS");
        const uint32_t f = m_frameId;
        FrameCreate(f, STATUS_STYLE, CHILD_STATUS, CtlTextProc, (void*)TextCode(TEXT_STATUS_LEADER), nullptr);
        FrameCreate(f, CHECK_STYLE, CHILD_ALL_LANGUAGES, UiCtlBtnProc, (void*)TextCode(TEXT_ALL_LANGUAGES), nullptr);
        FrameCreate(f, CHECK_STYLE, CHILD_ADVERTISE, UiCtlBtnProc, (void*)TextCode(TEXT_ADVERTISE), nullptr);
        FrameCreate(f, PART_STYLE, CHILD_INVITE, PtInviteProc, nullptr, nullptr);
        FrameCreate(f, PART_STYLE, CHILD_DESCRIPTION, PtSearchDescription, nullptr, nullptr);
        // Only the close button starts visible. The others wait for UpdateButtons, which
        // SwitchList calls further down.
        for (uint32_t b = 0; b < PT_SEARCH_BUTTONS; ++b)
            FrameCreate(f, BUTTON_STYLE | (b == PT_SEARCH_BTN_CLOSE ? 0 : FRAME_STYLE_HIDDEN), b, UiCtlBtnProc,
                        (void*)TextCode(BUTTON_LABELS[b]), nullptr);
        const uint32_t pages = FrameCreate(f, 0, CHILD_PAGES, CtlPageProc, nullptr, nullptr);
        FramePushClass(pages, UiCtlPagesProc, 0);
        const bool parties = MissionTakesAdverts();
        for (uint32_t list = 0; list < PT_SEARCH_LISTS; ++list) {
            // Without adverts the party page still gets its tab, with an empty default procedure
            // behind it. Leaving it out would shift the page order against PAGE_TITLES. The choice
            // is made once here; later messages re-evaluate only the hero and henchman pages.
            const FrameProc proc = list == PT_SEARCH_LIST_PARTIES && !parties ? FrameDefProc : PAGE_PROCS[list];
            CtlPageItem item = {TextCode(PAGE_TITLES[list]), 0, (int32_t)list, proc, nullptr};
            CtlPageAddPage(pages, &item);
        }
        // All three tabs must have their state before NextEnabled runs, because it asks the page
        // control which ones are enabled.
        EnablePage(PT_SEARCH_LIST_PARTIES, parties);
        EnablePage(PT_SEARCH_LIST_HEROES, HeroPageEnabled());
        EnablePage(PT_SEARCH_LIST_HENCHMEN, !IPtSearch::ReadHenchmen().empty());
        const uint32_t first = NextEnabled(PtSearchLastTab());
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)first, nullptr);
        // Called directly so that m_activeList, the buttons and the status agree with the selected
        // tab without relying on a notification from the page control.
        SwitchList(first);
        UpdateOwnSize();
        UpdateLanguageBox();
        // Subscribing comes after the children exist and the first list is active, because the
        // handlers send to those children and index by m_activeList.
        for (uint32_t msg : WINDOW_MSGS) FrameSubscribeMsg(f, msg);
        for (uint32_t msg : ROSTER_MSGS) FrameSubscribeMsg(f, msg);
        // Sent last, when the window is fully set up. OnDestroy sends the matching
        // UI_SEARCH_CLOSED.
        FrameBroadcastMsg(UI_SEARCH_OPENED, nullptr, nullptr);
    }

    void OnDestroy() override { FrameBroadcastMsg(UI_SEARCH_CLOSED, nullptr, nullptr); }

    // Sorts child notifications by child code: buttons go to Clicked, the advert controls to
    // Advertise, and the page control to SwitchList or PageNotified.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t code = n->childCode;
        if (code < PT_SEARCH_BUTTONS) {
            if (n->notifyId == CTL_BTN_NOTIFY_CLICK) Clicked(code);
        } else if (code == CHILD_ALL_LANGUAGES) {
            // Only the preference is written here. The box and the list filter are refreshed by
            // UpdateLanguageBox when UI_PREF_FLAG reports this preference.
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                PrSetFlag(PT_SEARCH_PREF_ALL_LANGUAGES, n->notifyId == CTL_BTN_NOTIFY_CHECKED);
        } else if (code == CHILD_ADVERTISE) {
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) Advertise(0);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) PartyCliSearchToggle();
        } else if (code == CHILD_DESCRIPTION) {
            if (n->notifyId == PT_SEARCH_DESCRIPTION_NOTIFY_CONFIRMED) {
                // Confirming the text means advertising, so the box is ticked at once. If the
                // party client ends up without an own advert, the UI_PARTY_RESULT case or
                // UpdateStatus sets the tick back.
                FrameSendMsg(Child(CHILD_ADVERTISE), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
                Advertise(0);
            } else if (n->notifyId == PT_SEARCH_DESCRIPTION_NOTIFY_TYPE) {
                uint32_t length = 0;
                FrameSendMsg(Child(CHILD_DESCRIPTION), PT_SEARCH_DESCRIPTION_MSG_LENGTH, nullptr, &length);
                // A type change alone does not start an advert: with no own advert and an empty
                // text, nothing is sent. With either one present, Advertise decides between
                // updating and posting.
                if (PartyCliSearchGetOwnId() || length) Advertise(0);
            }
        } else if (code == CHILD_PAGES) {
            // The two notifications use p1 differently: for a selected tab it is the list number
            // itself, for a message from a page it points to a CtlPageNotifyMsg.
            if (n->notifyId == CTL_PAGE_NOTIFY_SELECTED) SwitchList((uint32_t)(uintptr_t)n->p1);
            else if (n->notifyId == CTL_PAGE_NOTIFY_PAGE && n->p1) PageNotified(*(const CtlPageNotifyMsg*)n->p1);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        Place(&r);
    }

    // Reacts to the subscribed broadcasts. PartySearch calls it for every message the window gets,
    // so unknown ids must fall through without effect. Payload pointers are tested for null before
    // they are read.
    void Handle(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case UI_HENCHMAN_HIREABLE:
            case UI_HENCHMAN_GONE: PageRule(PT_SEARCH_LIST_HENCHMEN, !IPtSearch::ReadHenchmen().empty()); return;
            case UI_HERO_ADDED: PageRule(PT_SEARCH_LIST_HEROES, HeroPageEnabled()); return;
            case UI_OWN_PARTY:
                UpdateButtons();
                SyncInvite();
                return;
            case UI_PARTY_RESULT: {
                const PartyCliResultNote* r = (const PartyCliResultNote*)p1;
                if (!r || (r->code != RESULT_ADVERT_A && r->code != RESULT_ADVERT_B)) return;
                // The tick may have run ahead of the party client, so after these two results it
                // is set from whether an own advert id really exists, and the description row is
                // told to resync as well.
                FrameSendMsg(Child(CHILD_ADVERTISE), CTL_BTN_MSG_SET_CHECKED,
                             (void*)(uintptr_t)(PartyCliSearchGetOwnId() != 0), nullptr);
                FrameSendMsg(Child(CHILD_DESCRIPTION), PT_SEARCH_DESCRIPTION_MSG_RESYNC, nullptr, nullptr);
                return;
            }
            case UI_LEADER:
                UpdateButtons();
                UpdateStatus();
                SyncInvite();
                return;
            case UI_SEARCH_OWN_ID:
                UpdateButtons();
                UpdateStatus();
                return;
            case UI_SEARCH_CHANGED: {
                const PartyCliSearchNote* note = (const PartyCliSearchNote*)p1;
                if (!note || !note->entry) return;
                // Buttons depend only on the selected advert, so changes to other adverts are
                // ignored here. The own advert is tested separately because the status line of a
                // party member shows its text.
                if (m_activeList == PT_SEARCH_LIST_PARTIES &&
                    note->entry->searchId == m_selection[PT_SEARCH_LIST_PARTIES])
                    UpdateButtons();
                if (note->entry->searchId == PartyCliSearchGetOwnId()) UpdateStatus();
                return;
            }
            case UI_SEARCH_ASKED_US:
            case UI_SEARCH_REQUEST_ENDED:
            case UI_SEARCH_WE_ASKED:
                // The payload starts with a search id. A request that opens or ends can change the
                // button mask of that advert only, so nothing is done unless it is the selected
                // one.
                if (p1 && m_activeList == PT_SEARCH_LIST_PARTIES &&
                    *(const uint32_t*)p1 == m_selection[PT_SEARCH_LIST_PARTIES])
                    UpdateButtons();
                return;
            case UI_PREF_FLAG: {
                const PrefNote* pref = (const PrefNote*)p1;
                if (pref && pref->pref == PT_SEARCH_PREF_ALL_LANGUAGES) UpdateLanguageBox();
                return;
            }
            case UI_SEARCH_OPEN_QUERY:
                // Answers whoever asks whether the window is open by writing 1 into the asker's
                // variable; without an answer the variable keeps its old value.
                if (p2) *(uint32_t*)p2 = 1;
                return;
            default: break;
        }
        // Reached only by messages without a case above. A roster change in another party, say id
        // 7, is skipped; for id 0 the size goes to the lists first, then buttons and invite box
        // follow.
        for (uint32_t roster : ROSTER_MSGS)
            if (msgId == roster && p1 && *(const uint32_t*)p1 == 0) {
                UpdateOwnSize();
                UpdateButtons();
                SyncInvite();
                return;
            }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Pages() const { return Child(CHILD_PAGES); }
    // May give 0 when there is no such page frame; callers that send to it test for that first.
    uint32_t Page(uint32_t list) const { return CtlPageGetPageFrame(Pages(), (int32_t)list); }

    static bool HeroPageEnabled() {
        // Two conditions: the mission must allow heroes and there must be at least one to list. An
        // empty hero list disables the tab even where heroes are allowed.
        return !(IPtSearch::ReadMissionFlags() & MISSION_FLAG_NO_HEROES) && !IPtSearch::ReadHeroes().empty();
    }

    void EnablePage(uint32_t list, bool enabled) {
        FrameSendMsg(Pages(), enabled ? CTL_PAGE_MSG_ENABLE_TAB : CTL_PAGE_MSG_DISABLE_TAB, (void*)(uintptr_t)list,
                     nullptr);
    }

    // A page's rule changed: a disabled active page gives way to the next enabled one.
    void PageRule(uint32_t list, bool enabled) {
        EnablePage(list, enabled);
        // Enabling a page never moves the player to it, and disabling one in the background
        // changes nothing else. The tab state is set before this so that NextEnabled cannot pick
        // the page that has just been disabled.
        if (enabled || m_activeList != list) return;
        const uint32_t next = NextEnabled(list);
        FrameSendMsg(Pages(), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)next, nullptr);
        SwitchList(next);
    }

    // Tries start itself first, then the following lists with wrap-around, each once. With start 2
    // disabled and list 0 enabled it goes 2, 0 and returns 0. When no list is enabled it returns
    // start, so the result is a valid index but not necessarily an enabled page.
    uint32_t NextEnabled(uint32_t start) const {
        uint32_t list = start;
        do {
            if (CtlPageIsPageEnabled(Pages(), (int32_t)list)) return list;
            list = list + 1 < PT_SEARCH_LISTS ? list + 1 : 0;
        } while (list != start);
        return start;
    }

    // Makes a list the active one, remembers it for the next opening and refreshes everything that
    // depends on it. m_activeList must be set before the three calls at the end, because they read
    // it.
    void SwitchList(uint32_t list) {
        ASSERT_TEXT(list < PT_SEARCH_LISTS, "list < arrsize(m_selection)");
        // Cleared first, so a page that does not answer, such as the default procedure on the
        // party page, leaves 0, which means nothing is selected. Otherwise the page writes its
        // current selection into the slot.
        m_selection[list] = 0;
        if (const uint32_t page = Page(list))
            FrameSendMsg(page, PT_SEARCH_LIST_MSG_SELECTION, nullptr, &m_selection[list]);
        PtSearchLastTab() = list;
        m_activeList = list;
        UpdateButtons();
        UpdateStatus();
        SyncInvite();
    }

    void SyncInvite() {
        const bool may = IPtFormation::CanInviteMore();
        uint32_t enabled = 0;
        FrameSendMsg(Child(CHILD_INVITE), PT_INVITE_MSG_ENABLED, nullptr, &enabled);
        // Compares before setting, so the box is touched only when the permission has changed and
        // repeated roster messages leave it alone.
        if ((enabled != 0) != may) PtInviteSetEnabled(Child(CHILD_INVITE), may, false);
    }

    // Applies one bit per button. A button is enabled only if it is shown and not in the disabled
    // mask, so a disabled bit without its shown bit has no further effect. Close is skipped and
    // keeps the visible state it was created with.
    void SetMask(uint32_t shown, uint32_t disabled) {
        for (uint32_t b = 0; b < PT_SEARCH_BUTTONS; ++b) {
            if (b == PT_SEARCH_BTN_CLOSE) continue;
            const uint32_t bit = PtSearchButtonBit(b);
            FrameShow(Child(b), (shown & bit) != 0);
            FrameEnable(Child(b), (shown & bit) && !(disabled & bit));
        }
        // Place skips hidden buttons, so a changed set needs a new layout to close or open the
        // gaps.
        FrameInvalidateLayout(m_frameId);
    }

    // Derives the button row from the active list and its selection. For heroes and henchmen, add
    // and dismiss are shown together and the one that does not apply is disabled: for a hero
    // already in the party, add is greyed and dismiss works.
    void UpdateButtons() {
        const uint32_t selected = m_selection[m_activeList];
        switch (m_activeList) {
            case PT_SEARCH_LIST_PARTIES: {
                const PtSearchMask mask = PtSearchPartyMask(selected);
                SetMask(mask.shown, mask.disabled);
                return;
            }
            case PT_SEARCH_LIST_HEROES: {
                if (!selected) return SetMask(0, 0);
                IPtSearch::Hero hero = {};
                // A selected hero must still be readable from the client; the inParty value below
                // depends on this read having succeeded.
                ASSERT_TEXT(IPtSearch::ReadHero(selected, &hero), "heroData");
                const uint32_t add = PtSearchButtonBit(PT_SEARCH_BTN_HERO_ADD),
                               kick = PtSearchButtonBit(PT_SEARCH_BTN_DISMISS);
                return SetMask(add | kick, hero.inParty ? add : kick);
            }
            case PT_SEARCH_LIST_HENCHMEN: {
                // Only the leader may add or dismiss henchmen, so other members see neither button
                // even with a henchman selected.
                if (!selected || !PartyCliIsLeader()) return SetMask(0, 0);
                const uint32_t add = PtSearchButtonBit(PT_SEARCH_BTN_HENCHMAN_ADD),
                               kick = PtSearchButtonBit(PT_SEARCH_BTN_DISMISS);
                uint32_t index = 0;
                return SetMask(add | kick, PartyCliFindHenchman(0, selected, &index) ? add : kick);
            }
            default: ASSERT_TEXT(false, "No valid case for switch variable 'm_activeList'");
        }
    }

    // Sets the leader's advert controls and the status line. The tick follows the own advert id,
    // while visibility needs both a mission with adverts and leadership.
    void UpdateStatus() {
        const bool leader = PartyCliIsLeader();
        const bool allowed = MissionTakesAdverts() && leader;
        const uint32_t own = PartyCliSearchGetOwnId();
        const uint32_t box = Child(CHILD_ADVERTISE), row = Child(CHILD_DESCRIPTION);
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(own != 0), nullptr);
        FrameShow(box, allowed);
        // Must come before FrameShow: the flag is 1 only when the row is about to go from hidden
        // to shown. Once the row is visible, later refreshes send 0.
        FrameSendMsg(row, PT_SEARCH_DESCRIPTION_MSG_RESYNC, (void*)(uintptr_t)(allowed && !FrameIsShown(row)), nullptr);
        FrameShow(row, allowed);
        CtlTextSetCodedText(Child(CHILD_STATUS), StatusText(leader, own));
        FrameInvalidateLayout(m_frameId);
    }

    // The hero and henchman lists have fixed hints. On the party list the leader gets a hint, a
    // member sees the own party's advert if its record exists, and otherwise a line with the
    // leader's name.
    const char16_t* StatusText(bool leader, uint32_t own) const {
        switch (m_activeList) {
            case PT_SEARCH_LIST_HEROES: return TextCode(TEXT_STATUS_HEROES);
            case PT_SEARCH_LIST_HENCHMEN:
                if (leader) return TextCode(TEXT_STATUS_HENCHMEN_LEADER);
                return TextCodeFormat(TEXT_STATUS_HENCHMEN, TEXT_PARAM_STR1, PtGetLeaderName(0), TEXT_PARAM_END);
            default: break;
        }
        if (leader) return TextCode(TEXT_STATUS_LEADER);
        const PartyCliSearchParty* advert = own ? PartyCliSearchGet(own) : nullptr;
        if (advert)
            return TextCodeFormat(advert->text[0] ? TEXT_STATUS_OWN : TEXT_STATUS_OWN_EMPTY, TEXT_PARAM_STR1,
                                  advert->name, TEXT_PARAM_STR2, advert->text, TEXT_PARAM_END);
        return TextCodeFormat(TEXT_STATUS_FOLLOWER, TEXT_PARAM_STR1, PtGetLeaderName(0), TEXT_PARAM_END);
    }

    // Reads the own party's size without henchmen and passes it to every list page that exists, so
    // their copies stay equal to m_ownSize.
    void UpdateOwnSize() {
        m_ownSize = PtGetPartySizeNoHenchmen(0);
        for (uint32_t list = 0; list < PT_SEARCH_LISTS; ++list)
            if (const uint32_t page = Page(list))
                FrameSendMsg(page, PT_SEARCH_LIST_MSG_OWN_SIZE, (void*)(uintptr_t)m_ownSize, nullptr);
    }

    void UpdateLanguageBox() {
        const uint32_t box = Child(CHILD_ALL_LANGUAGES);
        // The box is offered only in this territory, but the filter message goes out either way,
        // so the party list follows the preference even when the box is hidden.
        FrameShow(box, PtIsTerritory2());
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)PrGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES), nullptr);
        if (const uint32_t page = Page(PT_SEARCH_LIST_PARTIES))
            FrameSendMsg(page, PT_SEARCH_LIST_MSG_FILTER, nullptr, nullptr);
        FrameInvalidateLayout(m_frameId);
    }

    // The advert row's text and type: an own advert with that text changes at most its type;
    // anything else advertises anew, asking to join `join` when it is not 0.
    void Advertise(uint32_t join) {
        // Zero-filled and one unit longer than the longest text; the size passed along includes
        // that extra unit for the terminator.
        char16_t text[PARTY_SEARCH_TEXT_UNITS + 1] = {};
        uint32_t type = 0;
        FrameSendMsg(Child(CHILD_DESCRIPTION), PT_SEARCH_DESCRIPTION_MSG_TEXT,
                     (void*)(uintptr_t)(PARTY_SEARCH_TEXT_UNITS + 1), text);
        FrameSendMsg(Child(CHILD_DESCRIPTION), PT_SEARCH_DESCRIPTION_MSG_TYPE, nullptr, &type);
        const uint32_t ownId = PartyCliSearchGetOwnId();
        const PartyCliSearchParty* own = ownId ? PartyCliSearchGet(ownId) : nullptr;
        // With the same text, a differing type goes out as an update and an identical type sends
        // nothing. `join` is not used on this path; Clicked passes one only when there is no own
        // advert id, and then own is null.
        if (own && StrCmp(own->text, text, PARTY_SEARCH_TEXT_UNITS) == 0) {
            if (PtSearchType(*own) != type) PartyCliSearchUpdateOwn(type);
            return;
        }
        PartyCliSearchPost(type, text, join);
    }

    // Works in two passes: the first checks that the button belongs to the active list, the second
    // acts on the selection. Close leaves before the selection check because it is the one button
    // that works with nothing selected.
    void Clicked(uint32_t button) {
        const uint32_t selected = m_selection[m_activeList];
        switch (button) {
            case PT_SEARCH_BTN_CLOSE: FrameClose(m_frameId); return;
            case PT_SEARCH_BTN_JOIN_ACCEPT:
            case PT_SEARCH_BTN_REFUSE:
            case PT_SEARCH_BTN_WITHDRAW:
            case PT_SEARCH_BTN_JOIN:
            case PT_SEARCH_BTN_TALK:
            case PT_SEARCH_BTN_REPORT:
                ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_PARTIES, "m_activeList == LIST_PARTIES");
                break;
            case PT_SEARCH_BTN_HERO_ADD:
                ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_HEROES, "m_activeList == LIST_HEROES");
                break;
            case PT_SEARCH_BTN_HENCHMAN_ADD:
                ASSERT_TEXT(m_activeList == PT_SEARCH_LIST_HENCHMEN, "m_activeList == LIST_HENCHMEN");
                break;
            case PT_SEARCH_BTN_DISMISS:
                ASSERT_TEXT(m_activeList != PT_SEARCH_LIST_PARTIES, "No valid case for switch variable 'm_activeList'");
                break;
            default: return;
        }
        ASSERT_TEXT(selected, "selectionId");
        switch (button) {
            case PT_SEARCH_BTN_JOIN_ACCEPT: PartyCliSearchRequestA(selected); return;
            case PT_SEARCH_BTN_REFUSE:
            case PT_SEARCH_BTN_WITHDRAW: PartyCliSearchRequestB(selected); return;
            case PT_SEARCH_BTN_JOIN:
                // With an own advert the request can go straight to the selected one. Without it,
                // Advertise posts an advert first and hands over the selected id as the party to
                // join.
                if (PartyCliSearchGetOwnId()) PartyCliSearchRequestA(selected);
                else Advertise(selected);
                return;
            case PT_SEARCH_BTN_HERO_ADD: IPtSearch::HeroAdd(selected); return;
            case PT_SEARCH_BTN_HENCHMAN_ADD: PartyCliInviteAgent(selected); return;
            case PT_SEARCH_BTN_DISMISS:
                // Dismiss is shared by two lists, and the active list decides whether the
                // selection is a hero or a henchman's agent id.
                if (m_activeList == PT_SEARCH_LIST_HEROES) IPtSearch::HeroKick(selected);
                else PartyCliKickAgent(selected);
                return;
            case PT_SEARCH_BTN_TALK:
            case PT_SEARCH_BTN_REPORT: {
                const PartyCliSearchParty* party = PartyCliSearchGet(selected);
                // The name is read from the live record, so the selected advert must still exist
                // at the moment of the click.
                ASSERT_TEXT(party, "party");
                if (button == PT_SEARCH_BTN_TALK) {
                    FrameBroadcastMsg(UI_TALK, (void*)party->name, nullptr);
                } else {
                    // Lives on the stack, so the request is valid only while this broadcast runs.
                    ReportRequest report = {0, party->name};
                    FrameBroadcastMsg(UI_REPORT, &report, nullptr);
                }
                return;
            }
            default: return;
        }
    }

    // Handles what a list page reports: an activated entry presses a button for the player, and a
    // selected entry updates the stored selection.
    void PageNotified(const CtlPageNotifyMsg& page) {
        const uint32_t list = (uint32_t)page.pageCode;
        if (page.notifyId == PT_SEARCH_LIST_NOTIFY_ACTIVATED) {
            // One row per list, in list order: the preferred button, then the fallback.
            static constexpr uint32_t DEFAULTS[PT_SEARCH_LISTS][2] = {
                {PT_SEARCH_BTN_JOIN, PT_SEARCH_BTN_JOIN_ACCEPT},
                {PT_SEARCH_BTN_HERO_ADD, PT_SEARCH_BTN_DISMISS},
                {PT_SEARCH_BTN_HENCHMAN_ADD, PT_SEARCH_BTN_DISMISS}};
            const uint32_t first = DEFAULTS[m_activeList][0];
            // A hidden button is also disabled by SetMask, so one test covers both cases. For a
            // hero already in the party, add is disabled and activating the entry presses dismiss
            // instead.
            const uint32_t button = FrameIsEnabled(Child(first)) ? first : DEFAULTS[m_activeList][1];
            FrameSendMsg(Child(button), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        } else if (page.notifyId == PT_SEARCH_LIST_NOTIFY_SELECTED) {
            ASSERT_TEXT(list < PT_SEARCH_LISTS, "list < arrsize(m_selection)");
            const uint32_t id = (uint32_t)(uintptr_t)page.p1;
            // A repeated selection stops here. A new one in a background list is only stored,
            // since the buttons describe the active list.
            if (m_selection[list] == id) return;
            m_selection[list] = id;
            if (list == m_activeList) UpdateButtons();
        }
    }

    // Lays out the window by passing one shrinking rectangle from control to control, so the order
    // of the calls is the layout. The pages come last and get what is left.
    void Place(MathRect* r) {
        const uint32_t f = m_frameId;
        FrameSetMargins(Child(CHILD_STATUS), 0x130, r, nullptr);
        FrameInsetMargins(FrameGetFontHeight(f), FRAME_PLACE_BOTTOM, r);
        if (FrameIsShown(Child(CHILD_ADVERTISE))) {
            // The check box is placed in a copy, so r is unchanged when the description row is
            // placed after it. UpdateStatus shows and hides both together, so one visibility test
            // is enough.
            MathRect line = *r;
            FrameSetMargins(Child(CHILD_ADVERTISE), 0x86, &line, nullptr);
            FrameMarginsParams wide = {};
            wide.inputMask = FrameMarginsParams::INPUT_WIDTH;
            wide.width = 400.0f;
            FrameSetMargins(Child(CHILD_DESCRIPTION), 0x0A, r, &wide);
        }
        for (uint32_t code : {CHILD_INVITE, CHILD_ALL_LANGUAGES}) {
            if (!FrameIsShown(Child(code))) continue;
            FrameMarginsParams most = {};
            most.inputMask = FrameMarginsParams::INPUT_MAX_WIDTH;
            most.width = 400.0f;
            FrameSetMargins(Child(code), 0x114, r, &most);
        }
        // The buttons share a copy of the remaining area, each placed in what the earlier ones
        // left of it. The room for the whole row is taken from r below, once.
        MathRect row = *r;
        for (uint32_t b : {PT_SEARCH_BTN_TALK, PT_SEARCH_BTN_REPORT}) Button(b, 0x85, &row);
        for (uint32_t b :
             {PT_SEARCH_BTN_CLOSE, PT_SEARCH_BTN_DISMISS, PT_SEARCH_BTN_HENCHMAN_ADD, PT_SEARCH_BTN_HERO_ADD,
              PT_SEARCH_BTN_JOIN, PT_SEARCH_BTN_WITHDRAW, PT_SEARCH_BTN_REFUSE, PT_SEARCH_BTN_JOIN_ACCEPT})
            Button(b, 0x89, &row);
        MathVec2 size = {0.0f, 0.0f};
        // Close is never hidden by SetMask, so its height can stand for the row's height whatever
        // other buttons are showing.
        FrameGetDesiredSize(&size, Child(PT_SEARCH_BTN_CLOSE), nullptr);
        FrameInsetMargins(size.y, FRAME_PLACE_TOP, r);
        FrameSetMargins(Pages(), 0x60, r, nullptr);
    }

    void Button(uint32_t button, uint32_t flags, MathRect* row) {
        // A hidden button takes no room, so the visible ones close up. Each visible one is asked
        // to be at least 100 units wide.
        if (!FrameIsShown(Child(button))) return;
        FrameMarginsParams params = {};
        params.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
        params.width = 100.0f;
        FrameSetMargins(Child(button), flags, row, &params);
    }

    // One selection per list, 0 for none: a search id for parties, a hero id for heroes, an agent
    // id for henchmen.
    uint32_t m_selection[PT_SEARCH_LISTS] = {};
    // Always a valid index into m_selection; SwitchList asserts the range before it stores a new
    // value.
    uint32_t m_activeList = PT_SEARCH_LIST_PARTIES;
    uint32_t m_ownSize = 0;
};

}  // namespace

// Entry point of the window's frame. The slot behind hdr->param holds the control as a UiCtl
// pointer, which is why it is cast in two steps; while it is empty, Handle is skipped.
void PartySearch(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CPtSearch*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<CPtSearch>(hdr, p1, p2);
}
