/*
 * Turns one number of a skill's table row into an icon index, a tooltip text and a formatted
 * value, and shows them as a small frame. GmCtlSkStatDescribe does the translation; the create
 * message runs it once and hands the result to an icon child, a text child and the tooltip.
 * GmCtlSkCardGetStats picks the stat types that apply to a skill, with the same tests the
 * description uses. The icon list is shared by the stat frames, so it must be loaded before a
 * frame that is to show an icon is created.
 */
#include "Game/Ui/Game/GmCtlSkStat.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmSkHelpers.h"

namespace {

constexpr uint32_t TEXT_NUMBER = 4;  // %num1%
constexpr uint32_t TEXT_UPKEEP = 5;  // %num1% with the upkeep sign
constexpr uint32_t TEXT_PERCENT = 858;  // %str1% as a share
constexpr uint32_t TEXT_NONE = 3;
constexpr uint32_t ADRENALINE_PER_STRIKE = 25;  // adrenaline comes in strikes of 25

const char16_t* Number(uint32_t value) { return TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END); }
// Nests the coded text of Number as a parameter, so the share is formatted in the same way as a
// plain number.
const char16_t* Percent(uint32_t value) {
    return TextCodeFormat(TEXT_PERCENT, TEXT_PARAM_CODED1, Number(value), TEXT_PARAM_END);
}

// Both 0 and SKILL_RECHARGE_NONE stand for no recharge.
bool HasRecharge(const ConstSkill& row) { return row.recharge && row.recharge != SKILL_RECHARGE_NONE; }
bool HasUpkeep(const ConstSkill& row) { return row.third[0] == SKILL_ENERGY_UPKEEP; }
// The flag alone is not enough: the stat must also differ from 0 and from SKILL_STAT_NONE.
bool HasValue(const ConstSkill& row) {
    return (row.flags & SKILLFLAG_SHOW_STAT) && row.stat && row.stat != SKILL_STAT_NONE;
}
// The row's field is a key for ConstSkillGetEnergyCost, not the cost itself, so compare and print
// the result of this function.
uint32_t EnergyCost(const ConstSkill& row) { return *ConstSkillGetEnergyCost(row.energyCost); }

}  // namespace

// Each case fills the whole record, even when shown is false, so a caller that wants to leave out
// a stat has to test shown itself.
void GmCtlSkStatDescribe(const ConstSkill& row, uint32_t type, GmCtlSkStatInfo* info) {
    switch (type) {
    case GM_CTL_SKILL_STAT_ADRENALINE: {
        // Rounds up to whole strikes: 80 gives (80 + 24) / 25 = 4, 25 gives 49 / 25 = 1, and 0
        // stays 0.
        uint32_t strikes = (row.adrenaline + ADRENALINE_PER_STRIKE - 1) / ADRENALINE_PER_STRIKE;
        *info = {row.adrenaline != 0, 4, 905, Number(strikes)};
        return;
    }
    case GM_CTL_SKILL_STAT_FIVE: *info = {false, 5, 906, Percent(5)}; return;
    case GM_CTL_SKILL_STAT_ENERGY: *info = {EnergyCost(row) != 0, 1, 907, Number(EnergyCost(row))}; return;
    case GM_CTL_SKILL_STAT_SACRIFICE: *info = {row.healthSacrifice != 0, 7, 73188, Percent(row.healthSacrifice)}; return;
    // A negative activation still counts as shown, but its text is formatted from 0.
    case GM_CTL_SKILL_STAT_ACTIVATION:
        *info = {row.activation != 0, 2, 910, GmSkFormatQuarters(row.activation > 0 ? row.activation : 0)};
        return;
    case GM_CTL_SKILL_STAT_RECHARGE: *info = {HasRecharge(row), 3, 908, Number(row.recharge)}; return;
    case GM_CTL_SKILL_STAT_UPKEEP:
        *info = {HasUpkeep(row), 0, 909, TextCodeFormat(TEXT_UPKEEP, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END)};
        return;
    case GM_CTL_SKILL_STAT_VALUE: *info = {HasValue(row), 10, TEXT_NONE, Number(row.stat)}; return;
    default: *info = {false, 8, TEXT_NONE, TextCode(TEXT_NONE)}; return;
    }
}

// The positions are fixed and 0 marks an empty one, which works because no stat type is 0. A skill
// with an energy cost and a recharge but nothing else gives {3, 0, 6, 0}.
void GmCtlSkCardGetStats(const ConstSkill& row, uint32_t stats[4]) {
    bool energy = EnergyCost(row) != 0;
    ASSERT_TEXT(!(energy && row.adrenaline), "!(energyCost && skillData.adrenaline)");
    stats[0] = energy ? GM_CTL_SKILL_STAT_ENERGY : row.adrenaline ? GM_CTL_SKILL_STAT_ADRENALINE : 0;
    stats[1] = row.activation != 0 ? GM_CTL_SKILL_STAT_ACTIVATION : 0;
    stats[2] = HasRecharge(row) ? GM_CTL_SKILL_STAT_RECHARGE : 0;
    bool upkeep = HasUpkeep(row);
    ASSERT_TEXT(!(upkeep && row.healthSacrifice), "!(hasEnergyUpkeep && skillData.healthSacrifice)");
    // The last position holds one stat, in this order of precedence: a value is dropped when the
    // skill also has an upkeep or a sacrifice.
    stats[3] = upkeep                 ? GM_CTL_SKILL_STAT_UPKEEP
               : row.healthSacrifice  ? GM_CTL_SKILL_STAT_SACRIFICE
               : HasValue(row)        ? GM_CTL_SKILL_STAT_VALUE
                                      : 0;
}

// --- The stat control's frame ------------------------------------------------------------------

namespace {

constexpr uint32_t STAT_ART = 9131;  // eleven 16 x 16 icons on a 128 x 32 sheet
constexpr uint32_t STAT_ICONS = 11;
constexpr uint32_t STAT_VALUE_STYLE = 0x88300;
constexpr uint32_t STAT_VALUE_TEXT_STYLE = 1;
constexpr float STAT_VALUE_DROP = 4.0f;  // the value sits 2 units below the icon's centre

// Shared by the stat frames; set on class load and released on class unload.
HFrameImageList s_iconImageList;

// A missing child has frame 0 and measures as zero, so Layout and Measure need no special case for
// a stat without an icon.
MathVec2 Desired(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    if (frame) FrameGetNaturalSize(&size, frame);
    return size;
}

void Create(uint32_t frame, const GmCtlSkStatCreate& create) {
    GmCtlSkStatInfo info;
    GmCtlSkStatDescribe(*ConstSkillGet(create.skillId), create.type, &info);
    CtlImageListImage image = {s_iconImageList, info.icon};
    // Without an icon list the stat is still created, as a value alone.
    if (s_iconImageList) FrameCreate(frame, 0, GM_CTL_SKILL_STAT_CHILD_ICON, CtlImageListProc, &image, nullptr);
    uint32_t value = FrameCreate(frame, STAT_VALUE_STYLE, GM_CTL_SKILL_STAT_CHILD_VALUE, CtlTextProc, nullptr, nullptr);
    FrameSetTextStyle(value, STAT_VALUE_TEXT_STYLE);
    CtlTextSetCodedText(value, info.value);
    // The tooltip gets the same formatted value as the text child, so the two cannot disagree.
    const char16_t* tip = TextCodeFormat(info.tipText, TEXT_PARAM_CODED1, info.value, TEXT_PARAM_END);
    FrameSetTip(frame, 0, UiTipProc, tip, StrBytes(tip));
}

// y grows upward: the icon at the right edge, the value against its left side.
void Layout(uint32_t frame, const FrameSizedMsg& sized) {
    uint32_t icon = FrameGetChild(frame, GM_CTL_SKILL_STAT_CHILD_ICON);
    uint32_t value = FrameGetChild(frame, GM_CTL_SKILL_STAT_CHILD_VALUE);
    MathVec2 iconSize = Desired(icon), valueSize = Desired(value);
    if (icon) {
        MathVec2 at = {sized.clientW - iconSize.x, (sized.clientH - iconSize.y) / 2.0f};
        FrameSetRect(icon, &at, &iconSize);
    }
    if (value) {
        // In a 60 x 20 client with a 16 x 16 icon and a 20 x 12 value, the icon stands at (44, 2)
        // and the value at (24, 2). The value's centre is then at 8 and the icon's at 10.
        MathVec2 at = {sized.clientW - iconSize.x - valueSize.x, (sized.clientH - STAT_VALUE_DROP - valueSize.y) / 2.0f};
        FrameSetRect(value, &at, &valueSize);
    }
}

// Width is the sum and height the larger of the two: a 16 x 16 icon and a 20 x 12 value ask for 36
// x 16.
void Measure(uint32_t frame, const FrameMeasureMsg& m) {
    if (!m.result) return;
    MathVec2 icon = Desired(FrameGetChild(frame, GM_CTL_SKILL_STAT_CHILD_ICON));
    MathVec2 value = Desired(FrameGetChild(frame, GM_CTL_SKILL_STAT_CHILD_VALUE));
    *m.result = {icon.x + value.x, std::max(icon.y, value.y)};
}

}  // namespace

void GmCtlSkStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: {
        ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
        UiArtPath art(STAT_ART);
        // A 128 x 32 sheet of 16 x 16 cells has 8 columns and 2 rows, so 16 places for the 11
        // icons.
        s_iconImageList = FrameImageListCreate(19, 7, 18, {16, 16}, {128, 32}, art.path, STAT_ICONS);
        return;
    }
    case FRAME_MSG_CLASS_UNLOAD:
        ASSERT_TEXT(s_iconImageList, "s_iconImageList");
        UiArtReleaseImageList(&s_iconImageList);
        return;
    case FRAME_MSG_CREATE: {
        const GmCtlSkStatCreate* create = p1 ? *(const GmCtlSkStatCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        Create(hdr->frameId, *create);
        break;
    }
    case FRAME_MSG_SIZED: Layout(hdr->frameId, *(const FrameSizedMsg*)p1); break;
    // Returns at once, so the default procedure does not get to handle the size measured here.
    case FRAME_MSG_MEASURE: Measure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
