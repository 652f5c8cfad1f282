// An invitation's party: its leader's name and, from two members on, their count and a
// tooltip listing them. Its own selection state is kept as the highlight child's user data.
#include "Game/Ui/Game/Party/PtPartyEntry.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_PARTY_ENTRY_NAME = 0, PT_PARTY_ENTRY_SELECTION = 1, PT_PARTY_ENTRY_COUNT = 2;
constexpr uint32_t PT_PARTY_ENTRY_COUNT_STYLE = 0x88000;
constexpr uint32_t PT_PARTY_ENTRY_MOUSE_ENABLED = 17;
constexpr uint32_t TEXT_PARTY_COUNT = 1221;
constexpr uint32_t TEXT_TIP_START = 1, TEXT_TIP_LINE_BREAK = 2, TEXT_TIP_MEMBER = 1222, TEXT_TIP_HERO = 50540;
constexpr uint32_t TEXT_NO_NAME = 704;
constexpr uint32_t NOTE_TARGET = 0x10000020;
constexpr uint32_t PT_NOTE_PLAYER_REMOVED = 0x10000128;
// The roster codes after which the member list may read differently.
constexpr uint32_t PT_TIP_NOTES[] = {0x1000011B, 0x1000011C, 0x1000011D, 0x1000011E,
                                     0x1000011F, 0x10000123, PT_NOTE_PLAYER_REMOVED};
// Player ids from 0 to 0xFFFF lie inside the table. PtPartyEntryTipText tests against this bound
// before it asks the character client about a player.
constexpr uint32_t PT_PLAYER_IDS = 0x10000;  // the character client's player table
constexpr uint32_t PT_PARTY_ENTRY_COLOR = 0xFFF0F0F0, PT_PARTY_ENTRY_SELECTED_COLOR = 0xFFFFEAB8;
// The tip beside the entry, on the side towards the middle of the screen.
constexpr uint32_t PT_TIP_TOWARDS_LEFT = FRAME_TIP_TOP | FRAME_TIP_LEFT;    // 10
constexpr uint32_t PT_TIP_TOWARDS_RIGHT = FRAME_TIP_TOP | FRAME_TIP_RIGHT;  // 12

// One member line: its profession text and its name, or text 704 for a member without one.
// A literal name is the server's (a player's or a henchman's): the tip reads its text as
// markup, so the name goes in quoted and shows as the characters it is. A coded name goes
// in as it is.
void AppendMember(Array<char16_t>* tip, uint32_t textId, uint32_t agent, const char16_t* plainName,
                  const char16_t* codedName) {
    // The profession is gathered in a buffer of its own because each branch below hands it to
    // TextCodeFormat as a nested coded parameter. A plain name wins over a coded one, and an empty
    // string counts as no name, just as null does.
    Array<char16_t> profession;
    TextAppendCoded(&profession, IPtSearch::ReadAgentProfessionText(agent));
    if (plainName && plainName[0]) {
        Array<char16_t> quoted;
        CtlTextMlAppendQuoted(&quoted, plainName);
        // The quoted name is handed on as a plain pointer, so it needs its terminator here.
        quoted.Add(0);
        TextAppendCoded(tip, TextCodeFormat(textId, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_STR1,
                                            quoted.Ptr(), TEXT_PARAM_END));
    } else if (codedName && codedName[0]) {
        TextAppendCoded(tip, TextCodeFormat(textId, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_CODED2,
                                            codedName, TEXT_PARAM_END));
    } else {
        Array<char16_t> noName;
        TextCodeToBuffer(&noName, TEXT_NO_NAME);
        TextAppendCoded(tip, TextCodeFormat(textId, TEXT_PARAM_CODED1, profession.Ptr(), TEXT_PARAM_CODED2,
                                            noName.Ptr(), TEXT_PARAM_END));
    }
}

// The text source behind an entry's tooltip. It keeps only the party id and builds the text anew
// from the party client on each GetText, so it holds no member data that could grow stale.
// GetMessages and OnMessage both go through PT_TIP_NOTES, which keeps the codes asked for and the
// codes answered the same.
class CMemberTip : public UiTipSource {
public:
    explicit CMemberTip(uint32_t partyId) : m_partyId(partyId) {}
    const char16_t* GetText() override { return PtPartyEntryTipText(m_partyId); }
    // Gives 1 only for a listed code whose payload starts with this party's id. For party 7, a
    // notice 0x10000123 with first word 7 gives 1; with first word 9, or with no payload, it gives
    // 0.
    uint32_t OnMessage(const FrameMsgHdr* hdr, void* p1, void*) override {
        for (uint32_t code : PT_TIP_NOTES)
            if (hdr->msgId == code) return p1 && *(const uint32_t*)p1 == m_partyId;
        return 0;
    }
    void GetMessages(Array<uint32_t>* codes) override {
        for (uint32_t code : PT_TIP_NOTES) codes->Add(code);
    }

private:
    uint32_t m_partyId;
};

// The context is the party id itself, cast, and not a pointer to it; RefreshPartyEntry fills it in
// that way.
UiTipSource* MakeMemberTip(const UiTipFactoryParam* param) { return new CMemberTip((uint32_t)param->context); }

// The party id is the entry's user data, set once at creation. The helpers here read it through
// this function, so nothing else may be stored there.
uint32_t EntryParty(uint32_t frame) { return (uint32_t)FrameGetUserData(frame); }
// The direction of the invitation is not stored but read from the style the roster gave the entry:
// CPtRoster::Note passes this style bit for an incoming invitation and 0 for an outgoing one.
uint32_t EntryType(uint32_t frame) {
    return FrameTestStyles(frame, PT_ROSTER_STYLE_INCOMING_INVITES_ONLY) ? MEMBER_TYPE_INVITE_IN
                                                                         : MEMBER_TYPE_INVITE_OUT;
}

// Brings count, tip and layout in line with the party's present size. A size of 0 or 1 hides the
// count and drops the tip; a size of 3 shows both, with 3 as the number in the count text. It runs
// at creation and again on the party's roster notices, so it must work in both directions, as when
// a party shrinks from two to one.
void RefreshPartyEntry(uint32_t frame) {
    const uint32_t size = PtGetPartySize(EntryParty(frame));
    const uint32_t count = FrameGetChild(frame, PT_PARTY_ENTRY_COUNT);
    if (size < 2) {
        FrameClearTip(frame);
        FrameShow(count, false);
        FrameApplyForm(frame, u"PartyEntry-NoCount");
        return;
    }
    // A shown tip follows the party by itself.
    if (!FrameIsTipActive(frame)) {
        const UiTipFactoryParam tip = {MakeMemberTip, EntryParty(frame)};
        FrameSetTip(frame, 0, UiTipFactoryProc, &tip, sizeof(tip));
    }
    FrameShow(count, true);
    CtlTextSetCodedText(count, TextCodeFormat(TEXT_PARTY_COUNT, TEXT_PARAM_NUM1, size, TEXT_PARAM_END));
    FrameApplyForm(frame, u"PartyEntry");
}

// The name shows the party's first player, its leader.
void BindLeader(uint32_t frame) {
    // Player id 0 stands for a party without a first player. This runs at creation and after a
    // player's removal, when another player may have moved to index 0.
    const PartyCliPlayer* leader = PartyCliGetPlayer(EntryParty(frame), 0);
    FrameSendMsg(FrameGetChild(frame, PT_PARTY_ENTRY_NAME), GM_POSSE_LABEL_MSG_SET_PLAYER,
                 (void*)(uintptr_t)(leader ? leader->playerId : 0), nullptr);
}

// Runs only when the roster answers with PT_ENTRY_MSG_SELECTED. The entry does not highlight
// itself on a press, so the highlight cannot differ from the roster's one selection.
void ShowEntrySelected(uint32_t frame, uint32_t valid) {
    FrameSendMsg(FrameGetChild(frame, PT_PARTY_ENTRY_SELECTION), GM_CTL_SELECTION_MSG_SET_SELECTED,
                 (void*)(uintptr_t)valid, nullptr);
    // The state goes to the highlight child because the entry's own user data already holds the
    // party id.
    FrameSetUserData(FrameGetChild(frame, PT_PARTY_ENTRY_SELECTION), valid);
    const uint32_t color = valid ? PT_PARTY_ENTRY_SELECTED_COLOR : PT_PARTY_ENTRY_COLOR;
    FrameSendMsg(FrameGetChild(frame, PT_PARTY_ENTRY_NAME), GM_POSSE_LABEL_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameSendMsg(FrameGetChild(frame, PT_PARTY_ENTRY_COUNT), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
}

// Only a request: the notice reaches CPtRoster::Select by way of the list, which unmarks the old
// entry and sends PT_ENTRY_MSG_SELECTED back to this one.
void AskSelected(uint32_t frame) {
    PtSelection ask = {EntryType(frame), 1, EntryParty(frame)};
    FrameNotifyParent(frame, PT_ENTRY_NOTIFY_SELECT, &ask, nullptr);
}

// The tip opens towards the middle of the screen: placed again whenever the entry moves
// within its list and just before its tip shows (the list itself may have moved).
void PlaceTip(uint32_t frame) {
    // The entry's centre, mapped to the screen, decides the side. On a screen 1920 wide, a centre
    // at x 1500 lies past 960, so the tip goes to the left; at exactly 960 it goes to the right.
    MathVec2 size = {};
    FrameGetPlacement(frame, nullptr, &size, nullptr, nullptr);
    const MathVec2 centre = {size.x / 2.0f, size.y / 2.0f};
    MathVec2 onScreen = {};
    FrameMapPoint(&onScreen, frame, &centre, 0);
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    if (onScreen.x > screen.x / 2.0f) FrameSetTipPlacement(frame, PT_TIP_TOWARDS_LEFT, PT_TIP_TOWARDS_RIGHT, nullptr);
    else FrameSetTipPlacement(frame, PT_TIP_TOWARDS_RIGHT, PT_TIP_TOWARDS_LEFT, nullptr);
}

// A press selects the party's leader in the world, then the entry in the roster.
void Pressed(uint32_t frame, const FrameMouseMsg& mouse) {
    if (mouse.button != FRAME_BUTTON_LEFT) return;
    // Without a leader there is nobody to target, but the entry still asks to be selected below.
    if (const PartyCliPlayer* leader = PartyCliGetPlayer(EntryParty(frame), 0)) {
        const uint32_t select[2] = {
            (mouse.source & FRAME_POINTER_DOUBLE_CLICK) ? PT_PARTY_ENTRY_SELECT_DOUBLE : PT_PARTY_ENTRY_SELECT_SINGLE,
            leader->playerId};
        FrameBroadcastMsg(PT_PARTY_ENTRY_SELECT_PLAYER, (void*)select, nullptr);
    }
    // The broadcast runs other handlers first, and one of them may destroy this entry, so the
    // frame is checked before it is used again.
    if (FrameIsValid(frame)) AskSelected(frame);
}

void Enable(uint32_t frame, bool enabled) {
    if (enabled) FrameSetMouseFlags(frame, PT_PARTY_ENTRY_MOUSE_ENABLED, 0);
    else FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
}

}  // namespace

// Walks the party client's rows in display order and joins one coded line for each. Rows that are
// null are skipped. A party of player A with one hero, player B and one henchman gives four lines
// (A, the hero, B, the henchman) with three breaks between them.
const char16_t* PtPartyEntryTipText(uint32_t partyId) {
    Array<char16_t> tip;
    TextAppend(&tip, TEXT_TIP_START);
    bool first = true;
    // Puts the break before a line instead of after it, so neither a skipped row nor the end of
    // the list leaves an empty line. It must be called once before each AppendMember.
    auto next = [&] {
        if (!first) TextAppend(&tip, TEXT_TIP_LINE_BREAK);
        first = false;
    };
    for (uint32_t i = 0, n = PartyCliGetPlayerCount(partyId); i < n; ++i) {
        const PartyCliPlayer* player = PartyCliGetPlayer(partyId, i);
        if (!player) continue;
        next();
        // A player id past the character client's table (the server's word) has no agent or name.
        const bool known = player->playerId < PT_PLAYER_IDS;
        AppendMember(&tip, TEXT_TIP_MEMBER, known ? CharCliPlayerGetAgentId(player->playerId) : 0,
                     known ? CharCliPlayerGetPlainName(player->playerId) : nullptr, nullptr);
        // The party keeps its heroes in one list, so the whole list is searched for each player. A
        // hero whose owner is not among the listed players gets no line.
        for (uint32_t h = 0, heroes = PartyCliGetHeroCount(partyId); h < heroes; ++h) {
            const PartyCliHero* hero = PartyCliGetHero(partyId, h);
            if (!hero || hero->ownerPlayerId != player->playerId) continue;
            next();
            AppendMember(&tip, TEXT_TIP_HERO, hero->agentId, nullptr, CharCliAgentGetName(hero->agentId));
        }
    }
    for (uint32_t i = 0, n = PartyCliGetHenchmanCount(partyId); i < n; ++i) {
        const PartyCliHenchman* henchman = PartyCliGetHenchman(partyId, i);
        if (!henchman) continue;
        next();
        AppendMember(&tip, TEXT_TIP_MEMBER, henchman->agentId, henchman->name, nullptr);
    }
    // The array dies with this function, so the caller gets the string TextConcatCoded returns and
    // not the array's memory.
    return TextConcatCoded(u"", tip.Ptr());
}

// Cases that break go on to FrameDefProc; cases that return end the message here.
void PtPartyEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The creation message's first word points to the parameter, which in turn points to
            // the party id. The roster passes its notice payload, whose first word is that id.
            const uint32_t* partyId = p1 ? *(const uint32_t* const*)p1 : nullptr;
            ASSERT_TEXT(partyId, "msg.createParam");
            // Must come before the calls below, which find the party through EntryParty.
            FrameSetUserData(frame, *partyId);
            const uint32_t selection =
                FrameCreate(frame, 0, PT_PARTY_ENTRY_SELECTION, GmCtlSelectionProc, nullptr, u"Selection");
            FrameSetDepthLayer(selection, -1);
            FrameCreate(frame, GM_POSSE_LABEL_STYLE_CHARACTER, PT_PARTY_ENTRY_NAME, PtPartyEntryGetNameProc(), nullptr,
                        u"NameProf");
            FrameCreate(frame, PT_PARTY_ENTRY_COUNT_STYLE, PT_PARTY_ENTRY_COUNT, CtlTextProc, nullptr, u"TxtCount");
            // Needs the children above: this looks up the count, and BindLeader looks up the name.
            RefreshPartyEntry(frame);
            BindLeader(frame);
            Enable(frame, FrameIsEnabled(frame));
            // The target may be one of the party's players already.
            const uint32_t target = AvSelectGetTarget();
            const uint32_t player = target ? AvCharGetPlayerId(target) : 0;
            uint32_t index = 0;
            if (player && PartyCliFindPlayer(*partyId, player, &index)) AskSelected(frame);
            FrameSubscribeMsg(frame, NOTE_TARGET);
            FrameSubscribeMsg(frame, FRAME_MSG_TIP_SHOW);
            PtSubscribeRosterNotifications(frame);
            break;
        }
        case FRAME_MSG_ENABLE: Enable(frame, p1 != nullptr); break;
        case FRAME_MSG_MOUSE_DOWN:
            if (p1) Pressed(frame, *(const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_PLACED: PlaceTip(frame); break;
        case FRAME_MSG_TIP_SHOW:
            // The message is subscribed to, so it can also tell of another frame's tip; the owner
            // id sorts those out.
            if (p1 && ((const FrameTipShowMsg*)p1)->ownerId == frame) PlaceTip(frame);
            return;
        case PT_ENTRY_MSG_SELECTED: {
            const PtSelection* selection = (const PtSelection*)p1;
            // Id and type must both match, as a party id alone does not tell an incoming
            // invitation from an outgoing one.
            if (selection->id == EntryParty(frame) && selection->memberType == EntryType(frame))
                ShowEntrySelected(frame, selection->valid);
            return;
        }
        case NOTE_TARGET: {
            const uint32_t player = AvCharGetPlayerId(*(const uint32_t*)p1);
            uint32_t index = 0;
            // A target outside this party asks for nothing, so the roster's selection stays where
            // it was.
            if (player && PartyCliFindPlayer(EntryParty(frame), player, &index)) AskSelected(frame);
            return;
        }
        default:
            if (PtIsRosterNotification(hdr->msgId)) {
                // Roster notices start with the id of the party they concern; those of other
                // parties are dropped here.
                if (*(const uint32_t*)p1 != EntryParty(frame)) return;
                RefreshPartyEntry(frame);
                if (hdr->msgId == PT_NOTE_PLAYER_REMOVED) BindLeader(frame);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
