/*
 * Shows one character stat as a named number in a child stat line and gives the frame a tooltip.
 * The CharStat made on creation remembers the stat; a change notification carries a stat number,
 * and a match reads the value again and sends it to the line. The tooltip works apart from this
 * through its own source object, which reads the stats whenever its text is asked for.
 */
#include "Game/Ui/Game/GmCharStat.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmCharAttribReads.h"

namespace {

constexpr uint32_t STAT_LINE_STYLE = 0x280;
// Stat 13 counts towards stat 14: the tooltip of 13 names both.
constexpr uint32_t STAT_PROGRESS = 13, STAT_PROGRESS_GOAL = 14;

uint32_t LabelText(uint32_t stat) {
    switch (stat) {
    case 9: return GM_CHAR_STAT_TEXT_9;
    case STAT_PROGRESS: return GM_CHAR_STAT_TEXT_13;
    default: return GM_CHAR_STAT_TEXT_NONE;
    }
}

// Keeps its own copy of the stat number rather than a pointer to the CharStat, so it does not
// depend on how long the control lives.
class CStatTipSource : public UiTipSource {
public:
    explicit CStatTipSource(uint32_t stat) : m_stat(stat) {}
    const char16_t* GetText() override { return GmCharStatGetTipText(m_stat); }
    uint32_t OnMessage(const FrameMsgHdr* hdr, void* p1, void*) override {
        // Only the text of stat 13 contains numbers. It answers 1 for a change of 13 or of 14,
        // since the goal is in the text too, while the control's own line follows 13 alone.
        if (hdr->msgId != UI_MSG_CHAR_STAT_CHANGED || m_stat != STAT_PROGRESS) return 0;
        const uint32_t changed = (uint32_t)(uintptr_t)p1;
        return changed == STAT_PROGRESS || changed == STAT_PROGRESS_GOAL;
    }
    void GetMessages(Array<uint32_t>* codes) override { codes->Add(UI_MSG_CHAR_STAT_CHANGED); }

private:
    uint32_t m_stat;
};

// The factory parameter's context is the stat number itself, put there by Create; the new source
// is handed over to the caller.
UiTipSource* MakeTipSource(const UiTipFactoryParam* param) { return new CStatTipSource((uint32_t)param->context); }

struct CharStat {
    uint32_t frameId;
    uint32_t stat;
};

void ShowValue(const CharStat& stat) {
    // The number travels in the pointer argument itself and is not an address.
    if (uint32_t line = FrameGetChild(stat.frameId, 0))
        FrameSendMsg(line, UI_CTL_STAT_MSG_SET_NUMBER, (void*)(uintptr_t)IGmCharAttrib::ReadStat(stat.stat), nullptr);
}

void Create(CharStat* stat) {
    uint32_t line = FrameCreate(stat->frameId, STAT_LINE_STYLE, 0, UiCtlStatProc, nullptr, nullptr);
    const uint32_t label = LabelText(stat->stat);
    if (label == GM_CHAR_STAT_TEXT_NONE) LogMsgA(LOG_ERROR, "GmCharStat has no name for stat %u.", stat->stat);
    FrameSendMsg(line, UI_CTL_STAT_MSG_SET_NAME, (void*)TextCode(label), nullptr);
    UiTipFactoryParam tip = {MakeTipSource, stat->stat};
    FrameSetTip(stat->frameId, 0, UiTipFactoryProc, &tip, sizeof(tip));
    ShowValue(*stat);
    FrameSubscribeMsg(stat->frameId, UI_MSG_CHAR_STAT_CHANGED);
}

}  // namespace

const char16_t* GmCharStatGetTipText(uint32_t stat) {
    switch (stat) {
    case 9: return TextCode(GM_CHAR_STAT_TIP_9);
    case STAT_PROGRESS: {
        const uint32_t have = IGmCharAttrib::ReadStat(STAT_PROGRESS), goal = IGmCharAttrib::ReadStat(STAT_PROGRESS_GOAL);
        // With stat 13 at 400 and stat 14 at 1000, the first number is 600 and the second 1000.
        return TextCodeFormat(GM_CHAR_STAT_TIP_13, TEXT_PARAM_NUM1, goal - have, TEXT_PARAM_NUM2, goal, TEXT_PARAM_END);
    }
    default: return TextCode(GM_CHAR_STAT_TEXT_NONE);
    }
}

void GmCharStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CharStat* stat = hdr->param ? (CharStat*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The create parameter points to a word that holds the stat number; without one the
        // control shows stat 0.
        const uint32_t which = p1 ? (uint32_t)*(const uintptr_t*)p1 : 0;
        ASSERT_TEXT(which < GM_CHAR_STAT_COUNT, "m_charStat < CHAR_STATS");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        stat = new CharStat{hdr->frameId, which};
        *hdr->param = (uintptr_t)stat;
        Create(stat);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete stat;
        *hdr->param = 0;
        break;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg& m = *(const FrameMeasureMsg*)p1;
        uint32_t line = FrameGetChild(hdr->frameId, 0);
        // The control is as large as its line wants to be within the space offered; without a line
        // the result is left alone.
        if (m.result && line) {
            MathVec2 offer = {m.availW, m.availH};
            FrameGetDesiredSize(m.result, line, &offer);
        }
        return;
    }
    default:
        // The message goes on to FrameDefProc whether or not the stat matched.
        if (stat && hdr->msgId == UI_MSG_CHAR_STAT_CHANGED && (uint32_t)(uintptr_t)p1 == stat->stat) ShowValue(*stat);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
