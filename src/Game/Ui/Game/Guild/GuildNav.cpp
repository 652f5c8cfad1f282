/*
 * Builds the head of the guild window (title, travel button, status text and tab pages) and keeps
 * it in step with the guild client. GuildNavProc sends the guild messages straight to OnGuildMsg
 * and leaves the rest to UiCtlInstance. OnCreate makes the children first and then fills them with
 * the same three update methods that later messages use, since those find their targets by child
 * code. The chosen tab is kept in the guild context rather than in the frame: it is read at
 * creation and written at each choice.
 */
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/UiTeamType.h"

namespace {

constexpr uint32_t TITLE_STYLE = 0x84000;
constexpr uint32_t TRAVEL_STYLE = 0x40000;
constexpr uint32_t TRAVEL_CLASS_FLAGS = 1;
constexpr int32_t TRAVEL_DEPTH_LAYER = 1;
constexpr uint32_t NOTIFY_ACTION = 7;  // a button pressed, a tab chosen

constexpr uint32_t TEXT_TITLE = 510;           // {7: name, 8: tag}
constexpr uint32_t TEXT_TRAVEL = 511;
constexpr uint32_t TEXT_LEAVE_HALL = 512;
constexpr uint32_t TEXT_STATUS = 31242;
constexpr uint32_t TEXT_NUMBER = 4;
constexpr uint32_t TEXT_NOT_AVAILABLE = 537;   // no number, no faction
constexpr uint32_t MISSION_KIND_GUILD_HALL = 4;
// Also the one region for which GuildIsAllianceRegion answers false.
constexpr uint32_t REGION_NO_HALL_TRAVEL = 1;
constexpr uint32_t HALL_RANK_VALUE = 40;       // the guild rank value from which a guild has a hall

struct Page {
    uint32_t label;
    FrameProc proc;
};
// OnCreate hands each row's position to the page control along with the page, so moving a row
// changes the number its page is known by.
constexpr Page PAGES[GUILD_PAGES] = {
    {535, GuildRosterProc}, {536, GuildStatusProc}, {534, GuildInviteIncomingProc}, {533, GuildAllianceProc}};

// The same ids must stand in the switch of GuildNavProc: one listed only here would go to
// UiCtlInstance and never reach OnGuildMsg.
constexpr uint32_t NAV_MSGS[] = {GUILD_MSG_RECORD_ADDED, GUILD_MSG_RECORD_CHANGED, GUILD_MSG_ALLIANCE_ADDED,
                                 GUILD_MSG_ALLIANCE_CLEARED, GUILD_MSG_STAT1, GUILD_MSG_FACTION,
                                 GUILD_MSG_RANK_VALUE, GUILD_MSG_STAT2, GUILD_MSG_STAT3, GUILD_MSG_REFRESH};


// An observer's region comes from the data row of the mission being played, a player's from the
// current mission. A missing row gives 0, which is not REGION_NO_HALL_TRAVEL and so counts as a
// region with hall travel.
uint32_t GuildNavRegion() {
    if (!MissionCliIsObserver()) return MissionCliGetMissionRegion();
    const ConstMissionClientData* row = ConstMissionGetClientData(MissionCliGetPlayedMissionId());
    return row ? row->region : 0;
}

}  // namespace

bool GuildIsAllianceRegion() { return GuildNavRegion() != REGION_NO_HALL_TRAVEL; }

// Inside the own guild's hall (whose guild is not flagged otherwise) the button leaves it.
bool GuildIsInOwnHallState() { return MissionCliGetMissionKind() == MISSION_KIND_GUILD_HALL && !GuildCliGuildHasFlag4(0); }

namespace {

// Has no fields: each update reads the guild client again, so there is no copy to go stale.
class GuildNav : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameCreate(m_frameId, TITLE_STYLE, GUILD_NAV_CHILD_TITLE, UiCtlTitleTextProc, nullptr, u"TxtGuild");
        // The label is chosen once, at creation; none of the update methods sets it again.
        const char16_t* label = TextCode(GuildIsInOwnHallState() ? TEXT_LEAVE_HALL : TEXT_TRAVEL);
        const uint32_t travel =
            FrameCreate(m_frameId, TRAVEL_STYLE, GUILD_NAV_CHILD_TRAVEL, UiCtlBtnProc, (void*)label, u"BtnTravel");
        FrameSubclass(travel, UiCtlBtnProc, TRAVEL_CLASS_FLAGS, 0);
        FrameSetDepthLayer(travel, TRAVEL_DEPTH_LAYER);
        const uint32_t status = FrameCreate(m_frameId, 0, GUILD_NAV_CHILD_STATUS, CtlTextMlProc, nullptr, u"TxtStatus");
        FrameSetMouseFlags(status, 0, ~0u);
        const uint32_t pages = FrameCreate(m_frameId, 0, GUILD_NAV_CHILD_PAGES, CtlPageProc, nullptr, u"Pages");
        FramePushClass(pages, UiCtlPagesProc, 0);
        for (uint32_t i = 0; i < GUILD_PAGES; ++i) {
            CtlPageItem item = {TextCode(PAGES[i].label), 0, (int32_t)i, PAGES[i].proc, nullptr};
            CtlPageAddPage(pages, &item);
        }
        // Comes after the loop, because the remembered page can only be selected once it has been
        // added.
        FrameSendMsg(pages, CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)GuildContextGet()->selectedPage, nullptr);
        for (uint32_t msg : NAV_MSGS) FrameSubscribeMsg(m_frameId, msg);
        FrameApplyForm(m_frameId, u"GuildNav");
        // No rank message has arrived yet, so the value is read from the client here.
        UpdateTravel(GuildCliGetGuildRank(0));
        UpdateTitle();
        UpdateStatus();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* notify = (const FrameNotifyMsg*)p1;
        if (notify->notifyId != NOTIFY_ACTION) return;
        // The button's own frame id goes along so that Travel can disable it.
        if (notify->childCode == GUILD_NAV_CHILD_TRAVEL) return Travel(notify->frameId);
        if (notify->childCode == GUILD_NAV_CHILD_PAGES)
            GuildContextGet()->selectedPage = (uint32_t)(uintptr_t)notify->p1;
    }

    // Only GUILD_MSG_RANK_VALUE reads the payload: a guild id, then that guild's new value.
    // Another guild's value is ignored. A refresh redoes all three parts, and the remaining
    // messages redo the status text alone.
    void OnGuildMsg(uint32_t msgId, const uint32_t* payload) {
        switch (msgId) {
            case GUILD_MSG_RANK_VALUE:
                if (payload[0] == GuildCliGetOwnGuildId()) UpdateTravel(payload[1]);
                return;
            case GUILD_MSG_REFRESH:
                UpdateTravel(GuildCliGetGuildRank(0));
                UpdateTitle();
                UpdateStatus();
                return;
            default: UpdateStatus(); return;
        }
    }

private:
    void Travel(uint32_t button) {
        // The hall state is read at the press. Travelling sends the own guild's guid along,
        // leaving needs no payload.
        if (!GuildIsInOwnHallState())
            FrameBroadcastMsg(GUILD_MSG_HALL_TRAVEL, (void*)GuildCliGetOwnGuildGuid(), nullptr);
        else
            FrameBroadcastMsg(GUILD_MSG_HALL_LEAVE, nullptr, nullptr);
        // Once asked, the request stands until the content is built again.
        FrameEnable(button, false);
    }

    void UpdateTravel(uint32_t rankValue) {
        // Both conditions must hold: in region 2 a value of 40 shows the button and 39 hides it,
        // while in region 1 it stays hidden at any value.
        const bool shown = GuildNavRegion() != REGION_NO_HALL_TRAVEL && rankValue >= HALL_RANK_VALUE;
        FrameShow(FrameGetChild(m_frameId, GUILD_NAV_CHILD_TRAVEL), shown);
    }

    void UpdateTitle() {
        const char16_t* name = GuildCliGetGuildName(0);
        const char16_t* tag = GuildCliGetGuildTag(0);
        // A null name or tag goes in as an empty string, so the format gets a string for both
        // parameters.
        CtlTextSetCodedText(FrameGetChild(m_frameId, GUILD_NAV_CHILD_TITLE),
                            TextCodeFormat(TEXT_TITLE, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_STR2,
                                           tag ? tag : u"", TEXT_PARAM_END));
    }

    // Rebuilds the whole status text each time, whichever number changed. A zero in value 2 reads
    // as not available instead of as a number.
    void UpdateStatus() {
        uint32_t faction = 0, points = 0;
        GuildCliGetAllianceFaction(&faction, &points);
        Array<char16_t> stat1, factionText;
        // The record's numbers as the client names them: stat 1 is value 2, stat 2 value 3,
        // stat 3 value 1, and the code value 4.
        if (uint32_t value = GuildCliGetGuildValue2(0))
            TextCodeFormatToBuffer(&stat1, TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
        else
            TextCodeToBuffer(&stat1, TEXT_NOT_AVAILABLE);
        // The faction is the server's byte; the name table has the four factions only.
        if (faction > GUILD_FACTION_NONE) {
            LogMsgA(LOG_ERROR, "GuildNav: alliance faction %u has no name; shown as not available", faction);
            // Folding a larger value into GUILD_FACTION_NONE keeps it from being looked up by
            // ConstCharGetFactionName below.
            faction = GUILD_FACTION_NONE;
        }
        TextCodeToBuffer(&factionText, faction == GUILD_FACTION_NONE ? TEXT_NOT_AVAILABLE : ConstCharGetFactionName(faction));
        Array<char16_t> team;
        TextCodeToBuffer(&team, UiGetTeamTypeText((int32_t)GuildCliGetGuildValue4(0)));
        // The team, stat 1 and faction texts are coded strings nested in this one. They are passed
        // as pointers into the local arrays, which therefore have to outlive this call.
        const char16_t* text = TextCodeFormat(
            TEXT_STATUS, TEXT_PARAM_NUM1, GuildCliGetGuildValue3(0), TEXT_PARAM_NUM2, points, TEXT_PARAM_NUM3,
            GuildCliGetGuildValue1(0), TEXT_PARAM_CODED1, team.Ptr(), TEXT_PARAM_CODED2, stat1.Ptr(),
            TEXT_PARAM_CODED3, factionText.Ptr(), TEXT_PARAM_END);
        CtlTextMlSetCodedText(FrameGetChild(m_frameId, GUILD_NAV_CHILD_STATUS), text);
    }
};

}  // namespace

// Guild messages need an existing instance; they are subscribed to in OnCreate, when there is one.
void GuildNavProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GUILD_MSG_RECORD_ADDED:
        case GUILD_MSG_RECORD_CHANGED:
        case GUILD_MSG_ALLIANCE_ADDED:
        case GUILD_MSG_ALLIANCE_CLEARED:
        case GUILD_MSG_STAT1:
        case GUILD_MSG_FACTION:
        case GUILD_MSG_RANK_VALUE:
        case GUILD_MSG_STAT2:
        case GUILD_MSG_STAT3:
        case GUILD_MSG_REFRESH:
            static_cast<GuildNav*>(UiCtlInstanceGet(hdr))->OnGuildMsg(hdr->msgId, (const uint32_t*)p1);
            return;
        default: UiCtlInstance<GuildNav>(hdr, p1, p2); return;
    }
}
