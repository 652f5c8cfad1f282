#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstChar.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkDlgReads.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What the skill lists remember per user follows the characters' attributes and the heroes
// that join: the view hands the character and party clients' notices on to the skill list
// context, which checks the agents and attributes they name against its own users. The
// server's skill offers open the capture, placement and tome dialogs; what those dialogs
// assert on is checked here, where a bad offer is logged and dropped. The player's own heroes
// joining and leaving the party take and free their commander slots.

namespace {

enum : uint32_t {
    UI_MSG_SKILL_CAPTURE = 0x10000052,  // {boss count, bosses, skill count, skills}
    UI_MSG_SKILL_PLACE = 0x100000a5,    // {skill, agent}
    UI_MSG_SKILL_TOME = 0x10000103,     // {item, profession, elite}
    UI_MSG_PARTY_HERO_REMOVED = 0x1000011f,  // {party index, agent, owner player, hero}
    UI_MSG_HERO_COMMANDER_CLOSE = 0x1000019c,
};
constexpr uint32_t GM_VIEW_DLG_SKILL_CAPTURE = 44, GM_VIEW_DLG_SKILL_PLACE = 45, GM_VIEW_DLG_SKILL_TOME = 46;

constexpr uint32_t GM_VIEW_SKILL_CODES[] = {UI_MSG_AGENT_ATTRIBUTE_REMOVED, UI_MSG_ATTRIBUTES_CHANGED,
                                            UI_MSG_PARTY_HERO_ADDED,        UI_MSG_SKILL_CAPTURE,
                                            UI_MSG_SKILL_PLACE,             UI_MSG_SKILL_TOME,
                                            UI_MSG_PARTY_HERO_REMOVED};

uint32_t DialogFrame(uint32_t view, uint32_t index) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index); }

// A new offer takes the place of one still open.
void Capture(uint32_t view, const GmSkCaptureCreate* offer) {
    if (!offer->bossCount) {
        LogMsg(LOG_ERROR, u"GmView: a skill capture offer of %u skills without a boss; dropped", offer->skillCount);
        return;
    }
    GmViewDialogOpen(view, GM_VIEW_DLG_SKILL_CAPTURE, true, (void*)offer);
}

void Place(uint32_t view, const uint32_t* record) {
    GmViewCloseInteractionDialogs(view);
    GmViewDialogOpen(view, GM_VIEW_DLG_SKILL_PLACE, true, (void*)record);
    IGmView::Get().interactingNpc = record[1];
}

void Tome(uint32_t view, const uint32_t* record) {
    if (const uint32_t old = DialogFrame(view, GM_VIEW_DLG_SKILL_TOME)) FrameClose(old);
    if (!record[0] || !IGmSkDlg::ReadItemValid(record[0])) return;
    if (record[1] >= CHAR_PROFESSIONS) {
        LogMsg(LOG_ERROR, u"GmView: tome %u of profession %u past the professions; dropped", record[0], record[1]);
        return;
    }
    const GmSkTomeCreate create = {record[0], record[1], record[2]};
    const uint32_t frame = GmViewDialogOpen(view, GM_VIEW_DLG_SKILL_TOME, true, (void*)&create);
    if (frame)
        if (const char16_t* name = IGmSkDlg::ReadItemName(record[0])) FrameSetTitle(frame, name);
}

// {agent, -> the attribute record}: the record's first word is the attribute.
struct AttributesChanged {
    uint32_t agent;
    const uint32_t* record;
};

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_AGENT_ATTRIBUTE_REMOVED:
            if (IGmView::HasRecord(msgId, p1))
                SkillListContextUpdateAttribute(((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1]);
            return true;
        case UI_MSG_ATTRIBUTES_CHANGED:
            if (IGmView::HasRecord(msgId, p1)) {
                const AttributesChanged* note = (const AttributesChanged*)p1;
                if (IGmView::HasRecord(msgId, note->record)) SkillListContextUpdateAttribute(note->agent, note->record[0]);
            }
            return true;
        case UI_MSG_PARTY_HERO_ADDED:
            if (IGmView::HasRecord(msgId, p1)) {
                const SkillListContextHeroAdded* note = (const SkillListContextHeroAdded*)p1;
                SkillListContextOnHeroAdded(note);
                // {agent, owner player, hero id, ...}
                if (note->heroRow && note->heroRow[1] == MissionCliGetPlayerId())
                    GmHeroCommanderAddFromParty(note->heroRow[2]);
            }
            return true;
        case UI_MSG_PARTY_HERO_REMOVED:
            if (IGmView::HasRecord(msgId, p1)) {
                const uint32_t* words = (const uint32_t*)p1;
                if (words[2] != MissionCliGetPlayerId()) return true;
                FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_CLOSE, (void*)(uintptr_t)words[3], nullptr);
                GmHeroCommanderRemove(words[3]);
            }
            return true;
        case UI_MSG_SKILL_CAPTURE:
            if (IGmView::HasRecord(msgId, p1)) Capture(view, (const GmSkCaptureCreate*)p1);
            return true;
        case UI_MSG_SKILL_PLACE:
            if (IGmView::HasRecord(msgId, p1)) Place(view, (const uint32_t*)p1);
            return true;
        case UI_MSG_SKILL_TOME:
            if (IGmView::HasRecord(msgId, p1)) Tome(view, (const uint32_t*)p1);
            return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_SKILLS = {GM_VIEW_SKILL_CODES, std::size(GM_VIEW_SKILL_CODES), Handle};
