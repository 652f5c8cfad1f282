/*
 * Shows a column of check boxes, one for each mode the character is offered, and keeps them in
 * step with the context's flags. A table ties each child code to its flag, icon and texts; a
 * filter by PvP, feature and chapter decides which rows become children. A click writes the flag
 * to the context, and a chapter or flag message from it destroys and remakes the boxes, except
 * while the control's own change is under way. Building must come before describing the layout,
 * which lists the children it finds.
 */
#include "Game/Ui/Game/CharCreate/CrModes.h"

#include <memory>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlModeIcon.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Controls/UiPanel.h"
#include "Game/Ui/Game/CharCreate/CrDownload.h"

namespace {

// One row per toggle: the context bit, the icon number, the codes of the label and tip texts, and
// the frame style.
struct Toggle {
    uint32_t flag;
    uint32_t icon;
    uint32_t text;
    uint32_t tip;
    uint32_t style;
};
// A row's index is its child code, so the order must match the CR_MODES_CHILD values.
constexpr Toggle TOGGLES[CR_MODES_TOGGLES] = {
    {CR_FLAG_MODE_ICON0, 0, 79790, 79791, 0},
    {CR_FLAG_SELF_FOUND, 1, 79878, 79879, 0},
    {CR_FLAG_MODE_ICON3, 3, 79792, 79793, 0x10000},
};
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 3;
constexpr float TOGGLE_GAP = 4.0f;

// A PvP character is offered none. Otherwise the first toggle is offered in every chapter, the
// second while its feature is on, the third in chapter 1 alone.
bool Offered(const CrContext* context, uint32_t code) {
    if (!context || CrContextIsPvp(context)) return false;
    switch (code) {
        case CR_MODES_CHILD_SELF_FOUND: return FeatureIsEnabled(FEATURE_CHAR_SELF_FOUND_MODE);
        case CR_MODES_CHILD_CHAPTER1: return CrContextGetChapter(context) == 1;
        default: return true;
    }
}

class CCrModes : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        m_layout.SetFrame(m_frameId);
        // A null context is tolerated: Offered then refuses every toggle and OnNotify returns
        // early.
        m_context = p1 ? *(CrContext* const*)p1 : nullptr;
        FrameSubscribeMsg(m_frameId, CR_MSG_CHAPTER);
        FrameSubscribeMsg(m_frameId, CR_MSG_FLAGS);
        Build();
        Describe();
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || !m_context) return;
        // A child without a flag gives 0 and is ignored.
        const uint32_t bit = CrModesFlagOf(m->childCode);
        if (!bit || (m->notifyId != CTL_BTN_NOTIFY_CHECKED && m->notifyId != CTL_BTN_NOTIFY_UNCHECKED)) return;
        // The player's own change: the toggles stay as they are.
        m_selfChange = true;
        if (m->notifyId == CTL_BTN_NOTIFY_CHECKED) CrContextSetFlags(m_context, bit);
        else CrContextClearFlags(m_context, bit);
        // The guard spans the context call. A CR_MSG_FLAGS raised inside it would otherwise make
        // Build destroy the very toggle whose notification is still running.
        m_selfChange = false;
    }
    void OnSized(void* p1) override {
        m_layout.ArrangeSized((const FrameSizedMsg*)p1);
    }
    void OnMeasure(void* p1) override {
        m_layout.MeasureInto((const FrameMeasureMsg*)p1);
    }
    void OnBus(uint32_t msgId) {
        // Only the flags message is held back; a chapter message may change which toggles are
        // offered and rebuilds regardless.
        if (msgId == CR_MSG_FLAGS && m_selfChange) return;
        Build();
        Describe();
        // The number of boxes may have changed, and with it the height the control asks for.
        FrameInvalidateLayout(m_frameId);
        FrameRequestLayout(m_frameId);
    }

private:
    // The toggles the character is offered, each checked as its flag stands: a chapter change
    // keeps the first two flags, and a box shown off while its flag stays on would create the
    // character with a mode the screen did not show.
    void Build() {
        FrameDestroyChildren(m_frameId);
        for (uint32_t code = 0; code < CR_MODES_TOGGLES; ++code) {
            if (!Offered(m_context, code)) continue;
            const Toggle& t = TOGGLES[code];
            uint32_t toggle = FrameCreate(m_frameId, t.style, code, CrModeToggleProc, (void*)TextCode(t.text), nullptr);
            FrameSendMsg(toggle, CR_MODE_TOGGLE_MSG_SET_ICON, (void*)(uintptr_t)t.icon, nullptr);
            FrameSendMsg(toggle, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(CrContextTestFlags(m_context, t.flag) != 0),
                         nullptr);
            const char16_t* tip = TextCode(t.tip);
            FrameSetTip(toggle, 0, UiTipProc, tip, StrBytes(tip));
            const MathVec2 offset = {0.0f, 0.0f};
            FrameSetTipPlacement(toggle, TIP_PLACEMENT, TIP_ALIGN, &offset);
        }
        // CrModesProc draws the panel only if a toggle exists, so the frame's own content must be
        // built again as well.
        FrameInvalidate(m_frameId);
    }
    // Lists the existing children from the top, with a gap between neighbours but none at the
    // ends. With codes 0 and 2 present the column is box 0, a spacer of 4, box 2.
    void Describe() {
        m_layout.Clear();
        m_layout.BeginColumn(0, 0, 0);
        bool first = true;
        for (uint32_t code = 0; code < CR_MODES_TOGGLES; ++code) {
            if (!FrameGetChild(m_frameId, code)) continue;
            if (!first) m_layout.AddSpacer(TOGGLE_GAP, 0, 0);
            m_layout.AddFrame(code, 0, 0, 1);
            first = false;
        }
        m_layout.End();
    }

    Ui::CLayout m_layout;
    bool m_selfChange = false;
    CrContext* m_context = nullptr;
};

}  // namespace

uint32_t CrModesFlagOf(uint32_t childCode) { return childCode < CR_MODES_TOGGLES ? TOGGLES[childCode].flag : 0; }

void CrModesProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        // The panel art only while a toggle is there: a character offered none shows nothing.
        *((FrameClassCreateMsg*)p1)->baseProc = UiPanelProc;
        return;
    }
    // Returning here keeps the message from UiPanelProc, which would draw the art. One child of
    // the three is enough to let it through.
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD && !FrameGetChild(hdr->frameId, CR_MODES_CHILD_MODE0) &&
        !FrameGetChild(hdr->frameId, CR_MODES_CHILD_SELF_FOUND) && !FrameGetChild(hdr->frameId, CR_MODES_CHILD_CHAPTER1))
        return;
    // Taken only once the instance exists, since OnBus works on its members.
    if ((hdr->msgId == CR_MSG_CHAPTER || hdr->msgId == CR_MSG_FLAGS) && hdr->param && *hdr->param) {
        static_cast<CCrModes*>(UiCtlInstanceGet(hdr))->OnBus(hdr->msgId);
        return;
    }
    UiCtlInstance<CCrModes>(hdr, p1, p2);
}

void CrModeToggleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            // Builds on the game's button: the toggle bit is added to the caller's style, and the
            // creation parameter, the label text, is handed on to the base.
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = UiCtlBtnProc;
            *m->style |= CTL_BTN_STYLE_TOGGLE;
            *m->baseCreateParam = m->createParam;
            return;
        }
        case CR_MODE_TOGGLE_MSG_SET_ICON: {
            const uint32_t icon = (uint32_t)(uintptr_t)p1;
            ASSERT_TEXT(icon <= UI_MODE_ICONS, "modeIcon <= UI_MODE_ICONS");
            // The old icon goes first, as the new one takes the same child code 0.
            if (uint32_t old = FrameGetChild(hdr->frameId, 0)) FrameDestroy(old);
            FrameCreate(hdr->frameId, 0, 0, UiCtlModeIconProc, (void*)(uintptr_t)icon, nullptr);
            return;
        }
        case CTL_BTN_MSG_GET_METRICS: {
            // The base must fill in the metrics before they are widened. A gap of 2 with a box 16
            // high becomes 2 * 2 + 16 = 20.
            FrameDefProc(hdr, p1, p2);
            // The box's room holds the icon too: twice the gap plus the box.
            if (CtlBtnMetrics* m = (CtlBtnMetrics*)p2) m->gap = m->gap * 2.0f + m->boxHeight;
            return;
        }
        case FRAME_MSG_SIZED: {
            FrameDefProc(hdr, p1, p2);
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            CtlBtnMetrics m = {};
            // Sent to the frame itself, so the answer comes through the case above with the
            // widened gap.
            FrameSendMsg(hdr->frameId, CTL_BTN_MSG_GET_METRICS, nullptr, &m);
            const float h = sized->clientH;
            // Centres a square icon of the client's height in the gap after the box. With a box 16
            // wide, a gap of 20 and a height of 16, x is 16 + (20 - 16) / 2 = 18.
            const MathVec2 at = {m.boxWidth + (m.gap - h) * 0.5f, 0.0f};
            const MathVec2 size = {h, h};
            if (uint32_t icon = FrameGetChild(hdr->frameId, 0)) FrameSetRect(icon, &at, &size);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
