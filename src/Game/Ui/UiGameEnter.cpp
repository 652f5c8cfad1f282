/*
 * Turns a request to go somewhere into one UiTravelTarget and starts the travel. UiGameOnTravelMsg
 * builds the target from a message, while UiGameEnter builds it from a chosen mission or from the
 * character's summary; both end in UiGameTravel. There a target without a usable connect kind is
 * refused, the accepted one is kept in s_target so the same travel can be asked for again, and
 * either the party or the mission client carries it out. While the mission client connects, a
 * notice is up and the screens under it are disabled.
 */
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiChSummary.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"

// Travel goes one of two ways: without a game connection of the mission client's own (or
// while observing, or once its game is ready) the mission client connects; inside a running
// game the party asks the server to move it. Entering is a travel whose target the
// character's summary and the switches decide.

namespace {

// Mission() changes just the kind and the mission of this, so the other values here are what a
// travel without a chosen district sends. The kind UI_TRAVEL_NONE makes an untouched target go
// nowhere.
constexpr UiTravelTarget UI_TRAVEL_EMPTY = {{}, 0, -1, MISSIONS, -3, UI_TRAVEL_NONE};
UiTravelTarget s_target = UI_TRAVEL_EMPTY;

constexpr uint32_t UI_MISSION_OUTPOST = 549;       // the travel home of 0x1000017b
constexpr uint32_t UI_MISSION_KIND_NO_ENTRY = 21;  // a client type nobody enters directly
constexpr uint32_t UI_FRIEND_STATUS_PLAYING = 4;   // the pre-game's "as before": online
constexpr uint32_t UI_CONNECT_KIND_BY_KEY = 2;
constexpr uint32_t UI_CONNECT_KIND_DEFAULT = 1;  // the return: mission 0 of the current territory
constexpr int32_t UI_REGION_CURRENT = -3;

bool IsZero(const uint8_t* key) {
    for (uint32_t i = 0; i < 16; ++i)
        if (key[i]) return false;
    return true;
}

// The mission client's half of a travel. False means the kind was none of the three; UiGameTravel
// has already turned away UI_TRAVEL_NONE, so it ignores the result.
bool Connect(const UiTravelTarget& t) {
    switch (t.kind) {
        case UI_TRAVEL_MISSION:
            MissionCliRedirect(UiGameGetConnectKind(t.mission), t.mission, t.region, t.district, (uint32_t)t.language);
            return true;
        case UI_TRAVEL_BY_KEY: MissionCliRequestMission(UI_CONNECT_KIND_BY_KEY, t.key); return true;
        case UI_TRAVEL_RETURN:
            MissionCliRedirect(UI_CONNECT_KIND_DEFAULT, 0, UI_REGION_CURRENT, 0, (uint32_t)-1);
            return true;
    }
    return false;
}

// The party's half, with the same three kinds as Connect. The district is cut to its low byte, so
// 261 would be sent as 5.
void PartyTravel(const UiTravelTarget& t, uint32_t fromGame) {
    switch (t.kind) {
        case UI_TRAVEL_BY_KEY: PartyCliTravelById(t.key, fromGame); break;
        case UI_TRAVEL_MISSION:
            PartyCliTravelToMap(t.mission, (uint32_t)t.region, (uint32_t)t.language, t.district & 0xff, fromGame);
            break;
        case UI_TRAVEL_RETURN: PartyCliTravelOther(fromGame); break;
    }
}

UiTravelTarget Mission(uint32_t mission) {
    UiTravelTarget t = UI_TRAVEL_EMPTY;
    t.kind = UI_TRAVEL_MISSION;
    t.mission = mission;
    return t;
}

// Where the pre-game's entry goes when no mission was chosen.
UiTravelTarget DefaultTarget(const uint8_t* key, bool decoded, const UiChSummary& summary) {
    UiTravelTarget t = UI_TRAVEL_EMPTY;
    // The first source that has an answer wins: a key that is not all zero, the reset switch, the
    // start map switch, then the character's summary. An all-zero key counts as no key, which is
    // how callers without one pass it.
    if (key && !IsZero(key)) {
        t.kind = UI_TRAVEL_BY_KEY;
        memcpy(t.key, key, sizeof(t.key));
        return t;
    }
    if (ParamGetFlag(PARAM_FLAG_RESETMAP)) return Mission(0);
    uint32_t start = ParamGetValue(PARAM_VALUE_START_MAP);
    // A start map of 0 reads as not given, so this switch cannot ask for mission 0; the reset
    // switch above does that.
    if (start && start != MISSIONS) return Mission(start);
    // Without a decoded summary its location and map mean nothing, so they are not read.
    if (!decoded) return Mission(0);
    uint8_t place[16];
    memcpy(place, summary.location, sizeof(place));
    if (!IsZero(place)) {
        t.kind = UI_TRAVEL_BY_KEY;
        memcpy(t.key, place, sizeof(t.key));
        return t;
    }
    t = Mission(summary.map);
    // Returning here also keeps an out-of-range map away from UiGetPreferredDistrict. UiGameEnter
    // replaces the target afterwards.
    if (summary.map >= MISSIONS) return t;  // the server's value: step 3 makes it mission 0
    int32_t territory;
    uint32_t language;
    UiGetPreferredDistrict(summary.map, &territory, &language);
    // The preferred district is taken only when the account's territory is compatible with it.
    // Otherwise region and language keep the values of UI_TRAVEL_EMPTY.
    if (GmTerritoryIsCompatible((int32_t)NetGameClientGetAccountTerritory(), territory)) {
        t.region = territory;
        t.language = (int32_t)language;
    }
    return t;
}

}  // namespace

// UI_CONNECT_KIND_NONE is the answer for a mission that cannot be travelled to. The range check
// must come before the table lookup, and a game type at or above UI_CONNECT_KIND_NONE is folded
// into it, so callers have one value to test.
uint32_t UiGameGetConnectKind(uint32_t mission) {
    if (mission >= MISSIONS) return UI_CONNECT_KIND_NONE;
    uint32_t kind = ConstMissionGetClientData(mission)->kind;
    uint32_t flag = kind == 2 || kind == 14 || kind == 18;
    uint32_t connectKind = MissionCliGetGameType(mission, flag);
    return connectKind < UI_CONNECT_KIND_NONE ? connectKind : UI_CONNECT_KIND_NONE;
}

const UiTravelTarget& UiGameGetTravelTarget() { return s_target; }

// Both refusals come before anything is changed: a refused travel leaves s_target, the art cache
// and the screens as they were. Only a mission target is checked for its connect kind; a key or a
// return names no mission to check.
void UiGameTravel(uint32_t frame, const UiTravelTarget& target, bool fromGame) {
    if (target.kind == UI_TRAVEL_MISSION && UiGameGetConnectKind(target.mission) == UI_CONNECT_KIND_NONE) {
        LogMsgA(LOG_ERROR, "UiGameTravel: mission %u has no connect kind; not travelled", target.mission);
        return;
    }
    if (target.kind >= UI_TRAVEL_NONE) return;  // nowhere to go
    if (FrameGetChild(frame, UI_GAME_CHILD_PREGAME)) FrameArtCacheFlush();
    // Stored before either path starts, because the travel message box sends this same target
    // again when the player answers yes.
    s_target = target;
    // The party can move the player only from inside a running game. This path shows no connecting
    // notice and leaves the screens enabled.
    if (MissionCliIsConnected() && !MissionCliIsObserver() && !MissionCliGetGameReadyFlag()) {
        PartyTravel(target, fromGame);
        return;
    }
    UiGameShowConnecting(frame, UI_GAME_CHILD_CONNECTING_TRAVEL);
    Connect(target);
}

// Creating the notice disables the screens beneath it; they are enabled again when the notice
// reports its end or its cancel button. An older notice under the same code is destroyed first, so
// there is one per code.
void UiGameShowConnecting(uint32_t frame, uint32_t childCode) {
    if (uint32_t shown = FrameGetChild(frame, childCode)) FrameDestroy(shown);  // a travel while one connects
    FrameCreate(frame, 0, childCode, DlgNetCancelProc, nullptr, nullptr);
    UiGameEnableScreens(frame, false);
}

void UiGameEnableScreens(uint32_t frame, bool enable) {
    for (uint32_t code : {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_VIEW})
        if (uint32_t child = FrameGetChild(frame, code)) FrameEnable(child, enable);
}

// The status broadcast and the friend status go out before the target is known. The summary is
// decoded into the game's shared record, which DefaultTarget then reads. Passing MISSIONS as the
// mission means none was chosen.
void UiGameEnter(uint32_t frame, uint32_t mission, const uint8_t key[16], uint32_t friendStatus, uint32_t summaryBytes,
                 const uint8_t* summary) {
    uint32_t status[2] = {1, 0};
    FrameBroadcastMsg(UI_MSG_GAME_STATUS, status, nullptr);
    FriendSetStatus(friendStatus == UI_FRIEND_STATUS_PLAYING ? 1 : friendStatus);
    UiChSummary& record = UiGameGetSummary();
    bool decoded = record.Decode(summaryBytes, summary, nullptr);
    UiTravelTarget t = mission != MISSIONS ? Mission(mission) : DefaultTarget(key, decoded, record);
    // The range test stands first because it guards the table lookup. A summary whose map is
    // MISSIONS, for example, arrives here as Mission(MISSIONS) and leaves as Mission(0), as does a
    // mission of the kind nobody enters directly.
    if (t.kind == UI_TRAVEL_MISSION &&
        (t.mission >= MISSIONS || ConstMissionGetClientData(t.mission)->kind == UI_MISSION_KIND_NO_ENTRY))
        t = Mission(0);
    UiGameTravel(frame, t, false);
}

// The travel orders of the windows and the start record's entry.
void UiGameOnTravelMsg(uint32_t frame, uint32_t msgId, const void* p1) {
    UiTravelTarget t = UI_TRAVEL_EMPTY;
    switch (msgId) {
        // No mission, an all-zero key and no summary bytes are handed on, so the choice falls to
        // DefaultTarget. The character name is set first, before any connection starts.
        case UI_MSG_ENTER_DEFAULT: {
            const UiStartRecord* start = UiGetStartRecord();
            UiGameSetLoginName(start->email);
            MissionCliSetCharacterName(start->characterName);
            const uint8_t zero[16] = {};
            UiGameEnter(frame, MISSIONS, zero, UI_FRIEND_STATUS_PLAYING, 0, nullptr);
            return;
        }
        case UI_MSG_TRAVEL_OUTPOST: UiGameTravel(frame, Mission(UI_MISSION_OUTPOST), true); return;
        case UI_MSG_TRAVEL_PLAYED: {
            uint32_t played = MissionCliGetPlayedMissionId();
            // MISSIONS stands for no played mission, and then nothing happens.
            if (played != MISSIONS) UiGameTravel(frame, Mission(played), false);
            return;
        }
        case UI_MSG_TRAVEL_RETURN:
            t.kind = UI_TRAVEL_RETURN;
            UiGameTravel(frame, t, true);
            return;
    }
    // The orders handled above need no p1, so the check comes after them. From here on p1 is read:
    // as a key for the by-key order, as four 32-bit words for any other message.
    if (!p1) {
        LogMsgA(LOG_ERROR, "UiGame: travel order %08x without its target; ignored", msgId);
        return;
    }
    if (msgId == UI_MSG_TRAVEL_BY_KEY) {
        t.kind = UI_TRAVEL_BY_KEY;
        memcpy(t.key, p1, sizeof(t.key));
    } else {
        const uint32_t* w = (const uint32_t*)p1;  // {mission, region, language, district}
        t = Mission(w[0]);
        t.region = (int32_t)w[1];
        t.language = (int32_t)w[2];
        t.district = w[3];
    }
    UiGameTravel(frame, t, true);
}
