// The roster's player and party entries. A player entry shows its player with the agent name
// control, holds its player's heroes (at most seven, in slot order) and the assist button of
// its called target; the local player's entry in an outpost also has the status button and,
// while heroes may join, the hero picker.
#include "Game/Ui/Game/Party/PtMember.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/Text.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/Party/PtAssistButton.h"
#include "Game/Ui/Game/Party/PtHeroPicker.h"
#include "Game/Ui/Game/Party/PtMemberInternal.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtStatusItem.h"
#include "Game/Ui/Game/Party/PtUtil.h"

using namespace IPtMember;

namespace {

// Runs one roster entry per player as a frame procedure with a CPtPlayer object behind it.
// Creation copies what is needed from the announcing record, then Build makes the child controls,
// picks up heroes already listed and subscribes to party notifications. From then on Msg sorts
// messages and hands them to small updaters, which change the object's state and the children and
// ask for a new layout where room is affected. LayOut does the actual placing later, on the sized
// and measure messages. The hero slots and the hero child frames describe the same set, so they
// have to change together.
constexpr uint32_t PT_PLAYER_CHILD_NAME = CHILD_NAME;
constexpr uint32_t PT_PLAYER_CHILD_STATUS = 1;
constexpr uint32_t PT_PLAYER_CHILD_ASSIST = 2;
constexpr uint32_t PT_PLAYER_CHILD_PICKER = 3;
// Starting at 4 keeps heroes clear of the fixed codes 1 to 3, so Msg can recognise a hero's
// notification by its child code alone. Agent 12 gets code 16.
constexpr uint32_t PT_PLAYER_HERO_CODE_BASE = 4;  // a hero entry's child code is its agent id + 4
constexpr uint32_t PT_PLAYER_HEROES = 7;
// PtMemberAgents.cpp defines the same number for the receiving side; the two must stay equal or
// heroes no longer learn their slot.
constexpr uint32_t PT_HERO_MSG_SLOT = 87;
constexpr uint32_t PT_ENTRY_STYLE_MASK = ENTRY_STYLE_MASK;
constexpr uint32_t PT_ENTRY_CHILD_STYLE = CHILD_STYLE;
constexpr uint32_t PT_PLAYER_FLAG_PRESENT = 0x1;
constexpr uint32_t PT_PLAYER_STACK_FLAGS = 0x130;
constexpr uint32_t PT_PLAYER_STATUS_FLAGS = 0x94;  // top left, beside the name
constexpr uint32_t PT_PLAYER_ASSIST_STYLE = 0x20;  // a popup: it stands outside the entry
constexpr uint32_t PT_PLAYER_PICKER_STYLE = 0x300;
// A hero key is made from the owner's player id and the hero's agent id. Both must be below this
// value, so 65534 is the highest id accepted.
constexpr uint32_t PT_HERO_KEY_LIMIT = 0xFFFF;

// Payloads differ by code: the player notes and the hero-added note carry a RowNote, the calls and
// hero-removed notes carry three words, and the lock note carries a pointer to one word or null.
enum : uint32_t {
    NOTE_HERO_UNLOCKED = 0x10000039,
    NOTE_CALLS = 0x10000115,
    NOTE_HERO_ADDED = 0x1000011E,
    NOTE_HERO_REMOVED = 0x1000011F,
    NOTE_PLAYER_ADDED = 0x10000123,
    NOTE_PLAYER_PRESENT = 0x10000124,
    NOTE_PLAYER_ABSENT = 0x10000126,
    NOTE_LOCK = 0x1000012A,
};

// The row is untyped, so the message decides the cast: a PartyCliPlayer at creation and in the
// player notes, a PartyCliHero when a hero is added.
struct RowNote {
    uint32_t partyId;
    const void* row;
};

class CPtPlayer {
public:
    // Everything needed is copied out here and no pointer to the record or its row is kept. Build
    // depends on these values, including a call or an absence that began before the entry existed.
    CPtPlayer(uint32_t frame, void* createParam) : m_frame(frame) {
        ASSERT_TEXT(createParam, "msg.createParam");
        const RowNote* note = (const RowNote*)createParam;
        ASSERT_TEXT(note->row, "uiMsg.member");
        m_partyId = note->partyId;
        m_playerId = ((const PartyCliPlayer*)note->row)->playerId;
        m_target = ((const PartyCliPlayer*)note->row)->signal;
        m_present = (((const PartyCliPlayer*)note->row)->flags & PT_PLAYER_FLAG_PRESENT) != 0;
    }
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    void Build();
    void AddHero(const PartyCliHero& hero);
    void RemoveHero(uint32_t heroAgentId);
    void Calls(const uint32_t* words);
    void ShowAssist(bool shown, bool latest);
    void ShowPresent(bool present);
    void EvaluatePicker();
    void PlaceAssistSide(const FramePlacedMsg& placed);
    bool ControlNotify(const FrameNotifyMsg& note);
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frame, code); }
    uint32_t Assist() const { return Child(PT_PLAYER_CHILD_ASSIST); }
    uint32_t Name() const { return Child(PT_PLAYER_CHILD_NAME); }
    void LayOut(float w, float h, MathVec2* measure) const;

    uint32_t m_frame;
    uint32_t m_partyId = 0;
    uint32_t m_playerId = 0;
    // Filled from the front without gaps, 0 marking a free slot. AddHero takes the first 0 and
    // RemoveHero closes the hole it makes, so an index here is also the slot number the hero entry
    // was told.
    uint32_t m_heroAgentId[PT_PLAYER_HEROES] = {};
    uint32_t m_selectedHero = 0;
    // The agent this player is calling, 0 for none; a click on the assist button selects it.
    uint32_t m_target = 0;
    bool m_present = true;
    // EvaluatePicker can run many times, so this keeps subscribing to and unsubscribing from the
    // lock note paired.
    bool m_lockSubscribed = false;
};

bool Shown(uint32_t frame) { return frame && FrameIsShown(frame); }

// The status button beside the name, the name across the rest, then the heroes in slot order
// and the hero picker, each across the width left; the assist button stands outside the
// entry, centred on the name.
void CPtPlayer::LayOut(float w, float h, MathVec2* measure) const {
    // Measuring offers no height: the children's own heights add up.
    MathRect rect = {0.0f, 0.0f, w, measure ? (h > 0.0f ? h : 1.0e6f) : h};
    // When measuring, Msg has already stored a height of 0 in the result, so leaving early still
    // gives the caller a defined answer.
    if (rect.x1 <= 0.0f || rect.y1 <= 0.0f) return;
    MathVec2 occupied = {0.0f, 0.0f};
    // Hidden or absent children take no room. Measuring adds to the occupied size, while placing
    // sets the child's margins; both work through the same remaining rectangle, so calls must
    // follow the visual order.
    auto place = [&](uint32_t child, uint32_t flags) {
        if (!Shown(child)) return;
        if (measure) FrameMeasureMargins(child, flags, &rect, &occupied, nullptr);
        else FrameSetMargins(child, flags, &rect, nullptr);
    };
    if (const uint32_t status = Child(PT_PLAYER_CHILD_STATUS); Shown(status)) {
        // The status button shares the name's row: it adds no height of its own.
        const float height = occupied.y;
        place(status, PT_PLAYER_STATUS_FLAGS);
        occupied.y = height;
    }
    const float nameTop = rect.y1;
    place(Name(), PT_PLAYER_STACK_FLAGS);
    // The assist button takes no part in measuring because it lies outside the entry. Placing the
    // name has lowered rect.y1 to the name's bottom edge: with nameTop 100, rect.y1 80 and a
    // button 16 high, its y is 80 + (20 - 16) * 0.5 = 82. On the right it starts at w; on the left
    // it starts at minus its own width and so ends at 0.
    if (!measure && Shown(Assist()) && Shown(Name())) {
        MathVec2 size{};
        FrameGetDesiredSize(&size, Assist(), nullptr);
        uint32_t isRight = 0;
        FrameSendMsg(Assist(), PT_ASSIST_BTN_MSG_GET_RIGHT, nullptr, &isRight);
        const MathVec2 at = {isRight ? w : -size.x, rect.y1 + ((nameTop - rect.y1) - size.y) * 0.5f};
        FrameSetRect(Assist(), &at, &size);
    }
    for (uint32_t agent : m_heroAgentId) {
        if (!agent) continue;
        const uint32_t hero = Child(agent + PT_PLAYER_HERO_CODE_BASE);
        ASSERT_TEXT(hero, "heroFrame");
        place(hero, PT_PLAYER_STACK_FLAGS);
    }
    place(Child(PT_PLAYER_CHILD_PICKER), PT_PLAYER_STACK_FLAGS);
    if (measure) *measure = {w, occupied.y};
}

// LayOut skips a hidden assist button, so one that has just been shown has no current position
// until the layout requested here has run.
void CPtPlayer::ShowAssist(bool shown, bool latest) {
    FrameShow(Assist(), shown);
    FrameSendMsg(Assist(), PT_ASSIST_BTN_MSG_SET_LATEST, (void*)(uintptr_t)(latest ? 1 : 0), nullptr);
    FrameInvalidateLayout(m_frame);
}

// Absent, the name shows the player as gone and the call is no longer offered.
void CPtPlayer::ShowPresent(bool present) {
    m_present = present;
    if (present) {
        FrameSendMsg(Name(), NAME_MSG_PLAYER, (void*)(uintptr_t)m_playerId, nullptr);
    } else {
        FrameSendMsg(Name(), NAME_MSG_PRESENT, nullptr, nullptr);
        ShowAssist(false, false);
    }
}

// Only the local player's entry in an outpost, while the mission takes heroes and the account
// has one.
void CPtPlayer::EvaluatePicker() {
    const bool wanted =
        m_playerId == MissionCliGetPlayerId() &&
        IPtHeroPicker::Wanted(MissionCliGetMap(), IPtSearch::ReadMissionFlags(), !IPtSearch::ReadHeroes().empty());
    uint32_t picker = Child(PT_PLAYER_CHILD_PICKER);
    if (wanted) {
        // Looking for the child first makes repeated calls harmless: a picker that exists is kept
        // as it is, visibility included.
        if (!picker) {
            picker = FrameCreate(m_frame, PT_PLAYER_PICKER_STYLE, PT_PLAYER_CHILD_PICKER, PtHeroPickerProc, nullptr,
                                 nullptr);
            FrameShow(picker, IPtHeroPicker::Shown());
            FrameInvalidateLayout(m_frame);
        }
        if (!m_lockSubscribed) FrameSubscribeMsg(m_frame, NOTE_LOCK);
        m_lockSubscribed = true;
        return;
    }
    // Undoes the wanted case: without a picker there is nothing for the lock note to show or hide,
    // so its subscription goes too.
    if (picker) {
        FrameDestroy(picker);
        FrameInvalidateLayout(m_frame);
    }
    if (m_lockSubscribed) FrameUnsubscribeMsg(m_frame, NOTE_LOCK);
    m_lockSubscribed = false;
}

// The button goes to the side of the entry nearer the screen's middle.
void CPtPlayer::PlaceAssistSide(const FramePlacedMsg& placed) {
    const MathVec2 centre = {placed.outerW * 0.5f, placed.outerH * 0.5f};
    MathVec2 onScreen{}, screen{};
    FrameMapPoint(&onScreen, m_frame, &centre, 0);
    FrameGetScreenSize(&screen);
    // On a screen 1600 wide, an entry centred at 300 gets the button on its right and one centred
    // at 1200 on its left; exactly 800 counts as right.
    const bool isRight = onScreen.x <= screen.x * 0.5f;
    uint32_t current = 0;
    FrameSendMsg(Assist(), PT_ASSIST_BTN_MSG_GET_RIGHT, nullptr, &current);
    // With the side unchanged no layout is requested; otherwise every placement would ask for
    // another one.
    if ((current != 0) == isRight) return;
    FrameSendMsg(Assist(), PT_ASSIST_BTN_MSG_SET_RIGHT, (void*)(uintptr_t)(isRight ? 1 : 0), nullptr);
    FrameInvalidateLayout(m_frame);
}

void CPtPlayer::Build() {
    const uint32_t agent = CharCliPlayerGetAgentId(m_playerId);
    // The agent id is tested first because 0 for both the player's agent and the controlled agent
    // would otherwise count as a match.
    const bool local = agent && agent == CharCliAgentGetControlled();
    if (local && MissionCliGetMap() == MISSION_MAP_OUTPOST && !MissionCliIsObserver())
        FrameCreate(m_frame, 0, PT_PLAYER_CHILD_STATUS, PtStatusButtonProc, nullptr, nullptr);
    // Created for every player and hidden at once, so that ShowAssist, Calls and PlaceAssistSide
    // can address it without checking that it exists.
    FrameCreate(m_frame, PT_PLAYER_ASSIST_STYLE, PT_PLAYER_CHILD_ASSIST, PtAssistButtonProc, nullptr, nullptr);
    FrameShow(Assist(), false);
    const uint32_t name = CreateName(m_frame, PtGetAgentNameStyle(m_frame) | PT_ENTRY_CHILD_STYLE, 0);
    // FRAME_MSG_ENABLE passes on later changes only, so the name has to start with the entry's
    // present state.
    FrameEnable(name, FrameIsEnabled(m_frame));
    FrameSendMsg(name, NAME_MSG_PLAYER, (void*)(uintptr_t)m_playerId, nullptr);
    if (!m_present) FrameSendMsg(name, NAME_MSG_PRESENT, nullptr, nullptr);
    if (m_target) {
        const PartyCliPlayer* newest = PartyCliFindPlayerRecord(0);
        ShowAssist(true, newest && newest->playerId == m_playerId);
    }
    // The list covers the whole party, hence the owner test. Heroes listed before this entry
    // subscribed are picked up here rather than through a note.
    for (uint32_t i = 0, n = PartyCliGetHeroCount(m_partyId); i < n; ++i) {
        const PartyCliHero* hero = PartyCliGetHero(m_partyId, i);
        ASSERT_TEXT(hero, "addMsg.hero");
        if (hero->ownerPlayerId == m_playerId) AddHero(*hero);
    }
    EvaluatePicker();
    for (uint32_t code : {NOTE_HERO_UNLOCKED, NOTE_CALLS, NOTE_HERO_ADDED, NOTE_HERO_REMOVED, NOTE_PLAYER_ADDED,
                          NOTE_PLAYER_PRESENT, NOTE_PLAYER_ABSENT})
        FrameSubscribeMsg(m_frame, code);
}

// The server may announce more heroes than a player's seven slots, ids the hero key cannot
// hold, or a hero twice: each is logged and left out rather than ending the program.
void CPtPlayer::AddHero(const PartyCliHero& hero) {
    if (hero.agentId >= PT_HERO_KEY_LIMIT || m_playerId >= PT_HERO_KEY_LIMIT) {
        LogMsgA(LOG_ERROR, "PtPlayer: hero agent %u of player %u does not fit a hero key", hero.agentId, m_playerId);
        return;
    }
    const uint32_t childCode = hero.agentId + PT_PLAYER_HERO_CODE_BASE;
    // The child frame serves as the duplicate test, which works because its code is derived from
    // the agent id.
    if (FrameGetChild(m_frame, childCode)) {
        LogMsgA(LOG_DEBUG, "PtPlayer: hero agent %u listed already", hero.agentId);
        return;
    }
    uint32_t heroIndex = 0;
    while (heroIndex < arrsize(m_heroAgentId) && m_heroAgentId[heroIndex]) ++heroIndex;
    if (heroIndex == arrsize(m_heroAgentId)) {
        LogMsgA(LOG_ERROR, "PtPlayer: player %u has seven heroes, hero agent %u left out", m_playerId, hero.agentId);
        return;
    }
    m_heroAgentId[heroIndex] = hero.agentId;
    // The hero procedure copies the two ids it needs while handling creation, so the row is not
    // needed by the entry afterwards.
    const uint32_t heroFrame =
        FrameCreate(m_frame, FrameTestStyles(m_frame, PT_ENTRY_STYLE_MASK) | PT_ENTRY_CHILD_STYLE, childCode,
                    PtHeroProc, (void*)&hero, nullptr);
    // The row holds no slot the hero entry reads, so it is sent separately once the frame exists.
    // Slot 2 makes an own hero's commander button show 3.
    FrameSendMsg(heroFrame, PT_HERO_MSG_SLOT, (void*)(uintptr_t)heroIndex, nullptr);
    FrameInvalidateLayout(m_frame);
}

void CPtPlayer::RemoveHero(uint32_t heroAgentId) {
    uint32_t heroIndex = 0;
    while (heroIndex < arrsize(m_heroAgentId) && m_heroAgentId[heroIndex] != heroAgentId) ++heroIndex;
    // Searching for 0 would stop at the first free slot and look like a hit, so it is refused
    // explicitly.
    if (!heroAgentId || heroIndex == arrsize(m_heroAgentId)) {
        LogMsgA(LOG_DEBUG, "PtPlayer: hero agent %u is not listed", heroAgentId);
        return;
    }
    // The roster is asked to drop the selection while the hero's frame still exists; valid is 0 in
    // this request.
    if (m_selectedHero == heroAgentId) {
        PtSelection deselect = {MEMBER_TYPE_HERO, 0, PtMakeHeroKey(m_playerId, heroAgentId)};
        FrameNotifyParent(m_frame, PT_ENTRY_NOTIFY_SELECT, &deselect, nullptr);
        m_selectedHero = 0;
    }
    const uint32_t heroFrame = FrameGetChild(m_frame, heroAgentId + PT_PLAYER_HERO_CODE_BASE);
    ASSERT_TEXT(heroFrame, "heroFrame");
    FrameDestroy(heroFrame);
    // Later heroes move up one slot and are told their new number. Removing 7 from {5, 7, 9} moves
    // 9 to slot 1 and leaves slot 2 at 0.
    for (uint32_t i = heroIndex; i + 1 < arrsize(m_heroAgentId); ++i) {
        m_heroAgentId[i] = m_heroAgentId[i + 1];
        if (m_heroAgentId[i])
            FrameSendMsg(FrameGetChild(m_frame, m_heroAgentId[i] + PT_PLAYER_HERO_CODE_BASE), PT_HERO_MSG_SLOT,
                         (void*)(uintptr_t)i, nullptr);
    }
    // The loop never clears the last slot; with seven heroes listed, the last one would otherwise
    // remain there twice.
    m_heroAgentId[arrsize(m_heroAgentId) - 1] = 0;
    FrameInvalidateLayout(m_frame);
}

// {newest caller, its target, the player whose call ended}.
void CPtPlayer::Calls(const uint32_t* words) {
    // An ended call is dealt with first and ends the handling, so the same message cannot show the
    // button again for this player.
    if (words[2] == m_playerId) {
        m_target = 0;
        ShowAssist(false, false);
        return;
    }
    // With {4, 120, 0}, player 4's entry shows its button as the latest, aimed at agent 120. Other
    // entries only lose the latest mark and keep their own calls; a newest caller of 0 changes
    // nothing.
    if (words[0] == m_playerId) {
        m_target = words[1];
        ShowAssist(true, true);
    } else if (words[0]) {
        FrameSendMsg(Assist(), PT_ASSIST_BTN_MSG_SET_LATEST, nullptr, nullptr);
    }
}

// The status menu asks to be filled and reports a choice; the assist button takes the target.
bool CPtPlayer::ControlNotify(const FrameNotifyMsg& note) {
    switch (note.childCode) {
        case PT_PLAYER_CHILD_STATUS:
            if (note.notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) PtStatusFill(note.frameId);
            else if (note.notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN) PtStatusChoose((uint32_t)(uintptr_t)note.p1);
            else return false;
            return true;
        case PT_PLAYER_CHILD_ASSIST:
            if (note.notifyId != CTL_BTN_NOTIFY_CLICK) return false;
            // The called agent may no longer be valid by the time of the click. The click counts
            // as handled either way.
            if (m_target && AvValidate(m_target)) AvSelectSetManual(m_target);
            return true;
        default: return false;
    }
}

// A case that returns is finished, while one that breaks also goes to FrameDefProc, as placement
// and unhandled notifications do.
void CPtPlayer::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); return;
        case PT_ENTRY_MSG_SELECTED: {
            const PtSelection* selection = (const PtSelection*)p1;
            if (selection->memberType == MEMBER_TYPE_PLAYER && selection->id == m_playerId)
                FrameSendMsg(Name(), NAME_MSG_SELECTED, (void*)(uintptr_t)selection->valid, nullptr);
            if (selection->memberType != MEMBER_TYPE_HERO) return;
            uint32_t owner = 0, agent = 0;
            PtSplitHeroKey(selection->id, &owner, &agent);
            m_selectedHero = selection->valid ? agent : 0;
            // The selection is forwarded whole, because the hero entry compares the full key,
            // owner included, before it marks itself.
            if (uint32_t hero = FrameGetChild(m_frame, agent + PT_PLAYER_HERO_CODE_BASE))
                FrameSendMsg(hero, PT_ENTRY_MSG_SELECTED, p1, nullptr);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Passed on unchanged: the hero entry has already put its owner into the key.
            if (note->childCode >= PT_PLAYER_HERO_CODE_BASE && note->notifyId == PT_ENTRY_NOTIFY_SELECT) {
                FrameNotifyParent(m_frame, PT_ENTRY_NOTIFY_SELECT, note->p1, nullptr);
                return;
            }
            if (note->childCode == PT_PLAYER_CHILD_NAME && note->notifyId == NAME_NOTIFY_CLICK) {
                const PtSelection ask = {MEMBER_TYPE_PLAYER, note->p1 ? 1u : 0u, m_playerId};
                FrameNotifyParent(m_frame, PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
                return;
            }
            if (ControlNotify(*note)) return;
            break;
        }
        case FRAME_MSG_PLACED: PlaceAssistSide(*(const FramePlacedMsg*)p1); break;
        case NOTE_HERO_UNLOCKED: EvaluatePicker(); return;
        case NOTE_LOCK:
            if (const uint32_t picker = Child(PT_PLAYER_CHILD_PICKER)) {
                // A null p1 means the party client is asked for the lock state. A lock hides the
                // picker without destroying it, so unlocking only has to show it again.
                FrameShow(picker, !(p1 ? *(const uint32_t*)p1 : PartyCliIsMembershipLocked()));
                FrameInvalidateLayout(m_frame);
            }
            return;
        case FRAME_MSG_ENABLE:
            if (p1) FrameSetMouseFlags(m_frame, MOUSE_ENABLED, 0);
            else FrameSetMouseFlags(m_frame, 0, 0xFFFFFFFFu);
            FrameEnable(Name(), p1 != nullptr);
            return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            LayOut(sized->clientW, sized->clientH, nullptr);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            *m->result = {m->availW, 0.0f};
            LayOut(m->availW, m->availH, m->result);
            return;
        }
        case NOTE_PLAYER_ADDED:
        case NOTE_PLAYER_PRESENT:
        case NOTE_PLAYER_ABSENT: {
            const RowNote* note = (const RowNote*)p1;
            const PartyCliPlayer* row = (const PartyCliPlayer*)note->row;
            ASSERT_TEXT(row, "msg.member");
            // A note may concern another party or player, so both ids must match before this entry
            // reacts.
            if (note->partyId != m_partyId || row->playerId != m_playerId) return;
            if (hdr->msgId != NOTE_PLAYER_ADDED) {
                ShowPresent(hdr->msgId == NOTE_PLAYER_PRESENT);
                return;
            }
            // The server announced this player again: the entry takes the new row's state.
            const bool present = (row->flags & PT_PLAYER_FLAG_PRESENT) != 0;
            if (present != m_present) ShowPresent(present);
            return;
        }
        case NOTE_CALLS: Calls((const uint32_t*)p1); return;
        case NOTE_HERO_ADDED: {
            const RowNote* note = (const RowNote*)p1;
            const PartyCliHero* hero = (const PartyCliHero*)note->row;
            if (note->partyId == m_partyId && hero && hero->ownerPlayerId == m_playerId) AddHero(*hero);
            return;
        }
        case NOTE_HERO_REMOVED: {
            const uint32_t* words = (const uint32_t*)p1;
            // The words are the party, the hero's agent id and the owner's player id.
            if (words[0] == m_partyId && words[2] == m_playerId) RemoveHero(words[1]);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtPlayerProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtPlayer>::Proc(hdr, p1, p2); }
