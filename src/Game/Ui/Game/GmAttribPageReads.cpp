/*
 * Answers an attribute window's questions about titles, factions, professions, levels and the
 * account by asking the character client, mission client and agent view. Nothing is cached here,
 * so each call reads the clients' present state. Reads that take a title, tier or faction index
 * check it first and answer false, null or 0 when it is out of range. The two display requests at
 * the end only write to the log.
 */
#include "Game/Ui/Game/GmAttribPageReads.h"

#include "Base/Rtl/Log.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmAttribPage {

namespace {

constexpr uint32_t APPEARANCE_SEX = 6;     // the packed appearance's field the tier names read
constexpr uint32_t PLAYER_APPEARANCE = 3;  // the player record's packed appearance word
constexpr uint32_t MISSION_SHOWS_FACTIONS = 2;

}  // namespace

// The client's own end marker is turned into TITLE_END, so callers need to know just one value.
// The client call moves the cursor, which the caller must hand back unchanged for the next step.
uint32_t ReadTitleNext(uint32_t* cursor) {
    const uint32_t next = CharCliNamedRowNext(cursor);
    return next == CHAR_NAMED_ROW_END ? TITLE_END : next;
}

// A row without text2 counts as no row. On false, out is left untouched, so callers must not read
// it; on true, progressFormat can still be null, because only text2 is checked.
bool ReadTitle(uint32_t title, TitleRow* out) {
    if (title >= CharCliNamedRowCount()) return false;
    const CharCliNamedRowInfo row = CharCliNamedRowGet(title);
    if (!row.text2) return false;
    for (uint32_t i = 0; i < TITLE_WORDS; ++i) out->words[i] = row.values[i];
    out->progressFormat = row.text1;
    out->nextTierFormat = row.text2;
    return true;
}

uint32_t ReadTierCount(uint32_t tier) { return tier < CharCliTitleCount() ? CharCliTitleGet(tier).value : 0; }

const char16_t* ReadTierName(uint32_t tier) {
    if (tier >= CharCliTitleCount()) return nullptr;
    const uint32_t player = MissionCliGetPlayerId();
    const uint32_t* record = player ? CharCliPlayerGetRecord(player) : nullptr;
    // Without a local player or a record the sex stays 0, so a tier inside the table still gets
    // its name looked up.
    const uint32_t sex = record ? CharCliAppearanceUnpack(APPEARANCE_SEX, record[PLAYER_APPEARANCE]) : 0;
    return CharCliGetTitleText(tier, sex, 1);
}

uint32_t ReadDisplayedTier() {
    const uint32_t player = MissionCliGetPlayerId();
    return player ? CharCliPlayerGetExtraValue(player) : 0;
}

uint32_t ReadFactionMax(uint32_t faction) {
    switch (faction) {
    case 0: return CharCliGetFactionMax1();
    case 1: return CharCliGetFactionMax3();
    // The numbers in the getter names do not rise with the faction: 2 reads Max11 and 3 reads
    // Max5. Keep the pairs as they are.
    case 2: return CharCliGetFactionMax11();
    case 3: return CharCliGetFactionMax5();
    default: return 0;
    }
}

bool ReadMissionShowsFactions() {
    const uint32_t mission = MissionCliGetMissionId();
    // The range test must come first, as it keeps a mission id past the table from reaching the
    // lookup.
    return mission < MISSIONS && ConstMissionGetClientData(mission)->region == MISSION_SHOWS_FACTIONS;
}

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }

const char16_t* ReadAgentName(uint32_t agent) { return CharCliAgentGetName(agent); }

void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
    AvCharGetProfessions(agent, primary, secondary);
}

void ReadLevelBounds(uint32_t experience, uint32_t* start, uint32_t* end) {
    CharCliExperienceGetSkillPoints(experience, start, end);
}

bool ReadAccount(Account* out) {
    const CharCliAccountName* record = CharCliGetAccountNameRecord();
    if (!record) return false;
    // Only the pointer is handed out, not a copy of the text, so the name belongs to the client's
    // record. The six words are copied.
    out->name = record->name;
    for (uint32_t i = 0; i < 6; ++i) out->words[i] = record->values[i];
    return true;
}

bool ReadMobileHud() { return GmViewIsMobileHud(); }

uint32_t ReadPlayerBadge() { return CharCliPlayerGetBadge(MissionCliGetPlayerId()); }

FrameProc DollProc() { return GmAgentDollProc; }
FrameProc BadgeProc() { return GmCtlBadgeListProc; }
FrameProc DeckPaneProc() { return GmDeckBuilderProc; }

// The character protocol names no message that asks the server for a displayed title, so the
// button's request goes nowhere until one is named; it is logged rather than guessed at.
void DoSetDisplayed(uint32_t title) { LogMsgA(LOG_ERROR, "AttribTitles: no request shows title %u", title); }

void DoClearDisplayed() { LogMsgA(LOG_ERROR, "AttribTitles: no request clears the shown title"); }

}  // namespace IGmAttribPage
