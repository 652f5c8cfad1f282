/*
 * Builds the skill tooltip: composes its description, decides which notifications make that text
 * stale, and measures and places the name, the stat controls and the description. GmTipSkillProc
 * keeps a copy of the create record in a TipSkill, held in the frame's param word from create to
 * destroy. Create makes the children and fills the description through Refresh, and later
 * notifications that pass GmTipSkillNeedsRefresh run Refresh again. Measure and Layout find the
 * children by code and share HeadingHeight and the gap constants, so the size requested fits the
 * placing done afterwards.
 */
#include "Game/Ui/Game/GmTipSkill.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstKey.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmCtlSkStat.h"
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
    // One hint line is appended at most, so the two flags exclude each other.
    ASSERT_TEXT(hint != (GM_TIP_SKILL_FLAG_DISABLE_AI_HINT | GM_TIP_SKILL_FLAG_ENABLE_AI_HINT),
                "!((m_tipSkillFlags & FLAG_SHOW_DISABLE_AI_HINT) && (m_tipSkillFlags & FLAG_SHOW_ENABLE_AI_HINT))");
    // Starts as the action itself, which is what gets named when no binding is found. osKey has no
    // initial value and is read only after a successful find.
    uint32_t key = GM_TIP_SKILL_KEY_ACTION_HERO, enumIndex = 0, osKey;
    if (FrameKeyFindRemap(GM_TIP_SKILL_KEY_ACTION_HERO, &enumIndex, &osKey)) key = osKey;
    text = TextConcatFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"\n", TEXT_PARAM_END);
    return TextConcatFormat(text, hint == GM_TIP_SKILL_FLAG_DISABLE_AI_HINT ? TEXT_HINT_DISABLE_AI : TEXT_HINT_ENABLE_AI,
                            TEXT_PARAM_CODED1, ConstKeyGetName(key), TEXT_PARAM_END);
}

bool GmTipSkillNeedsRefresh(uint32_t msgId, const void* p1, uint32_t skillId, uint32_t agentId, bool followsAgent) {
    const ConstSkill* row = ConstSkillGet(skillId);
    switch (msgId) {
    case GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED: {
        const GmTipSkillAttributeNote* note = (const GmTipSkillAttributeNote*)p1;
        // Both agent and attribute must match, since a change to another attribute does not alter
        // the level this skill's text is built from.
        return followsAgent && note && note->entry && note->agent == agentId && note->entry->attrib == row->attribute;
    }
    // Here p1 is the title number itself and not a pointer, so it is compared without a null test.
    case GM_TIP_SKILL_MSG_TITLE_CHANGED: return followsAgent && (uintptr_t)p1 == row->title;
    // Does not depend on followsAgent: the preference applies to range and fixed level texts as
    // well.
    case UI_MSG_PREF_FLAG_CHANGED: return p1 && ((const PrNotify*)p1)->pref == GM_SK_PREF_FLAG_CONCISE;
    default: return false;
    }
}

namespace {

constexpr uint32_t TIP_STAT_STYLE = 0x300;
constexpr uint32_t TIP_NAME_COLOR = 0xFFFFEAB8;
constexpr uint32_t TIP_DESC_COLOR = 0xFFF0F0F0;
constexpr float TIP_STAT_MIN_WIDTH = 35.0f;
constexpr float TIP_STAT_RISE = 4.0f;     // the stats stand this far above the client top
constexpr float TIP_NAME_GAP = 2.0f;      // between the name and the stats
constexpr float TIP_DESC_GAP = 5.0f;      // between the heading and the description
constexpr float TIP_DESC_MIN_WIDTH = 200.0f;
// Right to left along the heading.
constexpr uint32_t TIP_STAT_ROW_ORDER[] = {6, 5, 1, 3, 9, 4, 7};

// Holds the record by value, so the caller's record is not needed after the create message.
struct TipSkill {
    uint32_t frameId;
    TipSkillMsgCreate record;
};

MathVec2 Natural(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    if (frame) FrameGetNaturalSize(&size, frame);
    return size;
}

// Rewrites the description alone; the name and the choice of stat controls stay as Create made
// them.
void Refresh(const TipSkill& tip) {
    if (uint32_t desc = FrameGetChild(tip.frameId, GM_TIP_SKILL_CHILD_DESC))
        CtlTextMlSetCodedText(desc, GmTipSkillGetText(tip.record));
}

uint32_t CreateText(uint32_t parent, uint32_t code, uint32_t color, const char16_t* text) {
    uint32_t child = FrameCreate(parent, 0, code, CtlTextMlProc, nullptr, nullptr);
    CtlTextMlSetColor(child, &color);
    if (text) CtlTextMlSetCodedText(child, text);
    return child;
}

void Create(TipSkill* tip) {
    const ConstSkill& row = *ConstSkillGet(tip->record.skillId);
    for (uint32_t type : GM_CTL_SKILL_STAT_TIP_ORDER) {
        GmCtlSkStatInfo info;
        GmCtlSkStatDescribe(row, type, &info);
        if (!info.shown) continue;
        GmCtlSkStatCreate create = {tip->record.skillId, type};
        // The stat type doubles as the child code, so types must stay clear of 11 and 12, which
        // the description and the name use.
        uint32_t stat = FrameCreate(tip->frameId, TIP_STAT_STYLE, type, GmCtlSkStatProc, &create, nullptr);
        FrameSetMouseFlags(stat, 0, 0xFFFFFFFF);
    }
    CreateText(tip->frameId, GM_TIP_SKILL_CHILD_NAME, TIP_NAME_COLOR, TextCode(row.nameText));
    CreateText(tip->frameId, GM_TIP_SKILL_CHILD_DESC, TIP_DESC_COLOR, nullptr);
    Refresh(*tip);
    // Subscribed for every power type; GmTipSkillNeedsRefresh sorts out which notifications matter
    // to this record.
    FrameSubscribeMsg(tip->frameId, GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED);
    FrameSubscribeMsg(tip->frameId, GM_TIP_SKILL_MSG_TITLE_CHANGED);
    FrameSubscribeMsg(tip->frameId, UI_MSG_PREF_FLAG_CHANGED);
}

// The heading's height: the name's, or the tallest stat's less the part above the client top.
float HeadingHeight(uint32_t frame, float* statsWidth) {
    float height = Natural(FrameGetChild(frame, GM_TIP_SKILL_CHILD_NAME)).y;
    *statsWidth = 0.0f;
    // Narrow stats are widened to the minimum: natural widths of 20 and 50 add 35 + 50 = 85. A
    // stat 24 high counts as 20 because 4 units stand above the client top, so beside a name 16
    // high the heading is 20.
    for (uint32_t type : TIP_STAT_ROW_ORDER) {
        uint32_t stat = FrameGetChild(frame, type);
        if (!stat) continue;
        MathVec2 size = Natural(stat);
        *statsWidth += std::max(TIP_STAT_MIN_WIDTH, size.x);
        height = std::max(height, size.y - TIP_STAT_RISE);
    }
    return height;
}

// Vertical positions grow upward and a rectangle is given by its lower left corner. In a client
// 100 high, a name 16 high goes to y = 84, and a stat 24 high goes to y = 80 and reaches 104, 4
// above the top.
void Layout(uint32_t frame, const FrameSizedMsg& sized) {
    const float w = sized.clientW, h = sized.clientH;
    if (uint32_t name = FrameGetChild(frame, GM_TIP_SKILL_CHILD_NAME)) {
        MathVec2 size = Natural(name), at = {0.0f, h - size.y};
        FrameSetRect(name, &at, &size);
    }
    // Moves left as stats are placed: with a width of 300 and stats 35 and 50 wide, they start at
    // 265 and 215. Stats the skill lacks take no room.
    float right = w;
    for (uint32_t type : TIP_STAT_ROW_ORDER) {
        uint32_t stat = FrameGetChild(frame, type);
        if (!stat) continue;
        MathVec2 size = Natural(stat);
        size.x = std::max(TIP_STAT_MIN_WIDTH, size.x);
        right -= size.x;
        MathVec2 at = {right, h + TIP_STAT_RISE - size.y};
        FrameSetRect(stat, &at, &size);
    }
    if (uint32_t desc = FrameGetChild(frame, GM_TIP_SKILL_CHILD_DESC)) {
        float statsWidth;
        // The description hangs from this line: 100 high with a heading of 20 gives 100 - 20 - 5 =
        // 75, and its own height is taken off below that.
        float top = h - HeadingHeight(frame, &statsWidth) - TIP_DESC_GAP;
        MathVec2 offer = {w, 0.0f}, size;
        FrameGetDesiredSize(&size, desc, &offer);
        MathVec2 at = {0.0f, top - size.y};
        FrameSetRect(desc, &at, &size);
    }
}

void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    float statsWidth;
    float heading = HeadingHeight(frame, &statsWidth);
    float width = Natural(FrameGetChild(frame, GM_TIP_SKILL_CHILD_NAME)).x + TIP_NAME_GAP + statsWidth;
    MathVec2 desc = {0.0f, 0.0f};
    if (uint32_t text = FrameGetChild(frame, GM_TIP_SKILL_CHILD_DESC)) {
        // Two passes are needed because the height depends on the final width. A name of 120 with
        // stats of 85 needs 120 + 2 + 85 = 207; if the description asks for 190 at the 200
        // offered, the width stays 207 and the text is measured again at 207 for its height.
        MathVec2 narrow = {TIP_DESC_MIN_WIDTH, 0.0f};
        FrameGetDesiredSize(&desc, text, &narrow);
        width = std::max(width, desc.x);
        MathVec2 offer = {width, 0.0f};
        FrameGetDesiredSize(&desc, text, &offer);
    }
    *m.result = {width, heading + TIP_DESC_GAP + desc.y};
}

}  // namespace

void GmTipSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    TipSkill* tip = hdr->param ? (TipSkill*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE: {
        const TipSkillMsgCreate* create = p1 ? *(const TipSkillMsgCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->skillId, "m_skillId");
        tip = new TipSkill{hdr->frameId, *create};
        *hdr->param = (uintptr_t)tip;
        Create(tip);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tip;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: Layout(hdr->frameId, *(const FrameSizedMsg*)p1); break;
    // Returns with the result as written, while the sized message goes on to FrameDefProc.
    case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
    default:
        // The agent id counts only for a record with the agent power type. The message continues
        // to FrameDefProc whether or not the text was refreshed.
        if (tip && GmTipSkillNeedsRefresh(hdr->msgId, p1, tip->record.skillId, tip->record.agentId,
                                          tip->record.powerType == GM_TIP_SKILL_POWER_AGENT))
            Refresh(*tip);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
