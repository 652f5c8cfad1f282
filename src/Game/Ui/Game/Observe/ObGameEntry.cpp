// One match row of the observable game list, and the card with the selected match's details.
// Team names come from the server: they are shown as plain text or as literal parameters,
// never read as coded text.
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstTime.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "Game/Ui/Game/Observe/ObGameList.h"
#include "Game/Ui/Game/Observe/ObInternal.h"
#include "Game/Ui/UiMissionImage.h"
#include "Game/Ui/UiTabard.h"

namespace {

constexpr uint32_t TEXT_STYLE_SMALL = 7, TEXT_STYLE_TEAM = 8, TEXT_FLAGS_ELLIPSIS = 64;
constexpr uint32_t TITLE_STYLE_WITH_EVENT = 0xA0000, TITLE_STYLE = 0x20000, TEXT_STYLE_CARD = 0xA0000;
constexpr uint32_t VERSUS_STYLE = 0xA4000;
constexpr uint32_t TEXT_TITLE = 835, TEXT_NO_OPPONENT = 834, TEXT_VERSUS = 833, TEXT_RUNNING = 829, TEXT_OTHER = 3;
constexpr uint32_t COLOR_PLAIN = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8;
constexpr uint32_t TEAM_COLOR_PLAIN = 7;
constexpr uint32_t EVENT_SPECIAL_LAST = 24;
constexpr int32_t DEPTH_SELECT = -2, DEPTH_TABARD1 = -2, DEPTH_TABARD2 = -1;

// The shared icon list: 24 x 24 cells of a 256 x 128 art file (the formats a two-layer list
// of interface art takes).
constexpr uint32_t ICON_LIST_FORMAT = 19, ICON_LIST_TEX_OP = 7, ICON_LIST_LAYERS = 0;
// Ten whole cells fit across the art and five down, which leaves room for the 31 images.
// ObGameEntryIcon returns numbers into this list, the highest being 30, so a new icon needs a
// larger count here.
constexpr uint32_t ICON_SIDE = 24, ICON_ART_W = 256, ICON_ART_H = 128, ICON_ART_FILE = 158156, ICON_IMAGES = 31;
// ObGameList.cpp declares the double click number again for itself, and the select number has to
// equal the frame list's own item select notification, so neither can be changed here alone.
constexpr uint32_t ENTRY_NOTIFY_SELECT = 8, ENTRY_NOTIFY_DOUBLE_CLICK = 9;

constexpr uint32_t CARD_TIMER = 0;
constexpr float CARD_TIMER_SECONDS = 30.0f;
constexpr uint32_t MS_PER_MINUTE = 60000;

// One list shared by all rows: ObGameEntryProc creates it on class load and closes it on class
// unload, and a row only passes the handle on to its icon child.
HFrameImageList s_imageList = nullptr;

// The colour travels as the address of this function's own parameter, which is gone once the call
// returns.
void SetColor(uint32_t text, uint32_t color) { CtlSendMsg89(text, (uintptr_t)&color); }

// A row keeps no state and no pointer to its match: everything is written into child frames during
// creation. A click only notifies the parent; the row changes its look when the select or deselect
// message comes back.
class CObGameEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the slot that holds the create parameter, hence the double dereference; the
        // parameter itself is the match record.
        const MissionCliObserveGameInfo* game = p1 ? *(const MissionCliObserveGameInfo* const*)p1 : nullptr;
        ASSERT_TEXT(game, "msg.createParam");
        const uint32_t f = m_frameId;
        // 1 to 24 get the extra event line, another title style and another form; 0 and 25 upwards
        // get the plain row.
        const bool special = game->d >= 1 && game->d <= EVENT_SPECIAL_LAST;
        if (special) {
            const uint32_t event = FrameCreate(f, TITLE_STYLE_WITH_EVENT, OB_GAME_ENTRY_CHILD_EVENT, CtlTextProc,
                                               (void*)TextCode(ConstObserveGetCodeText(game->d)), u"TxtEvent");
            FrameSetTextStyle(event, TEXT_STYLE_SMALL);
        }
        const uint32_t title = FrameCreate(f, special ? TITLE_STYLE_WITH_EVENT : TITLE_STYLE, OB_GAME_ENTRY_CHILD_TITLE,
                                           CtlTextProc, nullptr, u"TxtTitle");
        CtlSendMsg90(title, TEXT_FLAGS_ELLIPSIS);
        CtlTextSetCodedText(title, Title(*game));
        const uint32_t icon = ObGameEntryIcon(game->d, game->a);
        // Icon 0 is a real image, so the test is against OB_GAME_NO_ICON and not against zero.
        // Without an icon the child isn't created at all.
        if (icon != OB_GAME_NO_ICON) {
            CtlImageListImage image = {s_imageList, icon};
            FrameCreate(f, 0, OB_GAME_ENTRY_CHILD_ICON, CtlImageListProc, &image, u"Icon");
        }
        const uint32_t select = FrameCreate(f, 0, OB_GAME_ENTRY_CHILD_SELECT, GmCtlSelectionProc, nullptr, u"Select");
        FrameSetDepthLayer(select, DEPTH_SELECT);
        FrameApplyForm(f, special ? u"ObGameEntry-SpecialEvent" : u"ObGameEntry");
        // Has to come after the title and the selection child are created, since it finds both by
        // their child codes.
        SetSelected(false);
    }

    // Sends one notification for each left press over the row: a press flagged as a double click
    // sends 9 in place of 8, not both.
    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || m->button != FRAME_BUTTON_LEFT || !m->over) return;
        FrameNotifyParent(m_frameId, (m->source & FRAME_POINTER_DOUBLE_CLICK) ? ENTRY_NOTIFY_DOUBLE_CLICK : ENTRY_NOTIFY_SELECT,
                          nullptr, nullptr);
    }

    void OnMouseFocus(void* p1) override {
        FrameSendMsg(FrameGetChild(m_frameId, OB_GAME_ENTRY_CHILD_SELECT), GM_CTL_SELECTION_MSG_SET_HOVER, p1, nullptr);
    }

    void HandleMsg(uint32_t msgId) {
        if (msgId == CTL_FRAME_LIST_ITEM_MSG_DESELECT) SetSelected(false);
        else if (msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT) SetSelected(true);
    }

private:
    // Two teams give both names, one team gives its name and the coded "no opponent" text as
    // second parameter, and other counts, 0 included, give the generic text.
    static const char16_t* Title(const MissionCliObserveGameInfo& game) {
        if (game.teamCount == 1)
            return TextCodeFormat(TEXT_TITLE, TEXT_PARAM_STR1, Name(game, 0), TEXT_PARAM_CODED2,
                                  TextCode(TEXT_NO_OPPONENT), TEXT_PARAM_END);
        if (game.teamCount == 2)
            return TextCodeFormat(TEXT_TITLE, TEXT_PARAM_STR1, Name(game, 0), TEXT_PARAM_STR2, Name(game, 1),
                                  TEXT_PARAM_END);
        return TextCode(TEXT_OTHER);
    }
    // A null name becomes an empty string, so the formatter gets a string in both cases. The
    // caller must keep team below teamCount, which Title does by testing the count first.
    static const char16_t* Name(const MissionCliObserveGameInfo& game, uint32_t team) {
        return game.teams[team].name ? game.teams[team].name : u"";
    }

    void SetSelected(bool selected) {
        SetColor(FrameGetChild(m_frameId, OB_GAME_ENTRY_CHILD_TITLE), selected ? COLOR_SELECTED : COLOR_PLAIN);
        FrameSendMsg(FrameGetChild(m_frameId, OB_GAME_ENTRY_CHILD_SELECT), GM_CTL_SELECTION_MSG_SET_SELECTED,
                     (void*)(uintptr_t)selected, nullptr);
    }
};

struct CardChild {
    uint32_t code;
    const char16_t* name;
    FrameProc proc;
    uint32_t style;
};
// OnCreate builds the children from this table and Show shows or hides them from it, so a row
// added here is covered by both loops.
const CardChild CARD_CHILDREN[] = {
    {OB_GAME_CARD_CHILD_TEAM1, u"TxtTeam1", CtlTextProc, TEXT_STYLE_CARD},
    {OB_GAME_CARD_CHILD_TEAM2, u"TxtTeam2", CtlTextProc, TEXT_STYLE_CARD},
    {OB_GAME_CARD_CHILD_VERSUS, u"TxtVersus", CtlTextProc, VERSUS_STYLE},
    {OB_GAME_CARD_CHILD_TABARD1, u"TabardTeam1", UiTabardProc, 0},
    {OB_GAME_CARD_CHILD_TABARD2, u"TabardTeam2", UiTabardProc, 0},
    {OB_GAME_CARD_CHILD_MISSION, u"TxtMission", CtlTextProc, TEXT_STYLE_CARD},
    {OB_GAME_CARD_CHILD_TIME, u"TxtTime", CtlTextProc, TEXT_STYLE_CARD},
    {OB_GAME_CARD_CHILD_MISSION_IMAGE, u"ImgMission", UiMissionImageProc, 0},
};

// Shows one match, looked up by key at the moment of the call. Afterwards it holds only a minute
// count and a time stamp, so the running time goes on without the match record.
class CObGameCard : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        // The children start hidden, so the card stays blank until Show finds a match.
        for (const CardChild& c : CARD_CHILDREN) FrameCreate(f, c.style | FRAME_STYLE_HIDDEN, c.code, c.proc, nullptr, c.name);
        FrameSetTextStyle(Child(OB_GAME_CARD_CHILD_TEAM1), TEXT_STYLE_TEAM);
        FrameSetTextStyle(Child(OB_GAME_CARD_CHILD_TEAM2), TEXT_STYLE_TEAM);
        FrameSetTextStyle(Child(OB_GAME_CARD_CHILD_MISSION), TEXT_STYLE_SMALL);
        CtlTextSetCodedText(Child(OB_GAME_CARD_CHILD_VERSUS), TextCode(TEXT_VERSUS));
        CtlSendMsg90(Child(OB_GAME_CARD_CHILD_VERSUS), TEXT_FLAGS_ELLIPSIS);
        FrameSetDepthLayer(Child(OB_GAME_CARD_CHILD_TABARD1), DEPTH_TABARD1);
        FrameSetDepthLayer(Child(OB_GAME_CARD_CHILD_TABARD2), DEPTH_TABARD2);
        FrameApplyForm(f, u"ObGameCard");
    }

    void OnTimer(void* p1) override {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!t || t->timerId != CARD_TIMER) return;
        const uint32_t now = TimeGetMs();
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00
        // to 0xEA00 it is 60160, one minute. With ticks of 30 seconds the first usually changes
        // nothing.
        if (now - m_stamp >= MS_PER_MINUTE) {
            // Whole minutes only: the rest is dropped, the count is an estimate anyway.
            m_minutes += (now - m_stamp) / MS_PER_MINUTE;
            m_stamp = now;
            ShowTime();
        }
        // Each tick sets the timer anew; the chain ends when Show is called without a match to
        // show and kills it.
        FrameSetTimer(m_frameId, CARD_TIMER, CARD_TIMER_SECONDS);
    }

    // Key 0 clears the card. An unknown key is logged and then treated the same way, so the card
    // never keeps showing a match that has left the list.
    void Show(uint32_t key) {
        const MissionCliObserveGameInfo* game = key ? IOb::FindGame(key) : nullptr;
        if (key && !game)
            LogMsgA(LOG_ERROR, "Observe card: game %u is no longer listed; nothing shown", key);
        for (const CardChild& c : CARD_CHILDREN) FrameShow(Child(c.code), game != nullptr);
        if (!game) {
            FrameKillTimer(m_frameId, CARD_TIMER);
            return;
        }
        // Count and stamp are set together, because OnTimer adds the minutes passed since the
        // stamp to the count.
        m_minutes = game->b;
        m_stamp = TimeGetMs();
        ShowTime();
        FrameSetTimer(m_frameId, CARD_TIMER, CARD_TIMER_SECONDS);
        if (game->teamCount == 2) {
            ShowTeam(game->teams[0], OB_GAME_CARD_CHILD_TEAM1, OB_GAME_CARD_CHILD_TABARD1);
            ShowTeam(game->teams[1], OB_GAME_CARD_CHILD_TEAM2, OB_GAME_CARD_CHILD_TABARD2);
        } else if (game->teamCount == 1) {
            ShowTeam(game->teams[0], OB_GAME_CARD_CHILD_TEAM1, OB_GAME_CARD_CHILD_TABARD1);
            // The second side is written here as well, since its children would otherwise keep the
            // name, colour and cape of a two-team match shown before.
            const uint32_t text = Child(OB_GAME_CARD_CHILD_TEAM2);
            CtlTextSetCodedText(text, TextCode(TEXT_NO_OPPONENT));
            SetColor(text, COLOR_PLAIN);
            UiTabardCape cape = {TEAM_COLOR_PLAIN, nullptr};
            FrameSendMsg(Child(OB_GAME_CARD_CHILD_TABARD2), UI_TABARD_MSG_SET_CAPE, &cape, nullptr);
        }
        // The mission comes from the server's list: past the table it has no name.
        const ConstMissionClientData* mission = game->a < MISSIONS ? ConstMissionGetClientData(game->a) : nullptr;
        CtlTextSetCodedText(Child(OB_GAME_CARD_CHILD_MISSION), TextCode(mission ? mission->nameText : TEXT_ID_EMPTY));
        FrameSendMsg(Child(OB_GAME_CARD_CHILD_MISSION_IMAGE), UI_MISSION_IMAGE_MSG_SET_MISSION, (void*)(uintptr_t)game->a, nullptr);
    }

    uint32_t Minutes() const { return m_minutes; }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The count is held in minutes and multiplied by 60 for the formatter, so 5 minutes go in as
    // 300.
    void ShowTime() {
        CtlTextSetCodedText(Child(OB_GAME_CARD_CHILD_TIME),
                            TextCodeFormat(TEXT_RUNNING, TEXT_PARAM_CODED1, ConstTimeFormatElapsed(m_minutes * 60),
                                           TEXT_PARAM_END));
    }

    // A team value of 0 means no colour of its own: the name is drawn plain and the cape takes
    // colour 7. A value of 3 gives the name the secondary colour of 3 and the cape 3. The cape's
    // values are passed only when bit1 is set, otherwise null.
    void ShowTeam(const MissionCliObserveTeam& team, uint32_t textCode, uint32_t tabardCode) {
        const uint32_t text = Child(textCode);
        CtlTextSetText(text, team.name ? team.name : u"");
        uint32_t color = COLOR_PLAIN;
        if (team.value) ConstColorGetTeamSecondary(&color, team.value);
        SetColor(text, color);
        UiTabardCape cape = {team.value ? team.value : TEAM_COLOR_PLAIN, team.bit1 ? team.values : nullptr};
        FrameSendMsg(Child(tabardCode), UI_TABARD_MSG_SET_CAPE, &cape, nullptr);
    }

    uint32_t m_minutes = 0;
    // TimeGetMs at the last change of m_minutes, not at the last tick.
    uint32_t m_stamp = 0;
};

}  // namespace

// The event decides first and the mission only when the event has no icon: event 7 gives icon 7
// and event 13 gives 29, while 0 and 15 upwards go on to the mission.
uint32_t ObGameEntryIcon(uint32_t eventId, uint32_t mission) {
    switch (eventId) {
        case 1: return 22;
        case 2: return 23;
        case 3: return 24;
        case 13: return 29;
        case 14: return 28;
        default:
            if (eventId >= 4 && eventId <= 12) return eventId;
            break;
    }
    constexpr uint32_t KIND_OWN_ICON_A = 3, KIND_OWN_ICON_B = 16, MISSION_OWN_ICON = 75;
    // The range check has to precede the table lookup, since the mission number comes from the
    // match record.
    if (mission >= MISSIONS) {
        LogMsgA(LOG_ERROR, "ObGameEntryIcon: mission %u past the %u missions; no icon", mission, MISSIONS);
        return OB_GAME_NO_ICON;
    }
    const ConstMissionClientData* data = ConstMissionGetClientData(mission);
    if (!data) return OB_GAME_NO_ICON;
    // The order is a ranking: the mission's kind beats the single mission with its own icon, and
    // that beats the level. Level 6 still gives icon 1, level 7 gives icon 2.
    if (data->kind == KIND_OWN_ICON_A) return 0;
    if (data->kind == KIND_OWN_ICON_B) return 30;
    if (mission == MISSION_OWN_ICON) return 3;
    // The mission's icon level: none, or the small or the large match icon.
    const uint32_t level = data->value10;
    if (level == 0) return OB_GAME_NO_ICON;
    return level <= 6 ? 1 : 2;
}

void ObGameEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Class load and unload concern the shared image list and no single row, so both return before
    // the row object is touched.
    if (hdr->msgId == FRAME_MSG_CLASS_LOAD) {
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        s_imageList = FrameImageListCreate(ICON_LIST_FORMAT, ICON_LIST_TEX_OP, ICON_LIST_LAYERS, {ICON_SIDE, ICON_SIDE},
                                           {ICON_ART_W, ICON_ART_H}, UiArtPath(ICON_ART_FILE).path, ICON_IMAGES);
        return;
    }
    if (hdr->msgId == FRAME_MSG_CLASS_UNLOAD) {
        if (s_imageList) HandleClose(HandleOf(s_imageList));
        // Cleared so that the assertion holds when the class is loaded again.
        s_imageList = nullptr;
        return;
    }
    UiCtlInstance<CObGameEntry>(hdr, p1, p2);
    // Runs after UiCtlInstance, so the children exist once the creation message gets here. The
    // slot holds a UiCtl pointer, so the cast passes through that type, and it may be empty.
    if (hdr->param && *hdr->param) static_cast<CObGameEntry*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId);
}

void ObGameCardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CObGameCard>(hdr, p1, p2);
    // p1 carries the key itself and not a pointer to it.
    if (hdr->msgId == OB_GAME_CARD_MSG_SHOW && hdr->param && *hdr->param)
        static_cast<CObGameCard*>((UiCtl*)*hdr->param)->Show((uint32_t)(uintptr_t)p1);
}
