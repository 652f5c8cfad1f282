/*
 * Builds and runs the party formation panel: the start and search buttons and, where forming a
 * party is allowed, the roster part, the remove and leave buttons, the join panel and the
 * hard-mode group. Build creates the children under fixed codes, and later code looks them up by
 * these. Msg turns clicks, party notes and the parent's messages into calls on m_start, which
 * holds the start button's state, and RefreshStart then shows the result. Children report changes
 * by notification, and the panel passes height changes on to its own parent. Measure and Layout
 * walk the same stack and must agree.
 */
#include "Game/Ui/Game/Party/PtFormation.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtButtons.h"
#include "Game/Ui/Game/Party/PtFormationInternal.h"
#include "Game/Ui/Game/Party/PtJoin.h"
#include "Game/Ui/Game/Party/PtModeGroup.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_START_STYLE = 0x40300;
constexpr uint32_t PT_FORMATION_STYLE_COMPACT = 0x1000;
constexpr uint32_t PT_START_NOTIFY_CLICK = 7;
constexpr uint32_t PT_FORMATION_NOTIFY_CHOICE = 7;
constexpr uint32_t PT_FORMATION_NOTIFY_JOIN = 8;  // p1 -> float: the height the join panel now takes
constexpr uint32_t PT_FORMATION_NOTIFY_RESIZED = 9;
constexpr uint32_t PT_REQUEST_DETAIL_REPORT = 8;  // an answer that only reports
constexpr uint32_t PT_JOIN_PANEL_STYLE = 0x300, PT_SEPARATOR_STYLE = 0x2300;
constexpr uint32_t PT_BROADCAST_BATTLE_GUIDE = 0x100001A9;
constexpr uint32_t PT_BOX_STYLE = 0x94000;
constexpr uint32_t TEXT_SMALL_PARTY = 1223;
constexpr uint32_t PT_MODE_GROUP_STYLE = 0x300;
constexpr uint32_t NOTE_HARD_MODE_UNLOCKED = 0x10000035, NOTE_HARD_MODE = 0x1000011A;
constexpr uint32_t PT_FORMATION_MSG_ROSTER_HEIGHT = 87;  // -, float*: the roster part's desired height
constexpr float PT_FORMATION_MIN_WIDTH = 120.0f;

enum : uint32_t {
    NOTE_ENTERING = 0x10000118,
    NOTE_FAILED = 0x10000119,
    NOTE_LOCK = 0x1000012A,
    NOTE_CHOICE = 0x1000012E,
    NOTE_REQUEST = 0x1000013A,
    NOTE_STATUS_START = 0x100001A8,
};
constexpr uint32_t PT_START_NOTES[] = {NOTE_ENTERING, NOTE_FAILED, NOTE_LOCK,
                                       NOTE_REQUEST,  NOTE_CHOICE, NOTE_STATUS_START};

// Whether the start menu offers party search; the view, which owns the menu, sets it.
bool (*s_searchRule)() = nullptr;

// The start button's label: what pressing it does here.
uint32_t StartLabel() {
    const uint32_t mission = MissionCliGetMissionId();
    // A mission outside the table has no row; flags and kind then count as 0, which gives 31437,
    // or 61767 in a ready outpost.
    const ConstMissionClientData* row = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
    const uint32_t flags = row ? row->flags : 0, kind = row ? row->kind : 0;
    // Bit 20 outranks the rest: flags 0x140000 has bits 20 and 18 set and still gives 1214,
    // whatever the kind. The shift binds tighter than the and, so the test looks at one bit.
    if (flags & 1u << 20) return 1214;
    if (!PtIsReadyOutpost()) return kind == 9 ? 36701 : (flags & 1u << 18) ? 31436 : 31437;
    return kind == 15 ? 61768 : 61767;
}

// A panel's own state is its frame and m_start. Children are looked up by code each time, and a
// lookup of 0 means the child was not made here.
class CPtFormation {
public:
    CPtFormation(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    void Build();
    void RefreshStart();
    void ShowSearch(bool locked);
    void Click();
    void Confirm();
    void Layout(const FrameSizedMsg& sized);
    void Measure(const FrameMeasureMsg& measure);
    void BuildModeGroup();
    void ShowJoin(bool shown);
    void ShowBox(uint32_t code, const char16_t* codedMessage);
    void OnRequestAnswer(const PartyCliRequestNote* note);
    float JoinHeight(float width) const;
    uint32_t Start() const { return FrameGetChild(m_frame, PT_FORMATION_START); }

    uint32_t m_frame;
    IPtFormation::CStart m_start;
};

void CPtFormation::Build() {
    if (PtIsEnterButtonMission()) {
        const uint32_t start = FrameCreate(m_frame, PT_START_STYLE, PT_FORMATION_START, UiCtlBtnProc,
                                           (void*)TextCode(StartLabel()), nullptr);
        FrameSubclass(start, UiCtlBtnProc, 3, 0);
        for (uint32_t code : PT_START_NOTES) FrameSubscribeMsg(m_frame, code);
        RefreshStart();
    }
    const bool compact = FrameTestStyles(m_frame, PT_FORMATION_STYLE_COMPACT) != 0;
    // 0x1000300 is 0x300 with the party buttons' PT_BUTTON_STYLE_COMPACT (0x1000000), which makes
    // them measure 48 by 48 and go without a tooltip.
    const uint32_t buttonStyle = compact ? 0x1000300 : 0x300;
    if (s_searchRule && s_searchRule()) {
        uint32_t searchType = PARTY_BUTTON_SEARCH;
        FrameCreate(m_frame, buttonStyle, PT_FORMATION_SEARCH, PtButtonProc, &searchType, nullptr);
        // With a start button, PT_START_NOTES has already subscribed the lock note; without one
        // the search button still has to follow it.
        if (!Start()) FrameSubscribeMsg(m_frame, NOTE_LOCK);
        ShowSearch(PartyCliIsMembershipLocked());
    }
    // Start and search come before this return because they also serve places where forming a
    // party is not allowed; what follows does not.
    if (!PtIsPartyFormingAllowed()) return;
    FrameCreate(m_frame, compact ? 0x1300 : 0x300, PT_FORMATION_TARGET, PtFormationTargetProc, nullptr, nullptr);
    uint32_t removeType = PARTY_BUTTON_REMOVE, leaveType = PARTY_BUTTON_LEAVE;
    FrameCreate(m_frame, buttonStyle, PT_FORMATION_REMOVE, PtButtonProc, &removeType, nullptr);
    FrameCreate(m_frame, buttonStyle, PT_FORMATION_LEAVE, PtButtonProc, &leaveType, nullptr);
    if (!compact) {
        // The parties that invite this one, under a separator, hidden until there is one.
        const uint32_t join = FrameCreate(m_frame, PT_JOIN_PANEL_STYLE, PT_FORMATION_JOIN, PtJoinProc, nullptr, nullptr);
        FramePushClass(join, UiCtlFrameArtProc, 0);
        FrameShow(join, false);
    }
    // Made in a compact panel too, but it stays hidden there, since ShowJoin does nothing without
    // a join panel.
    FrameShow(FrameCreate(m_frame, PT_SEPARATOR_STYLE, PT_FORMATION_SEPARATOR, UiCtlSeparatorProc, nullptr, nullptr),
              false);
    if (!compact) {
        Array<uint32_t> incoming;
        // The panel may be built while invitations are already waiting, so the first state comes
        // from the list; later changes come by PT_JOIN_NOTIFY_HAS_INVITES.
        PartyCliEnumIncoming(&incoming);
        ShowJoin(incoming.Count() != 0);
    }
    BuildModeGroup();
    for (uint32_t code : {NOTE_HARD_MODE_UNLOCKED, NOTE_HARD_MODE, 0x10000122u}) FrameSubscribeMsg(m_frame, code);
    PtSubscribeRosterNotifications(m_frame);
}

// Party search is offered while the membership can still change; a change lays out again.
void CPtFormation::ShowSearch(bool locked) {
    const uint32_t search = FrameGetChild(m_frame, PT_FORMATION_SEARCH);
    if (!search || FrameIsShown(search) == !locked) return;
    FrameShow(search, !locked);
    FrameInvalidateLayout(m_frame);
}

// The join panel and its separator show together, only on a change; the parent learns the
// height they now take.
void CPtFormation::ShowJoin(bool shown) {
    const uint32_t join = FrameGetChild(m_frame, PT_FORMATION_JOIN);
    if (!join || FrameIsShown(join) == shown) return;
    // Both frames must be shown before JoinHeight is asked, because it returns 0 for a hidden
    // panel.
    FrameShow(join, shown);
    FrameShow(FrameGetChild(m_frame, PT_FORMATION_SEPARATOR), shown);
    FrameInvalidateLayout(m_frame);
    MathVec2 size{};
    FrameGetPlacement(m_frame, nullptr, &size, nullptr, nullptr);
    float height = shown ? JoinHeight(size.x) : 0.0f;
    // The height is passed as a pointer to a local, so the parent must read it during the call. It
    // is 0 after hiding.
    FrameNotifyParent(m_frame, PT_FORMATION_NOTIFY_JOIN, &height, nullptr);
}

// The shown join panel and separator with the half lines around them.
float CPtFormation::JoinHeight(float width) const {
    const uint32_t join = FrameGetChild(m_frame, PT_FORMATION_JOIN);
    if (!join || !FrameIsShown(join)) return 0.0f;
    const MathVec2 limit = {width, 0.0f};
    MathVec2 panel{}, separator{};
    FrameGetDesiredSize(&panel, join, &limit);
    FrameGetDesiredSize(&separator, FrameGetChild(m_frame, PT_FORMATION_SEPARATOR), &limit);
    // One full font height stands for the two half lines Layout adds, one before the panel and one
    // before the separator: with a font height of 16, a panel of 60 and a separator of 4 the
    // result is 80.
    return FrameGetFontHeight(m_frame) + panel.y + separator.y;
}

// The hard-mode group is offered to a character that may play hard mode, never in a compact
// panel; the leader of an open party may use it.
void CPtFormation::BuildModeGroup() {
    // Called again on leader and hard-mode notes, so it works in both directions: it makes a group
    // that has become available, keeps an existing one and removes one that no longer applies.
    uint32_t group = FrameGetChild(m_frame, PT_FORMATION_MODE);
    if (FrameTestStyles(m_frame, PT_FORMATION_STYLE_COMPACT) || !CharCliGetOwnByteValue()) {
        if (group) {
            FrameDestroy(group);
            FrameInvalidateLayout(m_frame);
        }
        return;
    }
    if (!group) {
        group = FrameCreate(m_frame, PT_MODE_GROUP_STYLE, PT_FORMATION_MODE, PtModeGroupProc, nullptr, nullptr);
        FrameInvalidateLayout(m_frame);
    }
    FrameEnable(group, PartyCliIsLeader() && !PartyCliIsMembershipLocked());
    // Sent to a new group and an existing one alike; the latter is not rebuilt, so this is how it
    // learns of a change.
    FrameSendMsg(group, PT_MODE_GROUP_MSG_REFRESH, nullptr, nullptr);
}

// m_start must have taken in the event before this is called, since only its current answer is
// read. A member who does not lead sees no start button at all.
void CPtFormation::RefreshStart() {
    const uint32_t start = Start();
    if (!start) return;
    FrameShow(start, PartyCliIsLeader() && !PartyCliIsMembershipLocked());
    FrameEnable(start, m_start.Enabled());
}

// The small party is asked first (box 11): text 1223 with the mission's name, its largest party
// and the party's size.
void CPtFormation::Confirm() {
    const uint32_t mission = MissionCliGetMissionId();
    const ConstMissionClientData* row = mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
    const char16_t* name = row ? TextCode(row->nameText) : u"";
    std::u16string coded = name;
    const char16_t* text = TextCodeFormat(TEXT_SMALL_PARTY, TEXT_PARAM_CODED1, coded.c_str(), TEXT_PARAM_NUM1,
                                          PtGetMaxPartySize(), TEXT_PARAM_NUM2, PtGetPartySize(0), TEXT_PARAM_END);
    ShowBox(PT_FORMATION_BOX_SMALL_PARTY, text);
}

// A message box asking the leader to confirm; one of that code at a time.
void CPtFormation::ShowBox(uint32_t code, const char16_t* codedMessage) {
    // An older box with this code goes first. The code is also how Msg tells the two boxes apart
    // when a yes comes back.
    FrameDestroy(FrameGetChild(m_frame, code));
    std::u16string message = codedMessage;
    const uint32_t box = FrameCreate(m_frame, PT_BOX_STYLE, code, UiCtlMsgBoxProc, (void*)message.c_str(), nullptr);
    FramePushClass(box, UiCtlDlgProc, 0);
    FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(25), nullptr);
    FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(26), nullptr);
}

// The party client's answer to a request: the leader is asked about what the server said,
// unless it only reports. A server that sends no text leaves nothing to ask (logged).
void CPtFormation::OnRequestAnswer(const PartyCliRequestNote* note) {
    // Runs before the checks below, so the start button is updated for an answer that asks
    // nothing, and also for a null note.
    m_start.OnAnswered();
    RefreshStart();
    if (!note || !PartyCliIsLeader() || note->detail == PT_REQUEST_DETAIL_REPORT) return;
    if (!note->text || !note->text[0]) {
        LogMsgA(LOG_ERROR, "PtFormation: request answer %u of kind %u without a text", note->code, note->detail);
        return;
    }
    ShowBox(PT_FORMATION_BOX_REQUEST, note->text);
}

// The shown children stack from the bottom (the hard-mode group, the join panel and its
// separator a half line apart, then the search, start, leave and remove buttons), each as
// high as it wants; the roster part fills what stays above them.
constexpr uint32_t PT_FORMATION_STACK[] = {PT_FORMATION_MODE,   PT_FORMATION_JOIN,  PT_FORMATION_SEPARATOR,
                                           PT_FORMATION_SEARCH, PT_FORMATION_START, PT_FORMATION_LEAVE,
                                           PT_FORMATION_REMOVE};

// Heights add up from 0 at the bottom. With only a start button 30 high and a leave button 24 high
// shown, start sits at 0, leave at 30 and the roster part begins at 54; a client height of 300
// leaves it 246. Hidden children take no room, so showing or hiding one calls for a new layout.
void CPtFormation::Layout(const FrameSizedMsg& sized) {
    float bottom = 0.0f;
    const MathVec2 limit = {sized.clientW, 0.0f};
    const float halfLine = FrameGetFontHeight(m_frame) * 0.5f;
    for (uint32_t code : PT_FORMATION_STACK) {
        const uint32_t child = FrameGetChild(m_frame, code);
        if (!child || !FrameIsShown(child)) continue;
        MathVec2 desired{};
        FrameGetDesiredSize(&desired, child, &limit);
        if (code == PT_FORMATION_JOIN || code == PT_FORMATION_SEPARATOR) bottom += halfLine;
        const MathVec2 at = {0.0f, bottom}, size = {sized.clientW, desired.y};
        FrameSetRect(child, &at, &size);
        bottom += desired.y;
    }
    if (uint32_t target = FrameGetChild(m_frame, PT_FORMATION_TARGET)) {
        // Clamped at 0 for a panel too low for its buttons: 40 high with 54 of buttons gives the
        // roster part no height instead of -14.
        const MathVec2 at = {0.0f, bottom}, size = {sized.clientW, std::max(sized.clientH - bottom, 0.0f)};
        FrameSetRect(target, &at, &size);
    }
}

void CPtFormation::Measure(const FrameMeasureMsg& measure) {
    // Children are asked for their height at a width of at least 120, even if less is available;
    // the result still reports the available width.
    const MathVec2 limit = {std::max(measure.availW, PT_FORMATION_MIN_WIDTH), 0.0f};
    float height = 0.0f;
    // Same children and half lines as in Layout; if the two differed, the roster part would get
    // more or less than the height it asked for.
    for (uint32_t code : PT_FORMATION_STACK) {
        const uint32_t child = FrameGetChild(m_frame, code);
        if (!child || !FrameIsShown(child)) continue;
        MathVec2 desired{};
        FrameGetDesiredSize(&desired, child, &limit);
        if (code == PT_FORMATION_JOIN || code == PT_FORMATION_SEPARATOR) height += FrameGetFontHeight(m_frame) * 0.5f;
        height += desired.y;
    }
    if (uint32_t target = FrameGetChild(m_frame, PT_FORMATION_TARGET)) {
        MathVec2 desired{};
        FrameGetDesiredSize(&desired, target, &limit);
        height += desired.y;
    }
    *measure.result = {measure.availW, height};
}

void CPtFormation::Click() {
    // CLICK_CONFIRM means the question comes first, and Act then waits for the box's yes. The
    // refresh follows in either case, as the click may have changed m_start.
    if (m_start.OnClick() == IPtFormation::CLICK_CONFIRM) Confirm();
    RefreshStart();
}

void CPtFormation::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == PT_FORMATION_START && note->notifyId == PT_START_NOTIFY_CLICK) {
                Click();
                return;
            }
            // The roster's selection is what the remove button removes.
            if (note->childCode == PT_FORMATION_TARGET && note->notifyId == PT_FORMATION_TARGET_NOTIFY_SELECTION) {
                // Passed on without a copy: the remove button stores the selection before this
                // call returns.
                FrameSendMsg(FrameGetChild(m_frame, PT_FORMATION_REMOVE), PT_BUTTON_MSG_SELECTION, note->p1, nullptr);
                return;
            }
            // A remove or leave button shown or hidden changes the panel's height; the window
            // may hear of a party change before the button does, so the button's word counts.
            if ((note->childCode == PT_FORMATION_REMOVE || note->childCode == PT_FORMATION_LEAVE) &&
                note->notifyId == PT_BUTTON_NOTIFY_RESIZED) {
                FrameInvalidateLayout(m_frame);
                FrameNotifyParent(m_frame, PT_FORMATION_NOTIFY_RESIZED, nullptr, nullptr);
                return;
            }
            if (note->childCode == PT_FORMATION_JOIN && note->notifyId == PT_JOIN_NOTIFY_HAS_INVITES) {
                ShowJoin(note->p1 != nullptr);
                return;
            }
            if (note->childCode == PT_FORMATION_TARGET && note->notifyId == PT_FORMATION_TARGET_NOTIFY_CHANGED) {
                FrameNotifyParent(m_frame, PT_FORMATION_NOTIFY_RESIZED, nullptr, nullptr);
                return;
            }
            if ((note->childCode == PT_FORMATION_BOX_SMALL_PARTY || note->childCode == PT_FORMATION_BOX_REQUEST) &&
                note->notifyId == DLG_MSG_NOTIFY_YES) {
                m_start.Act(note->childCode == PT_FORMATION_BOX_SMALL_PARTY ? 1 : 0);
                RefreshStart();
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: Layout(*(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(*(const FrameMeasureMsg*)p1); return;
        // Answers 0 when there is no roster part, as where forming a party is not allowed.
        case PT_FORMATION_MSG_ROSTER_HEIGHT: {
            MathVec2 desired{};
            const MathVec2 unbounded = {0.0f, 0.0f};
            if (uint32_t target = FrameGetChild(m_frame, PT_FORMATION_TARGET))
                FrameGetDesiredSize(&desired, target, &unbounded);
            if (p2) *(float*)p2 = desired.y;
            return;
        }
        // Writes 3 where forming a party is not allowed, 4 while the join panel shows and 2
        // otherwise; p2 must point at the result.
        case PT_FORMATION_MSG_PLACEMENT:
            ASSERT(p2);
            *(uint32_t*)p2 = !PtIsPartyFormingAllowed() ? 3 : FrameIsShown(FrameGetChild(m_frame, PT_FORMATION_JOIN)) ? 4 : 2;
            return;
        // Relays a message to the roster's view: p1 points at two values, the message and its
        // first parameter, and p2 goes along unchanged for an answer. The roster part is first
        // asked for the view's frame; with none the message is dropped and p2 is left untouched.
        case PT_FORMATION_MSG_TO_ROSTER: {
            const uint32_t* ask = (const uint32_t*)p1;
            uint32_t view = 0;
            if (uint32_t target = FrameGetChild(m_frame, PT_FORMATION_TARGET))
                FrameSendMsg(target, PT_FORMATION_TARGET_MSG_VIEW, nullptr, &view);
            if (view) FrameSendMsg(view, ask[0], (void*)(uintptr_t)ask[1], p2);
            return;
        }
        case PT_FORMATION_MSG_MISSION: {
            const uint32_t* choice = (const uint32_t*)p1;
            m_start.OnMissionChosen(choice[0], choice[1]);
            RefreshStart();
            return;
        }
        case PT_FORMATION_MSG_CHOOSING:
            m_start.OnMissionChoiceBusy(p1 != nullptr);
            RefreshStart();
            return;
        case NOTE_ENTERING:
            // The guide broadcast carries 1 here and null from NOTE_STATUS_START, so a receiver
            // can tell the two apart.
            if (m_start.OnEntering(*(const uint32_t*)p1 != 0))
                FrameBroadcastMsg(PT_BROADCAST_BATTLE_GUIDE, (void*)(uintptr_t)1, nullptr);
            return;
        case NOTE_FAILED:
            m_start.OnFailed();
            RefreshStart();
            return;
        case NOTE_LOCK:
            // The note may come without data; the party client is then asked for the lock itself.
            ShowSearch(p1 ? *(const uint32_t*)p1 != 0 : PartyCliIsMembershipLocked());
            // The lock note also reaches a panel that has only a search button, with no start
            // button to update. Otherwise m_start takes the note just as it takes an answer to a
            // request.
            if (!Start()) return;
            m_start.OnAnswered();
            RefreshStart();
            return;
        case NOTE_REQUEST: OnRequestAnswer((const PartyCliRequestNote*)p1); return;
        case 0x10000122:
            RefreshStart();
            BuildModeGroup();
            return;
        case NOTE_HARD_MODE_UNLOCKED:
        case NOTE_HARD_MODE: BuildModeGroup(); return;
        case NOTE_CHOICE:
            m_start.OnChoiceOffered();
            RefreshStart();
            // The choice itself is left to the parent, which gets the note's data as it came.
            FrameNotifyParent(m_frame, PT_FORMATION_NOTIFY_CHOICE, p1, nullptr);
            return;
        case NOTE_STATUS_START:
            // When m_start agrees, this goes the same way as a press of the button, small-party
            // question included.
            if (m_start.OnStatusStart(*(const uint32_t*)p1)) Click();
            else FrameBroadcastMsg(PT_BROADCAST_BATTLE_GUIDE, nullptr, nullptr);
            return;
        default:
            // These stop here without a new layout; the remove and leave buttons' resize
            // notifications bring that.
            if (PtIsRosterNotification(hdr->msgId)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtFormationProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtFormation>::Proc(hdr, p1, p2); }

// Affects panels built afterwards, since Build asks the rule once; null means no search button.
void PtFormationSetSearchRule(bool (*rule)()) { s_searchRule = rule; }
