// Team notices (0x190): a line in the chat about what a team did, worded for the player's own
// team, another team or an observer, and coloured by the team.
#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Party/Cli/PartyCli.h"

using namespace IMissionCli;

namespace {

// Turns a team notice record into one chat line. OnTeamNotice finds the team's party record, works
// out how the viewer relates to it, and picks the matching line from S_NOTICES by kind. The row
// supplies the text, whether the team name goes into it, and either a fixed colour or the one
// derived from team and viewer. Three kinds can add a second text before the line is broadcast.
// Notices with nothing to show still return true, as they are valid messages.
constexpr uint32_t TEXT_TEAM_UNKNOWN = 3;
constexpr uint32_t TEXT_NOTICE_NUMBER = 2652;
constexpr uint32_t TEXT_NOTICE_SECOND_14 = 2653;

enum MsNoticeColor : uint8_t {
    NC_TEAM,           // the colour the team and the viewer give
    NC_RED,
    NC_GREEN,
    NC_WHITE,
    NC_RED_OWN_WHITE,  // red for the own team, else white
};

// One wording for one kind of viewer. NC_TEAM keeps the colour OnTeamNotice worked out beforehand;
// the other values override it.
struct MsNoticeLine {
    uint32_t text;  // 0: nothing is shown
    MsNoticeColor color;
    bool name;  // the team name is parameter 10
};

// The observer line takes precedence over own, so a viewer who is both gets the observer's
// wording, except for kind 4.
struct MsNoticeRow {
    MsNoticeLine own, other, observer;
};

// By kind; kind 13 and kinds past the table show nothing. Kind 4's observer line and the
// second texts of kinds 14, 16 and 17 are chosen in code.
constexpr MsNoticeRow S_NOTICES[] = {
    {{2628, NC_RED, false}, {0, NC_TEAM, false}, {0, NC_TEAM, false}},
    {{2629, NC_RED, false}, {0, NC_TEAM, false}, {0, NC_TEAM, false}},
    {{2630, NC_TEAM, false}, {2631, NC_TEAM, false}, {2632, NC_TEAM, true}},
    {{37712, NC_TEAM, false}, {54519, NC_TEAM, false}, {54520, NC_TEAM, true}},
    {{2636, NC_TEAM, false}, {2638, NC_TEAM, true}, {2638, NC_TEAM, true}},
    {{2633, NC_TEAM, false}, {2634, NC_TEAM, false}, {2635, NC_TEAM, true}},
    {{2639, NC_RED, false}, {0, NC_TEAM, false}, {2640, NC_TEAM, true}},
    {{2641, NC_WHITE, false}, {2641, NC_WHITE, false}, {2641, NC_WHITE, false}},
    {{2642, NC_WHITE, false}, {2642, NC_WHITE, false}, {2642, NC_WHITE, false}},
    {{2643, NC_TEAM, false}, {2644, NC_TEAM, false}, {2645, NC_TEAM, true}},
    {{28139, NC_TEAM, false}, {28139, NC_TEAM, false}, {28139, NC_TEAM, false}},
    {{54746, NC_RED, false}, {54745, NC_GREEN, false}, {54747, NC_RED_OWN_WHITE, true}},
    {{58608, NC_RED, false}, {58608, NC_GREEN, false}, {58608, NC_RED_OWN_WHITE, false}},
    {{0, NC_TEAM, false}, {0, NC_TEAM, false}, {0, NC_TEAM, false}},
    {{2646, NC_WHITE, false}, {2646, NC_WHITE, false}, {2646, NC_WHITE, false}},
    {{2647, NC_WHITE, false}, {2647, NC_WHITE, false}, {2647, NC_WHITE, false}},
    {{2648, NC_TEAM, false}, {0, NC_TEAM, false}, {2649, NC_TEAM, true}},
    {{2650, NC_TEAM, false}, {0, NC_TEAM, false}, {2651, NC_TEAM, true}},
};

// The first team-party record of a team, or null.
const MsnTeamParty* MsTeamRecord(const CMsnTeam& team, uint32_t teamToken) {
    // A party id of 0 means the team has no party here.
    uint32_t partyId = team.FindParty(teamToken, 0);
    return partyId ? team.Find(partyId) : nullptr;
}

// Missions of these kinds number no notices.
bool MsNoticeNumbered(const MissionCliContext* context) {
    // A mission out of range has no client data to look up, so it counts as numbered without
    // asking.
    if (context->mission >= MISSIONS) return true;
    uint32_t kind = ConstMissionGetClientData(context->mission)->kind;
    return kind != 0 && kind != 3 && kind != 16;
}

}  // namespace

bool IMissionCli::OnTeamNotice(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t kind = in.U32();
    uint32_t teamToken = in.U32();

    const MsnTeamParty* party = nullptr;
    if (teamToken) {
        // A token that matches no party ends the notice silently. Token 0 skips the lookup and
        // leaves party null, which the code below allows for.
        party = MsTeamRecord(context->team, teamToken);
        if (!party) return true;
    }
    bool observer = context->playerFlags & PLAYER_FLAG_OBSERVER;
    const MsnTeamParty* ownParty = context->team.Find(PartyCliGetOwnPartyId());
    // Compares team tokens rather than party ids, so another party of the player's team also
    // counts as own.
    bool own = party && ownParty && party->teamToken == ownParty->teamToken;

    // Red stands for any other team. Own notices are green, as are an observer's when there is no
    // party or the party has no colour; otherwise an observer sees the team's secondary colour.
    uint32_t teamColor = MS_COLOR_RED;
    if (observer && party)
        teamColor = party->teamColor ? *ConstColorGetTeamSecondary(&teamColor, party->teamColor) : MS_COLOR_GREEN;
    else if (own || observer)
        teamColor = MS_COLOR_GREEN;
    uint32_t nameText = party && party->teamColor ? ConstColorGetTeamName(party->teamColor) : TEXT_TEAM_UNKNOWN;

    // The table has 18 rows, so kinds 0 to 17 pass; a later kind is ignored rather than refused.
    if (kind >= arrsize(S_NOTICES)) return true;
    const MsNoticeRow& row = S_NOTICES[kind];
    // Example: kind 11 gives the own team text 54746 in red, another team 54745 in green, and an
    // observer 54747 with the team name, in red if it is also the observer's own team, else white.
    MsNoticeLine line = observer ? row.observer : own ? row.own : row.other;
    // An observer whose own team is meant gets text 2636 instead of 2638, which would name the
    // team.
    if (kind == 4 && observer && own) line = row.own;
    // Text 0 marks viewers who are told nothing: kind 16, for one, has no line for another team.
    if (!line.text) return true;

    uint32_t color = teamColor;
    switch (line.color) {
        case NC_TEAM: break;
        case NC_RED: color = MS_COLOR_RED; break;
        case NC_GREEN: color = MS_COLOR_GREEN; break;
        case NC_WHITE: color = MS_COLOR_WHITE; break;
        case NC_RED_OWN_WHITE: color = own ? MS_COLOR_RED : MS_COLOR_WHITE; break;
    }

    Array<char16_t> name, text, second;
    // The name is coded first, because its buffer is passed as a parameter to the line's own text.
    if (line.name) {
        TextCodeToBuffer(&name, nameText);
        TextCodeFormatToBuffer(&text, line.text, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END);
    } else {
        TextCodeToBuffer(&text, line.text);
    }
    // Stays null unless a kind below adds a second text.
    const char16_t* secondText = nullptr;
    if (kind == 14) {
        // Kind 14 gets its second text for every viewer; kinds 16 and 17 only for the own team,
        // when not observing and when the mission numbers its notices.
        secondText = TextCodeToBuffer(&second, TEXT_NOTICE_SECOND_14);
    } else if ((kind == 16 || kind == 17) && !observer && own && MsNoticeNumbered(context)) {
        secondText = TextCodeFormatToBuffer(&second, TEXT_NOTICE_NUMBER, TEXT_PARAM_NUM1, context->noticeNumber,
                                            TEXT_PARAM_END);
    }
    // The line borrows its texts from the local arrays, so both pointers end with this call.
    MissionCliChatLine chat = {text.Ptr(), secondText, 0, -1.0f, color};
    FrameBroadcastMsg(MISSION_NOTIFY_CHAT_LINE, &chat, nullptr);
    return true;
}
