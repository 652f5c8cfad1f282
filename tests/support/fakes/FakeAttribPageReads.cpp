/*
 * Feeds the attribute page from values a test sets and records what the page does in return. The
 * IGmAttribPage reads answer out of g_fakeAttribPage, and the Do functions append their calls to
 * it as text. The page's three child panes are replaced by frame procedures that note chosen
 * messages under their frame id before passing each message on to FrameDefProc.
 */
#include "support/fakes/FakeAttribPageReads.h"

#include <initializer_list>

#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "Game/Ui/Game/GmDoll.h"

FakeAttribPageKnobs g_fakeAttribPage;

void FakeAttribPageReset() { g_fakeAttribPage = FakeAttribPageKnobs(); }

namespace {

// Builds one line such as "103(1,0,2)" and appends it to the frame's list, so a test can check
// both the content and the order of messages.
void RecordPane(const FrameMsgHdr* hdr, const std::string& what, std::initializer_list<uint32_t> words) {
    std::string line = what + "(";
    bool first = true;
    for (uint32_t w : words) {
        line += (first ? "" : ",") + std::to_string(w);
        first = false;
    }
    g_fakeAttribPage.panes[hdr->frameId].push_back(line + ")");
}

// On creation p1 points to a slot holding the parameter pointer, hence the double indirection. The
// result is null if p1 is null or the slot is empty.
template <typename T>
const T* CreateParam(void* p1) {
    return p1 ? *(const T* const*)p1 : nullptr;
}

// The header panes record what they are told; the rest goes to the frame system.
void DollPane(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Here p1 is itself the value, cut to 32 bits. For 103 and 105 it points to a structure, so a
    // null one is not recorded.
    if (hdr->msgId == 99) {
        RecordPane(hdr, "99", {(uint32_t)(uintptr_t)p1});
    } else if (hdr->msgId == 103 && p1) {
        const GmDollCameraMsg* m = (const GmDollCameraMsg*)p1;
        RecordPane(hdr, "103", {m->rotate, m->customCursor, m->mode});
    } else if (hdr->msgId == 105 && p1) {
        const GmDollPoseMsg* m = (const GmDollPoseMsg*)p1;
        RecordPane(hdr, "105", {m->kind, m->immediate});
    }
    FrameDefProc(hdr, p1, p2);
}

void BadgePane(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        const GmCtlBadgeListParam* param = CreateParam<GmCtlBadgeListParam>(p1);
        // Creation without a parameter is still recorded, with the mask shown as 4294967295.
        RecordPane(hdr, "create", {param ? param->mask : 0xFFFFFFFF});
    } else if (hdr->msgId == 85 || hdr->msgId == 86) {
        RecordPane(hdr, std::to_string(hdr->msgId), {(uint32_t)(uintptr_t)p1});
    }
    FrameDefProc(hdr, p1, p2);
}

void DeckPane(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        const GmDeckBuilderCreate* param = CreateParam<GmDeckBuilderCreate>(p1);
        // Unlike BadgePane, a creation without a parameter leaves no line.
        if (param) RecordPane(hdr, "create", {param->agent, param->contentFlags});
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

namespace IGmAttribPage {

// Walks the titles in ascending order. With titles 2 and 5, cursor 0 gives 2 and moves to 3, then
// gives 5 and moves to 6, then TITLE_END comes back and the cursor stays.
uint32_t ReadTitleNext(uint32_t* cursor) {
    auto it = g_fakeAttribPage.titles.lower_bound(*cursor);
    if (it == g_fakeAttribPage.titles.end()) return TITLE_END;
    *cursor = it->first + 1;
    return it->first;
}
// An empty format string is reported as null. The pointers refer to the stored strings and last
// until that title's entry changes.
bool ReadTitle(uint32_t title, TitleRow* out) {
    auto it = g_fakeAttribPage.titles.find(title);
    if (it == g_fakeAttribPage.titles.end()) return false;
    for (uint32_t i = 0; i < TITLE_WORDS; ++i) out->words[i] = it->second.words[i];
    out->progressFormat = it->second.progressFormat.empty() ? nullptr : it->second.progressFormat.c_str();
    out->nextTierFormat = it->second.nextTierFormat.empty() ? nullptr : it->second.nextTierFormat.c_str();
    return true;
}
uint32_t ReadTierCount(uint32_t tier) {
    auto it = g_fakeAttribPage.tierCounts.find(tier);
    return it == g_fakeAttribPage.tierCounts.end() ? 0 : it->second;
}
// An unknown tier gives null, whereas ReadAgentName gives an empty string for an unknown agent.
const char16_t* ReadTierName(uint32_t tier) {
    auto it = g_fakeAttribPage.tierNames.find(tier);
    return it == g_fakeAttribPage.tierNames.end() ? nullptr : it->second.c_str();
}
uint32_t ReadDisplayedTier() { return g_fakeAttribPage.displayedTier; }
// The table holds four factions; a higher index answers 0 instead of reading past it.
uint32_t ReadFactionMax(uint32_t faction) { return faction < 4 ? g_fakeAttribPage.factionMax[faction] : 0; }
bool ReadMissionShowsFactions() { return g_fakeAttribPage.missionShowsFactions; }
uint32_t ReadControlledAgent() { return g_fakeAttribPage.controlledAgent; }
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeAttribPage.agentNames.find(agent);
    return it == g_fakeAttribPage.agentNames.end() ? u"" : it->second.c_str();
}
// An agent without an entry gets 0 for both professions.
void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
    auto it = g_fakeAttribPage.professions.find(agent);
    *primary = it == g_fakeAttribPage.professions.end() ? 0 : it->second.first;
    *secondary = it == g_fakeAttribPage.professions.end() ? 0 : it->second.second;
}
// The first argument is ignored, so the same bounds are given whatever is asked.
void ReadLevelBounds(uint32_t, uint32_t* start, uint32_t* end) {
    *start = g_fakeAttribPage.levelStart;
    *end = g_fakeAttribPage.levelEnd;
}
// Without an account `out` is left untouched. The name points into the stored string.
bool ReadAccount(Account* out) {
    if (!g_fakeAttribPage.hasAccount) return false;
    out->name = g_fakeAttribPage.accountName.c_str();
    for (uint32_t i = 0; i < 6; ++i) out->words[i] = g_fakeAttribPage.accountWords[i];
    return true;
}
bool ReadMobileHud() { return g_fakeAttribPage.mobileHud; }
uint32_t ReadPlayerBadge() { return g_fakeAttribPage.playerBadge; }
FrameProc DollProc() { return DollPane; }
FrameProc BadgeProc() { return BadgePane; }
FrameProc DeckPaneProc() { return DeckPane; }
// Only logs the call: displayedTier does not change, so a test that wants the page to see a new
// title must set it.
void DoSetDisplayed(uint32_t title) { g_fakeAttribPage.calls.push_back("SetDisplayed(" + std::to_string(title) + ")"); }
void DoClearDisplayed() { g_fakeAttribPage.calls.push_back("ClearDisplayed()"); }

}  // namespace IGmAttribPage
