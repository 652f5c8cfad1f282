// The skill tooltip. Its name, stat and description children are not built yet: it keeps its
// record and shows what its base class shows.
#include "Game/Ui/Game/GmTipSkill.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstKey.h"
#include "Game/Ui/Game/GmSkHelpers.h"

namespace {

constexpr uint32_t TEXT_LITERAL = 8;
constexpr uint32_t TEXT_HINT_DISABLE_AI = 54515;
constexpr uint32_t TEXT_HINT_ENABLE_AI = 56680;

}  // namespace

const char16_t* GmTipSkillGetText(const TipSkillMsgCreate& record) {
    const char16_t* text = nullptr;
    switch (record.powerType) {
    case GM_TIP_SKILL_POWER_AGENT:
        text = GmSkGetDescriptionAtLevel(record.skillId, GmSkGetAttributeLevel(record.skillId, record.agentId));
        break;
    case GM_TIP_SKILL_POWER_RANGE: text = GmSkGetDescriptionRange(record.skillId); break;
    case GM_TIP_SKILL_POWER_FIXED: text = GmSkGetDescriptionAtLevel(record.skillId, record.level); break;
    default: ASSERT_TEXT(false, "No valid case for switch variable 'm_powerType'");
    }
    uint32_t hint = record.flags & (GM_TIP_SKILL_FLAG_DISABLE_AI_HINT | GM_TIP_SKILL_FLAG_ENABLE_AI_HINT);
    if (!hint) return text;
    ASSERT_TEXT(hint != (GM_TIP_SKILL_FLAG_DISABLE_AI_HINT | GM_TIP_SKILL_FLAG_ENABLE_AI_HINT),
                "!((m_tipSkillFlags & FLAG_SHOW_DISABLE_AI_HINT) && (m_tipSkillFlags & FLAG_SHOW_ENABLE_AI_HINT))");
    uint32_t key = GM_TIP_SKILL_KEY_ACTION_HERO, enumIndex = 0, osKey;
    if (FrameKeyFindRemap(GM_TIP_SKILL_KEY_ACTION_HERO, &enumIndex, &osKey)) key = osKey;
    text = TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"\n", TEXT_PARAM_END);
    return TextConcatFormat(text, hint == GM_TIP_SKILL_FLAG_DISABLE_AI_HINT ? TEXT_HINT_DISABLE_AI : TEXT_HINT_ENABLE_AI,
                            TEXT_PARAM_CODED1, ConstKeyGetName(key), TEXT_PARAM_END);
}

void GmTipSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    TipSkillMsgCreate* record = hdr->param ? (TipSkillMsgCreate*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const TipSkillMsgCreate* create = p1 ? *(const TipSkillMsgCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->skillId, "m_skillId");
        *hdr->param = (uintptr_t) new TipSkillMsgCreate(*create);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete record;
        *hdr->param = 0;
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
