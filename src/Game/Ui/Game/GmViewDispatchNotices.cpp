#include <cstdint>
#include <cstdio>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstStore.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/Score/ScoreSummary.h"

// Notices the client modules hand the view as chat lines: an account unlock, the party's
// notices and new party searches, guild and alliance invitations; and the game masters'
// examine mode. The values named in them
// are the servers', so one the client has no row for is logged and dropped. The score summary
// banner (child 111) comes with the character client's first score texts and follows them.

namespace {

enum : uint32_t {
    UI_MSG_ACCOUNT_FEATURE_UNLOCKED = 0x10000001,
    UI_MSG_GUILD_INVITE = 0x100000d5,
    UI_MSG_PARTY_NOTICE = 0x10000119,
    UI_MSG_PARTY_SEARCH_ADDED = 0x10000137,
    UI_MSG_EXAMINE_TARGET = 0x10000196,
    UI_MSG_EXAMINE_TOGGLE = 0x10000197,
};
// The player's flags changed (the game-master privilege among them): MISSION_NOTIFY_PLAYER_FLAGS.
constexpr uint32_t UI_MSG_PLAYER_FLAGS = 0x1000008c;
constexpr uint32_t UI_MSG_SCORE_TEXTS = 0x1000015d;  // CharCliNoteTwoTexts
constexpr uint32_t GM_VIEW_NOTICE_CODES[] = {UI_MSG_ACCOUNT_FEATURE_UNLOCKED, UI_MSG_GUILD_INVITE, UI_MSG_PARTY_NOTICE,
                                             UI_MSG_PARTY_SEARCH_ADDED, UI_MSG_EXAMINE_TARGET, UI_MSG_EXAMINE_TOGGLE,
                                             UI_MSG_PLAYER_FLAGS, UI_MSG_SCORE_TEXTS};
constexpr uint32_t GM_VIEW_CHILD_SCORE_SUMMARY = 111, SCORE_SUMMARY_STYLE = 0x100;
constexpr int32_t SCORE_SUMMARY_DEPTH = 3;

constexpr uint32_t COMM_CHANNEL_ERRORS = 7;
constexpr uint32_t COMM_CHANNEL_SYSTEM = 10;

// The account's unlock kinds and the features behind each; the first names the kind.
struct UnlockKind {
    uint32_t features[2];
    uint32_t count;
};
constexpr UnlockKind UNLOCK_KINDS[] = {{{5, 0}, 1}, {{36, 0}, 1}, {{4, 0}, 1}, {{2, 44}, 2}, {{3, 45}, 2}};
constexpr uint32_t TEXT_UNLOCKED = 1728;  // the count, then the kind's name

constexpr uint32_t TEXT_PARTY_SEARCH_ADDED = 57793;

// A guild invitation by kind: to the guild, into an alliance, an alliance's answer.
constexpr uint32_t TEXT_GUILD_INVITE = 32919;
constexpr uint32_t TEXT_ALLIANCE_INVITE = 1844;
constexpr uint32_t TEXT_ALLIANCE_ANSWER = 32920;

const UnlockKind* UnlockKindOf(uint32_t feature) {
    for (const UnlockKind& kind : UNLOCK_KINDS)
        for (uint32_t i = 0; i < kind.count; ++i)
            if (kind.features[i] == feature) return &kind;
    return nullptr;
}

// {feature}: the feature is the server's; one past the account table is dropped, as its name
// would be read from past the table.
void AccountFeatureUnlocked(const void* p1) {
    if (!IGmView::HasRecord(UI_MSG_ACCOUNT_FEATURE_UNLOCKED, p1)) return;
    const uint32_t feature = *(const uint32_t*)p1;
    if (feature >= ACCOUNT_FEATURES) {
        LogMsg(LOG_ERROR, u"GmView: account feature %u past the %u the client knows; dropped", feature,
               ACCOUNT_FEATURES);
        return;
    }
    const UnlockKind* kind = UnlockKindOf(feature);
    if (!kind) return;
    uint32_t count = 0;
    for (uint32_t i = 0; i < kind->count; ++i) count += NetGameClientGetAccountFeatureCount(kind->features[i]);
    if (!count) return;
    const char16_t* name = TextCode(ConstAccountGetFeatureName(kind->features[0]));
    CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM, TextCodeFormat(TEXT_UNLOCKED, TEXT_PARAM_NUM1, count,
                                                                TEXT_PARAM_CODED1, name, TEXT_PARAM_END));
}

void PartyNotice(const void* p1) {
    if (!IGmView::HasRecord(UI_MSG_PARTY_NOTICE, p1)) return;
    const PartyCliResultNote* note = (const PartyCliResultNote*)p1;
    if (note->text) CommCliShowCodedMessage(COMM_CHANNEL_ERRORS, note->text);
}

// {search id}: the party client posts it for an entry it has just added, but the server may
// have taken it back since; a search it no longer has is dropped.
void PartySearchAdded(const void* p1) {
    if (!IGmView::HasRecord(UI_MSG_PARTY_SEARCH_ADDED, p1)) return;
    const uint32_t search = *(const uint32_t*)p1;
    const PartyCliSearchParty* entry = PartyCliSearchGet(search);
    if (!entry) {
        LogMsg(LOG_ERROR, u"GmView: party search %u is not known; dropped", search);
        return;
    }
    // The name fills its field when it is as long as the field allows.
    char16_t name[PARTY_SEARCH_NAME_UNITS + 1] = {};
    for (uint32_t i = 0; i < PARTY_SEARCH_NAME_UNITS && entry->name[i]; ++i) name[i] = entry->name[i];
    CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM,
                            TextCodeFormat(TEXT_PARTY_SEARCH_ADDED, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
}

template <uint32_t N>
void CopyName(char16_t (&out)[N + 1], const char16_t (&in)[N]) {
    for (uint32_t i = 0; i < N; ++i) out[i] = in[i];
    out[N] = 0;
}

void GuildInvite(const void* p1) {
    if (!IGmView::HasRecord(UI_MSG_GUILD_INVITE, p1)) return;
    const GuildCliInvite* invite = (const GuildCliInvite*)p1;
    char16_t guild[GUILD_NAME_CHARS + 1], other[GUILD_NAME_CHARS + 1];
    CopyName<GUILD_NAME_CHARS>(guild, invite->guildName);
    CopyName<GUILD_NAME_CHARS>(other, invite->sender);
    const char16_t* line = nullptr;
    switch (invite->kind) {
        case 0: line = TextCodeFormat(TEXT_GUILD_INVITE, TEXT_PARAM_STR1, guild, TEXT_PARAM_END); break;
        case 1:
        case 2:
            line = TextCodeFormat(invite->kind == 1 ? TEXT_ALLIANCE_INVITE : TEXT_ALLIANCE_ANSWER, TEXT_PARAM_STR1,
                                  other, TEXT_PARAM_STR2, guild, TEXT_PARAM_END);
            break;
        default: return;
    }
    CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM, line);
}

// Examine mode (game masters): the selected target is examined by a chat command.
constexpr uint32_t GM_VIEW_FLAG_EXAMINE = 0x8;
constexpr uint32_t TEXT_RAW = 8;  // its string parameter as it stands

void ExamineToggle() {
    if (!MissionCliIsGameMaster()) return;
    uint32_t& flags = IGmView::Get().flags;
    flags ^= GM_VIEW_FLAG_EXAMINE;
    const char16_t* line = (flags & GM_VIEW_FLAG_EXAMINE) ? u"Examine mode enabled." : u"Examine mode disabled.";
    CommCliShowCodedMessage(COMM_CHANNEL_SYSTEM, TextCodeFormat(TEXT_RAW, TEXT_PARAM_STR1, line, TEXT_PARAM_END));
}

void ExamineTarget() {
    if (!MissionCliIsGameMaster()) return;
    const uint32_t target = AvSelectGetTarget();
    if (!target) return;
    char command[32];
    snprintf(command, sizeof(command), "/.examine %u", target);
    char16_t text[32] = {};
    for (uint32_t i = 0; command[i]; ++i) text[i] = (char16_t)command[i];
    CommCliSendText(text, 0);
}

// The keys follow the privilege: a game master gets the developer keys, a player who lost it
// loses them and leaves examine mode. Start menu items the new flags show get their buttons.
void PlayerFlagsChanged(uint32_t view) {
    FrameUnregisterKeys(view);
    GmViewRegisterKeys(view);
    IGmView::CreateStartMenuButtons(view);
    if (!MissionCliIsGameMaster()) IGmView::Get().flags &= ~GM_VIEW_FLAG_EXAMINE;
}

void ScoreTexts(uint32_t view, void* p1) {
    if (!p1) return;
    if (const uint32_t summary = FrameGetChild(view, GM_VIEW_CHILD_SCORE_SUMMARY)) {
        FrameSendMsg(summary, SCORE_SUMMARY_MSG_SET, p1, nullptr);
    } else {
        const uint32_t made = FrameCreate(view, SCORE_SUMMARY_STYLE, GM_VIEW_CHILD_SCORE_SUMMARY, ScoreSummaryProc, p1,
                                          u"ScoreSummary");
        FrameSetDepthLayer(made, SCORE_SUMMARY_DEPTH);
    }
    FrameInvalidateLayout(view);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_ACCOUNT_FEATURE_UNLOCKED: AccountFeatureUnlocked(p1); return true;
        case UI_MSG_PARTY_NOTICE: PartyNotice(p1); return true;
        case UI_MSG_PARTY_SEARCH_ADDED: PartySearchAdded(p1); return true;
        case UI_MSG_GUILD_INVITE: GuildInvite(p1); return true;
        case UI_MSG_EXAMINE_TOGGLE: ExamineToggle(); return true;
        case UI_MSG_EXAMINE_TARGET: ExamineTarget(); return true;
        case UI_MSG_PLAYER_FLAGS: PlayerFlagsChanged(view); return true;
        case UI_MSG_SCORE_TEXTS: ScoreTexts(view, p1); return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_NOTICES = {GM_VIEW_NOTICE_CODES, std::size(GM_VIEW_NOTICE_CODES),
                                                           Handle};
