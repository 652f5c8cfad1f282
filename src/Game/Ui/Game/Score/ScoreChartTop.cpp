// The score chart window. The scroll bar runs over the graph's extent plus one tick; while the
// player looks at the newest samples the view follows them as the graph grows, and once the
// player scrolls back it stays put.
#include <algorithm>
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Score/ScoreChart.h"
#include "Game/Ui/Game/Score/ScoreHistory.h"

namespace {

constexpr uint32_t SCROLL_STYLE = 0x2000;
constexpr int64_t LINE = 32, PAGE = 128;
constexpr uint32_t DEFAULT_TYPE = 2;
// The drop list's entries: the score type and its label, in this order.
constexpr uint32_t CHOICES[3][2] = {{2, 53736}, {0, 53227}, {1, 53228}};

uint32_t s_lastScoreType = DEFAULT_TYPE;

class CScoreChart : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        ASSERT_TEXT(s_lastScoreType < SCORE_TYPES, "s_lastScoreType < CHAR_SCORES_TEAM");
        const uint32_t types = FrameCreate(f, 0, SCORE_CHART_CHILD_TYPES, UiCtlDropListProc, nullptr, u"ScoreDroplist");
        uint32_t chosen = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            CtlDropListAddItem(types, TextCode(CHOICES[i][1]), CHOICES[i][0]);
            if (CHOICES[i][0] == s_lastScoreType) chosen = i;
        }
        FrameCreate(f, 0, SCORE_CHART_CHILD_HISTORY, ScoreHistoryProc, (void*)(uintptr_t)s_lastScoreType, u"History");
        const uint32_t scroll =
            FrameCreate(f, SCROLL_STYLE, SCORE_CHART_CHILD_SCROLL, UiCtlScrollProc, nullptr, u"Scrollbar");
        CtlScrollSetRange(scroll, 0, 0);
        CtlScrollSetPos(scroll, 0);
        CtlSendMsg96(types, chosen);
        FrameApplyForm(f, u"ScoreChart");
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case SCORE_CHART_CHILD_TYPES:
                if (n->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) {
                    const uint32_t index = (uint32_t)(uintptr_t)n->p1;
                    if (index >= CtlDropListGetCount(Child(SCORE_CHART_CHILD_TYPES))) return;
                    s_lastScoreType = CtlDropListGetItemValue(Child(SCORE_CHART_CHILD_TYPES), index);
                    FrameSendMsg(Child(SCORE_CHART_CHILD_HISTORY), SCORE_HISTORY_MSG_TYPE,
                                 (void*)(uintptr_t)s_lastScoreType, nullptr);
                }
                break;
            case SCORE_CHART_CHILD_SCROLL: Scrolled(n->notifyId, (uint32_t)(uintptr_t)n->p1); break;
            case SCORE_CHART_CHILD_HISTORY:
                if (n->notifyId == SCORE_HISTORY_NOTIFY_RANGE) Follow((uint32_t)(uintptr_t)n->p1);
                break;
            default: break;
        }
    }

    void Forward(void* p1) { FrameSendMsg(Child(SCORE_CHART_CHILD_HISTORY), SCORE_HISTORY_MSG_ENABLE, p1, nullptr); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Scrolled(uint32_t notifyId, uint32_t wanted) {
        const uint32_t bar = Child(SCORE_CHART_CHILD_SCROLL);
        const int64_t pos = CtlScrollGetPos(bar);
        int64_t next = pos;
        switch (notifyId) {
            case CTL_SCROLL_NOTIFY_LINE_INC: next = pos + LINE; break;
            case CTL_SCROLL_NOTIFY_LINE_DEC: next = pos - LINE; break;
            case CTL_SCROLL_NOTIFY_PAGE_INC: next = pos + PAGE; break;
            case CTL_SCROLL_NOTIFY_PAGE_DEC: next = pos - PAGE; break;
            case CTL_SCROLL_NOTIFY_POSITION: next = wanted; break;
            default: break;
        }
        CtlScrollSetPos(bar, (uint32_t)std::max<int64_t>(next, 0));
        Show(CtlScrollGetPos(bar));
    }

    // The graph asks for `needed` more units than it shows: the range grows to one tick past
    // that, and a view that was at the end (within a tick) moves along to the new end.
    void Follow(uint32_t needed) {
        const uint32_t bar = Child(SCORE_CHART_CHILD_SCROLL);
        const int64_t pos = CtlScrollGetPos(bar);
        CtlScrollRange range = {};
        FrameSendMsg(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
        const int64_t max = range.max, b = needed;
        if (b + LINE == max) return;
        CtlScrollSetRange(bar, 0, (uint32_t)(b + LINE));
        if (pos < max - LINE || pos >= b) return;
        // The bar keeps the position within its range; the graph scrolls where the bar is.
        CtlScrollSetPos(bar, (uint32_t)(b + 2 * LINE));
        Show(CtlScrollGetPos(bar));
    }

    void Show(uint32_t pos) {
        FrameSendMsg(Child(SCORE_CHART_CHILD_HISTORY), SCORE_HISTORY_MSG_SCROLL, (void*)(uintptr_t)pos, nullptr);
    }
};

}  // namespace

uint32_t ScoreChartGetLastType() { return s_lastScoreType; }
void ScoreChartSetLastType(uint32_t type) { s_lastScoreType = type < SCORE_TYPES ? type : DEFAULT_TYPE; }

void ScoreChart(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CScoreChart>(hdr, p1, p2);
    if (msgId == SCORE_CHART_MSG_ENABLE && p1 && hdr->param && *hdr->param)
        static_cast<CScoreChart*>((UiCtl*)*hdr->param)->Forward(p1);
}
