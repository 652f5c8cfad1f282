#include <cstdint>
#include <iterator>

#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What the skill lists remember per user follows the characters' attributes and the heroes
// that join: the view hands the character and party clients' notices on to the skill list
// context, which checks the agents and attributes they name against its own users.

namespace {

constexpr uint32_t GM_VIEW_SKILL_CODES[] = {UI_MSG_AGENT_ATTRIBUTE_REMOVED, UI_MSG_ATTRIBUTES_CHANGED,
                                            UI_MSG_PARTY_HERO_ADDED};

// {agent, -> the attribute record}: the record's first word is the attribute.
struct AttributesChanged {
    uint32_t agent;
    const uint32_t* record;
};

bool Handle(uint32_t, uint32_t msgId, void* p1, void*) {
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
            if (IGmView::HasRecord(msgId, p1)) SkillListContextOnHeroAdded((const SkillListContextHeroAdded*)p1);
            return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_SKILLS = {GM_VIEW_SKILL_CODES, std::size(GM_VIEW_SKILL_CODES), Handle};
