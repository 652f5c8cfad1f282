#include <cstdint>
#include <iterator>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmPartyContext.h"
#include "Game/Ui/Game/GmSelectMission.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/UiError.h"

// The view's party windows: the main one (child 99), an observer's further ones (child 146,
// one per team at most), the redirect popup (child 100), and what the windows ask of the view
// (the mission choice, the party context menu, party search and the battle guide), and the
// party client's answers that open or close the battle window or show its error box.

namespace {

enum : uint32_t {
    UI_MSG_PARTY_CHANGED = 0x10000114,
    UI_MSG_OBSERVED_PARTIES_CHANGED = 0x1000012b,
    UI_MSG_PARTY_REDIRECT = 0x1000012f,
    UI_MSG_PARTY_BATTLE_SHOW = 0x100001a9,
    UI_MSG_PARTY_SEARCH_TOGGLE = 0x100001ae,
    UI_MSG_PARTY_SEARCH_STATE = 0x10000118,  // {searching}
    UI_MSG_PARTY_READY = 0x10000130,         // {value}
    UI_MSG_PARTY_ERROR = 0x1000013a,         // PartyCliRequestNote
};
constexpr uint32_t GM_VIEW_PARTY_WINDOW_CODES[] = {
    UI_MSG_PARTY_CHANGED,       UI_MSG_OBSERVED_PARTIES_CHANGED, UI_MSG_PARTY_REDIRECT, UI_MSG_PARTY_BATTLE_SHOW,
    UI_MSG_PARTY_SEARCH_TOGGLE, UI_MSG_PARTY_SEARCH_STATE,       UI_MSG_PARTY_READY,    UI_MSG_PARTY_ERROR};

constexpr uint32_t GM_VIEW_CHILD_REDIRECT = 100;
constexpr uint32_t GM_VIEW_PARTY_STYLE = 0x20;
constexpr uint32_t GM_VIEW_PARTY_GAMEPAD_FLAGS = 64;
constexpr int32_t GM_VIEW_REDIRECT_DEPTH = 2;
constexpr uint32_t PREF_WINDOW_PARTY = 75;
constexpr uint32_t PREF_FLAG_OBSERVER_PARTY_SHOWN = 36;
constexpr uint32_t DLG_PARTY_BATTLE = 27, DLG_PARTY_SEARCH = 30, DLG_SELECT_MISSION = 43;
constexpr uint32_t MOBILE_MENU_PAGE_PARTY_SEARCH = 11;

// A battle request's answer for the leader: its error box (child 6), in the box's detail
// style when the request was allowed and the server's own text came (code 81). In outposts
// of missions with flag 0x80000 the party window gives way while the party gets ready.
constexpr uint32_t GM_VIEW_CHILD_PARTY_ERROR = 6;
constexpr uint32_t MISSION_FLAG_READY_HIDES_PARTY = 0x80000;

// The party window's own messages and notifications the view speaks.
constexpr uint32_t PT_MSG_SHOW_MINIONS = 89, PT_MSG_SPAWN = 91, PT_MSG_CHOOSING = 92;

// An observer's party windows: hidden together by the party key, and how many of them stand.
struct PartyWindows {
    bool observerHidden = false;
    uint32_t observerWindows = 0;
};
PartyWindows s_party;

bool Mobile() { return IGmView::Get().situation.mobile; }

uint32_t Create(uint32_t view, uint32_t code) {
    // The mobile HUD's main window is the wrapper with its side panel, expanded.
    const bool mobileMain = code == GM_VIEW_CONTROL_PARTY_MAIN && Mobile();
    const uint32_t frame = FrameCreate(view, GM_VIEW_PARTY_STYLE, code, mobileMain ? PtFrameMobileProc : PtFrameProc,
                                       nullptr, code == GM_VIEW_CONTROL_PARTY_MAIN && !Mobile() ? u"Party" : nullptr);
    FrameSetGamepadFlags(frame, GM_VIEW_PARTY_GAMEPAD_FLAGS, 0);
    if (mobileMain) FrameSendMsg(frame, PT_FRAME_MOBILE_MSG_EXPAND, (void*)(uintptr_t)1, nullptr);
    return frame;
}

// The view tells a window it made while the mission choice is open.
void TellChoosing(uint32_t view, uint32_t frame) {
    if (FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + DLG_SELECT_MISSION))
        FrameSendMsg(frame, PT_MSG_CHOOSING, (void*)(uintptr_t)1, nullptr);
}

// A further window showing the team the spawn request names, next to the main one, while
// fewer windows than teams stand.
void Spawn(uint32_t view, const PtSpawnRequest* request) {
    if (!request) return;
    const uint32_t main = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN);
    const uint32_t shown = s_party.observerWindows + (main && !s_party.observerHidden ? 1 : 0);
    if (shown >= MissionCliGetTeamCount()) return;
    const uint32_t frame = Create(view, GM_VIEW_CONTROL_PARTY_SPAWNED);
    ++s_party.observerWindows;
    FrameSendMsg(frame, PT_MSG_SPAWN, (void*)request, nullptr);
    TellChoosing(view, frame);
    MathVec2 size{};
    if (main) FrameGetDefSize(&size, main);
    const MathVec2 offset = {(request->left + request->right) / 2 - size.x / 2,
                             (request->top + request->bottom) / 2 - size.y / 2};
    FrameSetRect(frame, &offset, &size);
}

// The formations the party client offers (its 0x1000012e record, handed on by the party
// window) become the mission choice's own lists: the missions and the foe options. The ids and
// rows are the server's: a mission past the client's tables is left out, and a choice
// without a mission or without a foe option has nothing to offer and opens nothing. The dialog
// copies both lists while it is made.
void ChooseMission(uint32_t view, const PartyCliFormations* formations) {
    if (!formations) return;
    std::vector<uint32_t> missions;
    for (uint32_t i = 0; formations->ids && i < formations->idCount; ++i) {
        if (formations->ids[i] < MISSIONS) missions.push_back(formations->ids[i]);
        else LogMsg(LOG_ERROR, u"GmView: offered mission %u is past the client's %u; left out", formations->ids[i], MISSIONS);
    }
    std::vector<GmSelectMissionFoeOption> foes;
    for (uint32_t i = 0; formations->rows && i < formations->rowCount; ++i) {
        const PartyCliFormationRow& row = formations->rows[i];
        foes.push_back({row.values[0], row.values[1], row.values[2]});
    }
    if (missions.empty() || foes.empty()) {
        LogMsg(LOG_ERROR, u"GmView: mission choice with %u missions and %u foe options; nothing to choose",
               (uint32_t)missions.size(), (uint32_t)foes.size());
        return;
    }
    const GmSelectMissionList list = {missions.data(), (uint32_t)missions.size(), (uint32_t)missions.size()};
    const GmSelectMissionFoeList foeList = {foes.data(), (uint32_t)foes.size(), (uint32_t)foes.size()};
    GmSelectMissionCreate create = {&list, &foeList};
    GmViewDialogOpen(view, DLG_SELECT_MISSION, true, &create);
}

// The party window's proposed action, asked of the player in the context dialog; the values
// the dialog hands back on accepting are the action.
void AskAction(uint32_t view, const PtPartyActionRequest* request) {
    if (!request) return;
    static_assert(GM_PARTY_CONTEXT_VALUES == 3, "an action is three words");
    const PtPartyAction& a = request->partyAction;
    const GmPartyContextOptions options = {
        request->title, request->action, request->cancel, {a.kind, a.memberType, a.id}};
    GmViewDialogOpen(view, GM_VIEW_DLG_PARTY_CONTEXT_MENU, true, (void*)&options);
}

// Accepted: an action with a kind and an id goes to the party window, which checks it again
// and sends it.
void ActionAccepted(uint32_t view, const FrameNotifyMsg* note) {
    if (note->notifyId != GM_PARTY_CONTEXT_NOTIFY_ACCEPT || !note->p1) return;
    const uint32_t* values = (const uint32_t*)note->p1;
    if (!values[0] || !values[2]) return;
    const PtPartyAction action = {values[0], values[1], values[2]};
    if (const uint32_t party = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN))
        FrameSendMsg(party, PT_FRAME_MSG_PERFORM, (void*)&action, nullptr);
    GmViewDialogOpen(view, GM_VIEW_DLG_PARTY_CONTEXT_MENU, false, nullptr);
}

void WindowNote(uint32_t view, const FrameNotifyMsg* note) {
    switch (note->notifyId) {
        case PT_FRAME_NOTIFY_CLOSE:
            if (!MissionCliIsObserver()) return;
            if (note->childCode == GM_VIEW_CONTROL_PARTY_MAIN) s_party.observerHidden = true;
            else if (s_party.observerWindows) --s_party.observerWindows;
            if (!s_party.observerWindows) PrSetFlag(PREF_FLAG_OBSERVER_PARTY_SHOWN, 0);
            return;
        case PT_FRAME_NOTIFY_OPEN_PARTY: Spawn(view, (const PtSpawnRequest*)note->p1); return;
        case PT_FRAME_NOTIFY_SELECT_MISSION: ChooseMission(view, (const PartyCliFormations*)note->p1); return;
        case PT_FRAME_NOTIFY_ACTION: AskAction(view, (const PtPartyActionRequest*)note->p1); return;
        default: return;
    }
}

// {value}: a set value hides the party window while the party gets ready; 0 shows it and,
// with the party ready and no error box up, opens the battle window for the leader.
void PartyReady(uint32_t view, uint32_t value) {
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST && (MissionCliGetMissionFlags() & MISSION_FLAG_READY_HIDES_PARTY))
        GmViewSetControlShown(view, GM_VIEW_CONTROL_PARTY_MAIN, value == 0, GM_VIEW_SHOW_OWN);
    if (value == 0 && PartyCliIsReady() && !FrameGetChild(view, GM_VIEW_CHILD_PARTY_ERROR) && PartyCliIsLeader())
        GmViewDialogOpen(view, DLG_PARTY_BATTLE, true, nullptr);
}

void PartyError(uint32_t view, const PartyCliRequestNote* note) {
    // A request that went out without a text of its own has nothing to show.
    if (note->detail != PARTY_DETAIL_REQUEST || !note->text || !PartyCliIsLeader()) return;
    UiErrorBoxCreate(view, GM_VIEW_CHILD_PARTY_ERROR, note->text, note->code == PARTY_RESULT_ALLOWED, false);
}

void Rebuild(uint32_t view) {
    GmViewParty(view, false);
    GmViewParty(view, true);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note && note->childCode == GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_PARTY_CONTEXT_MENU &&
                note->notifyId == GM_PARTY_CONTEXT_NOTIFY_ACCEPT) {
                ActionAccepted(view, note);
                return true;
            }
            if (!note ||
                (note->childCode != GM_VIEW_CONTROL_PARTY_MAIN && note->childCode != GM_VIEW_CONTROL_PARTY_SPAWNED))
                return false;
            WindowNote(view, note);
            return true;
        }
        case UI_MSG_PARTY_CHANGED:
            if (MissionCliIsObserver()) return true;
            Rebuild(view);
            GmHeroCommanderSync();
            return true;
        case UI_MSG_OBSERVED_PARTIES_CHANGED:
            if (!MissionCliIsObserver()) return true;
            s_party.observerHidden = !PrGetFlag(PREF_FLAG_OBSERVER_PARTY_SHOWN);
            Rebuild(view);
            return true;
        case UI_MSG_PARTY_REDIRECT: {
            GmViewDestroyChildren(view, GM_VIEW_CHILD_REDIRECT);
            const uint32_t popup =
                FrameCreate(view, 0, GM_VIEW_CHILD_REDIRECT, PtRedirectProc, nullptr, u"DlgRedirect");
            FrameSetDepthLayer(popup, GM_VIEW_REDIRECT_DEPTH);
            FrameApplyForm(view, u"GmView-Popup");
            return true;
        }
        case UI_MSG_PARTY_SEARCH_STATE:
            if (IGmView::HasRecord(msgId, p1) && *(const uint32_t*)p1 == 0 && PartyCliIsLeader())
                GmViewDialogOpen(view, DLG_PARTY_BATTLE, false, nullptr);
            return true;
        case UI_MSG_PARTY_READY:
            if (IGmView::HasRecord(msgId, p1)) PartyReady(view, *(const uint32_t*)p1);
            return true;
        case UI_MSG_PARTY_ERROR:
            if (IGmView::HasRecord(msgId, p1)) PartyError(view, (const PartyCliRequestNote*)p1);
            return true;
        case UI_MSG_PARTY_BATTLE_SHOW:
            if (PartyCliIsLeader()) GmViewDialogOpen(view, DLG_PARTY_BATTLE, p1 != nullptr, nullptr);
            return true;
        case UI_MSG_PARTY_SEARCH_TOGGLE:
            if (Mobile())
                GmViewMobileMenu(view, !FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU), MOBILE_MENU_PAGE_PARTY_SEARCH);
            else GmViewDialogToggle(view, DLG_PARTY_SEARCH, nullptr);
            return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_PARTY_WINDOW = {GM_VIEW_PARTY_WINDOW_CODES,
                                                                std::size(GM_VIEW_PARTY_WINDOW_CODES), Handle};

void IGmView::PartyWindowsBuild(uint32_t view) {
    s_party = {};
    if (MissionCliIsObserver()) s_party.observerHidden = !PrGetFlag(PREF_FLAG_OBSERVER_PARTY_SHOWN);
    GmViewParty(view, true);
}

// Observers get the window while the mission has teams to observe; players while they are in
// a party.
void GmViewParty(uint32_t view, bool show) {
    const uint32_t existing = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN);
    if (!show) {
        if (existing) FrameDestroy(existing);
        return;
    }
    const bool observer = MissionCliIsObserver();
    // Teams are a game map's. The observer bit stays for the connection, so the server can
    // place an observer in another map, where there is no team to watch.
    if (observer && MissionCliGetMap() != MISSION_MAP_GAME) {
        LogMsg(LOG_ERROR, u"GmView: an observer in map type %u has no teams; no party window", MissionCliGetMap());
        return;
    }
    if (observer ? MissionCliGetTeamCount() == 0 : PartyCliGetOwnPartyId() == 0) return;
    if (existing) {
        FrameActivate(existing);
        return;
    }
    const uint32_t frame = Create(view, GM_VIEW_CONTROL_PARTY_MAIN);
    if (Mobile()) FrameSendMsg(frame, PT_MSG_SHOW_MINIONS, (void*)(uintptr_t)1, nullptr);
    if (observer && s_party.observerHidden) FrameShow(frame, false);
    TellChoosing(view, frame);
    FrameApplyForm(view, u"GmView-Party");
    if (!Mobile()) GmViewDialogApplyPref(frame, true, false, PREF_WINDOW_PARTY);
}

// Players: in an explorable map the window comes and goes, in an outpost it is only raised.
// Observers show or hide all their party windows together and keep the choice.
void GmViewToggleParty(uint32_t view) {
    const uint32_t main = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN);
    if (!MissionCliIsObserver()) {
        if (MissionCliGetMap() == MISSION_MAP_GAME) GmViewParty(view, !main);
        else if (main) FrameActivate(main);
        return;
    }
    s_party.observerHidden = !s_party.observerHidden;
    const bool shown = !s_party.observerHidden;
    if (main) FrameShow(main, shown);
    for (uint32_t child = FrameGetRelated(view, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(view, FRAME_RELATION_CHILD_NEXT, child))
        if (FrameGetChildCode(child) == GM_VIEW_CONTROL_PARTY_SPAWNED) FrameShow(child, shown);
    PrSetFlag(PREF_FLAG_OBSERVER_PARTY_SHOWN, shown);
    if (shown && !main) GmViewParty(view, true);
}

// The party key action: the window proposes for the current target.
void GmViewPartyPropose(uint32_t view) {
    if (s_party.observerHidden) return;
    if (uint32_t main = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN))
        FrameSendMsg(main, PT_FRAME_MSG_PROPOSE, nullptr, nullptr);
}
