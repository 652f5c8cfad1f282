#include "Game/Ui/Game/GmUpkeepInfo.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmEffectInternal.h"

using namespace IGmEffect;

namespace {

constexpr uint32_t TEXT_STYLE = 0x300;
constexpr uint32_t TEXT_NOBODY = 704;
constexpr uint32_t TEXT_HINT = 1114;
constexpr uint32_t COLOUR_SKILL = 0xFFFFFF80, COLOUR_PLAIN = 0xFFFFFFFF;
constexpr uint32_t STACK_FLAGS = 276;
constexpr uint32_t CLASS_FLAG_TIP = 0x20;

uint32_t MakeText(uint32_t frame, uint32_t code, uint32_t colour) {
    const uint32_t text = FrameCreate(frame, TEXT_STYLE, code, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(text, 0);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, &colour, nullptr);
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    return text;
}

// The record is read only here, so the texts do not follow later changes. When ReadSkill fails,
// the skill child still exists but is given no text.
void OnCreate(uint32_t frame, const GmUpkeepInfoCreate* record) {
    ASSERT_TEXT(record, "msg.createParam");
    SkillRow row = {};
    const uint32_t skill = MakeText(frame, GM_UPKEEP_INFO_CHILD_SKILL, COLOUR_SKILL);
    if (ReadSkill(record->skillId, &row)) CtlTextSetCodedText(skill, TextCode(row.nameText));
    const uint32_t agent = MakeText(frame, GM_UPKEEP_INFO_CHILD_AGENT, COLOUR_PLAIN);
    // A name is outside text: it is shown as it stands, never as markup.
    if (ReadAgentIsCharacter(record->agentId)) CtlTextSetText(agent, ReadAgentName(record->agentId));
    else CtlTextSetCodedText(agent, TextCode(TEXT_NOBODY));
    CtlTextSetCodedText(MakeText(frame, GM_UPKEEP_INFO_CHILD_HINT, COLOUR_PLAIN), TextCode(TEXT_HINT));
}

void OnSized(uint32_t frame, const FrameSizedMsg* m) {
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    // One rect goes through all the calls, in child code order. The loop needs the codes to stay
    // consecutive, 0 to 2; a child added outside that span would be neither placed nor measured.
    for (uint32_t code = GM_UPKEEP_INFO_CHILD_SKILL; code <= GM_UPKEEP_INFO_CHILD_HINT; ++code)
        if (uint32_t child = FrameGetChild(frame, code)) FrameSetMargins(child, STACK_FLAGS, &margins, nullptr);
}

void OnMeasure(uint32_t frame, const FrameMeasureMsg* m) {
    MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
    MathVec2 occupied = {0.0f, 0.0f};
    for (uint32_t code = GM_UPKEEP_INFO_CHILD_SKILL; code <= GM_UPKEEP_INFO_CHILD_HINT; ++code)
        if (uint32_t child = FrameGetChild(frame, code)) FrameMeasureMargins(child, STACK_FLAGS, &margins, &occupied, nullptr);
    // With no children the size reported is 0 by 0.
    if (m->result) *m->result = occupied;
}

}  // namespace

void GmUpkeepInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = UiCtlTipProc;
        *m->baseFlags |= CLASS_FLAG_TIP;
        return;
    }
    // p1 points to a pointer to the record, hence the double dereference; a null p1 ends in
    // OnCreate's assertion. Creation goes on to FrameDefProc, unlike sizing and measuring, which
    // are answered here in full.
    case FRAME_MSG_CREATE: OnCreate(hdr->frameId, p1 ? *(const GmUpkeepInfoCreate* const*)p1 : nullptr); break;
    case FRAME_MSG_SIZED: OnSized(hdr->frameId, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: OnMeasure(hdr->frameId, (const FrameMeasureMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
