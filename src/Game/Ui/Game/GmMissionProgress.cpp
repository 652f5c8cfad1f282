/*
 * Shows the mission client's progress meters as a stack of labelled bars. The display turns added
 * and removed notes into item frames whose child code is the meter's index; each item owns a label
 * and a bar, and the bar wraps the colour control. Change notes go straight to items and bars,
 * which pick out their own index and read the meter again from the client. Layout runs from the
 * top: the display chooses an orientation from its shape, tells each item, which tells its bar,
 * and only then asks for sizes.
 */
#include "Game/Ui/Game/GmMissionProgress.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr uint32_t ITEM_STYLE = 256, BAR_STYLE = 768, CONTROL_STYLE = 128, LABEL_STYLE = 0x80300;
constexpr float FADE_IN = 0.2f, FADE_OUT = 0.4f, SMOOTH_TIME = 0.5f;
constexpr float ROW_GAP = 3.0f, COLUMN_GAP = 2.0f, BAR_THICKNESS = 16.0f, BAR_MIN_LENGTH = 150.0f;
constexpr uint32_t TIP_LEFT = 12, TIP_RIGHT = 10;

// The create parameter arrives behind two pointers: p1 points to a word that holds the address of
// the index. Callers keep the value because that address may be a local of the creating function,
// as in CDisplay::OnNote.
uint32_t CreateIndex(void* p1) {
    const uint32_t* index = p1 ? *(const uint32_t* const*)p1 : nullptr;
    ASSERT_TEXT(index, "msg.createParam");
    return *index;
}

// Upper and left halves of the screen, by the frame's centre.
struct Side {
    bool upper = true, left = true;
};
// Takes the frame's centre in its parent's coordinates, maps it to those of frame 0 and compares
// it with half of that frame's size. At 1600 by 900, a centre at (1400, 800) is upper and right. A
// centre exactly on a middle line counts as lower or right.
Side SideOf(uint32_t frameId, const FramePlacedMsg* m) {
    MathVec2 screen{};
    FrameGetPlacement(0, nullptr, &screen, nullptr, nullptr);
    const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
    MathVec2 at = centre;
    // Without a parent there is nothing to map from, and the centre is used as it stands.
    if (const uint32_t parent = FrameGetParent(frameId)) FrameMapPoint(&at, parent, &centre, 0);
    // Frames stand on their bottom-left corner: the upper half has the larger y.
    return {at.y > screen.y / 2.0f, at.x < screen.x / 2.0f};
}

// --- The bar ---------------------------------------------------------------------------------

class CBar : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        m_index = CreateIndex(p1);
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        const uint32_t control =
            FrameCreate(m_frameId, CONTROL_STYLE, GM_MISSION_PROGRESS_CHILD_CONTROL, UiCtlProgressColorProc, nullptr, u"Bar");
        // The range is set before Refresh sends a value, because GmMissionProgressValue scales to
        // this range.
        FrameSendMsg(control, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)GM_MISSION_PROGRESS_RANGE, nullptr);
        m_smooth.smoothTime = SMOOTH_TIME;
        m_smoothed = MissionCliGetMissionId() == GM_MISSION_PROGRESS_SMOOTH_MISSION;
        // The smoothed state starts at zero, so on the smooth mission this call sets only the
        // target of the fill: the bar begins empty and glides up. On other missions it jumps to
        // the fill at once.
        Refresh();
        FrameSubscribeMsg(m_frameId, GM_MISSION_PROGRESS_UI_CHANGED);
        // Ticks drive nothing but the glide, so other missions' bars do without them.
        if (m_smoothed) FrameSubscribeMsg(m_frameId, FRAME_MSG_TICK);
    }

    void OnTick(void* p1) override {
        if (!m_smoothed || !p1) return;
        // Moves the shown value towards the target that Refresh left, by the tick's time. Both
        // live in m_smooth, so a new target in mid-glide carries on from the present position.
        MathSmoothDamp2d(&m_smooth, ((const FrameTickMsg*)p1)->smoothed);
        Show();
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        // The length follows the room offered but keeps a minimum: 400 wide gives 400 by 16, and
        // 100 wide still gives 150 by 16. The vertical case is the same with the axes exchanged.
        if (m_orientation == 0) *m->result = {std::max(BAR_MIN_LENGTH, m->availW), BAR_THICKNESS};
        else *m->result = {BAR_THICKNESS, std::max(BAR_MIN_LENGTH, m->availH)};
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 at = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
        FrameSetRect(FrameGetChild(m_frameId, GM_MISSION_PROGRESS_CHILD_CONTROL), &at, &size);
    }

    // The orientation changes the answer of OnMeasure, so a new layout has to be asked for.
    void Orient(uint32_t orientation) {
        m_orientation = orientation;
        FrameRequestLayout(m_frameId);
    }

    // A meter gone between its note and this read leaves the bar as it was.
    void Refresh() {
        MissionCliProgress record{};
        if (!MissionCliProgressGet(m_index, &record)) return;
        const uint32_t control = FrameGetChild(m_frameId, GM_MISSION_PROGRESS_CHILD_CONTROL);
        m_smooth.target.x = record.fill;
        // No rate is sent on the smooth mission: OnTick moves the fill there, and a bar running by
        // itself would pull against it.
        if (m_smoothed) Show();
        else {
            FrameSendMsg(control, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)GmMissionProgressValue(record.fill), nullptr);
            // The meter's rate runs the bar on its own between the server's updates, as the
            // mission client advances the meter itself.
            const float rate = record.rate * (float)GM_MISSION_PROGRESS_RANGE;
            // The rate is scaled like the fill, so 0.25 becomes 512. It is sent by address because
            // it is a float, while the current value travels in the pointer itself.
            FrameSendMsg(control, CTL_PROGRESS_MSG_SET_RATE, (void*)&rate, nullptr);
        }
        // The record's value is the bar's skin; its last two words the fill and border colours.
        FrameSendMsg(control, UI_CTL_PROGRESS_MSG_97, (void*)(intptr_t)record.value, nullptr);
        FrameSendMsg(control, UI_CTL_PROGRESS_MSG_96, &record.x, nullptr);
        FrameSendMsg(control, UI_CTL_PROGRESS_MSG_95, &record.y, nullptr);
    }

    uint32_t Index() const { return m_index; }
    float Shown() const { return m_smooth.value.x; }

private:
    void Show() {
        FrameSendMsg(FrameGetChild(m_frameId, GM_MISSION_PROGRESS_CHILD_CONTROL), CTL_PROGRESS_MSG_SET_CURRENT,
                     (void*)(uintptr_t)GmMissionProgressValue(m_smooth.value.x), nullptr);
    }

    uint32_t m_index = 0, m_orientation = 0;
    bool m_smoothed = false;
    // Only the x part is used: Refresh writes the target and OnTick advances the value.
    MathSmoothState2d m_smooth{};
};

void BarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // This may create or destroy the object, so the param word is read after it and tested again.
    // The word holds a UiCtl pointer, hence the cast through UiCtl first.
    UiCtlInstance<CBar>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CBar* bar = static_cast<CBar*>((UiCtl*)*hdr->param);
    // Every subscribed bar gets every change note, with p1 pointing to the meter's index, so each
    // one answers only for its own. In the orientation message below p1 is the value itself.
    if (hdr->msgId == GM_MISSION_PROGRESS_UI_CHANGED && p1 && *(const uint32_t*)p1 == bar->Index()) bar->Refresh();
    else if (hdr->msgId == GM_MISSION_PROGRESS_MSG_ORIENT) {
        ASSERT_TEXT((uintptr_t)p1 < MISSION_PROGRESS_ORIENTATIONS, "orientation < MISSION_PROGRESS_ORIENTATIONS");
        bar->Orient((uint32_t)(uintptr_t)p1);
    }
}

// --- The item: a bar with its label -----------------------------------------------------------

class CItem : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        m_index = CreateIndex(p1);
        // Points to the item's own copy of the index, which the new bar reads and copies through
        // CreateIndex.
        const uint32_t* param = &m_index;
        FrameCreate(m_frameId, BAR_STYLE, GM_MISSION_PROGRESS_CHILD_BAR, BarProc, (void*)param, u"Bar");
        FrameCreate(m_frameId, LABEL_STYLE, GM_MISSION_PROGRESS_CHILD_LABEL, CtlTextProc, nullptr, u"Label");
        PlaceTip();
        // Needs the label child made above, since it writes the meter's text there.
        Refresh();
        FrameSubscribeMsg(m_frameId, GM_MISSION_PROGRESS_UI_CHANGED);
    }

    void OnPlaced(void* p1) override {
        if (!p1) return;
        const Side side = SideOf(m_frameId, (const FramePlacedMsg*)p1);
        // Placement may be reported without a change of side; returning early avoids invalidating
        // the layout for nothing.
        if (side.upper == m_side.upper && side.left == m_side.left) return;
        m_side = side;
        PlaceTip();
        FrameInvalidateLayout(m_frameId);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathVec2 bar{};
        if (m_orientation == 1) {
            const MathVec2 avail = {0.0f, m->availH};
            // The bar answers by its own orientation, so it must have been told the same one as
            // the item. With 300 high on offer the bar wants 16 by 300, and the item takes that
            // size.
            FrameGetDesiredSize(&bar, Bar(), &avail);
            *m->result = {bar.x, m->availH};
            return;
        }
        // Label and bar are measured against the same width and their heights added: a label 18
        // high over a bar 16 high makes an item 34 high.
        const MathVec2 avail = {m->availW, 0.0f};
        MathVec2 label{};
        FrameGetDesiredSize(&label, Label(), &avail);
        FrameGetDesiredSize(&bar, Bar(), &avail);
        *m->result = {m->availW, label.y + bar.y};
    }

    // Horizontal: the label along the top, the bar under it; vertical: the bar alone.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        float barH = m->clientH;
        if (m_orientation == 0) {
            const MathVec2 avail = {m->clientW, 0.0f};
            MathVec2 label{};
            FrameGetDesiredSize(&label, Label(), &avail);
            // Limits the label to the client height so the bar's height cannot go below zero. In a
            // client 30 high, a label of 18 starts at y 12 and leaves 12 for the bar; a label of
            // 40 is cut to 30 and leaves 0.
            label.y = std::min(label.y, m->clientH);
            const MathVec2 at = {0.0f, m->clientH - label.y}, size = {m->clientW, label.y};
            FrameSetRect(Label(), &at, &size);
            barH = m->clientH - label.y;
        }
        const MathVec2 at = {0.0f, 0.0f}, size = {m->clientW, barH};
        FrameSetRect(Bar(), &at, &size);
    }

    void Orient(uint32_t orientation) {
        m_orientation = orientation;
        // The bar is told before the new layout is requested, so that it measures itself for the
        // right axis.
        FrameSendMsg(Bar(), GM_MISSION_PROGRESS_MSG_ORIENT, (void*)(uintptr_t)orientation, nullptr);
        FrameShow(Label(), orientation == 0);
        FrameInvalidateLayout(m_frameId);
        FrameRequestLayout(m_frameId);
    }

    // The label and tooltip come from the server. An empty label (the server may send one)
    // shows nothing instead of stopping the client; a meter gone meanwhile is left alone.
    void Refresh() {
        MissionCliProgress record{};
        if (!MissionCliProgressGet(m_index, &record)) {
            LogMsgA(LOG_ERROR, "Mission progress %u has no meter", m_index);
            return;
        }
        if (!record.text1) LogMsgA(LOG_ERROR, "Mission progress %u has no label", m_index);
        CtlTextSetCodedText(Label(), record.text1 ? record.text1 : u"");
        // The size is in bytes and includes the terminator: a text of three units counts as 8.
        if (record.text2) FrameSetTip(m_frameId, 0, UiTipProc, record.text2, (uint32_t)((std::char_traits<char16_t>::length(record.text2) + 1) * sizeof(char16_t)));
        else FrameClearTip(m_frameId);
    }

    uint32_t Index() const { return m_index; }

private:
    uint32_t Bar() const { return FrameGetChild(m_frameId, GM_MISSION_PROGRESS_CHILD_BAR); }
    uint32_t Label() const { return FrameGetChild(m_frameId, GM_MISSION_PROGRESS_CHILD_LABEL); }
    void PlaceTip() {
        const MathVec2 offset = {0.0f, 0.0f};
        // The two placement values change places with the side, left against right. The upper or
        // lower half plays no part.
        FrameSetTipPlacement(m_frameId, m_side.left ? TIP_LEFT : TIP_RIGHT, m_side.left ? TIP_RIGHT : TIP_LEFT, &offset);
    }

    uint32_t m_index = 0, m_orientation = 0;
    Side m_side;
};

void ItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CItem>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CItem* item = static_cast<CItem*>((UiCtl*)*hdr->param);
    // The item and its bar subscribe separately to the same note: this refreshes the label and
    // tooltip, and BarProc the fill and colours.
    if (hdr->msgId == GM_MISSION_PROGRESS_UI_CHANGED && p1 && *(const uint32_t*)p1 == item->Index()) item->Refresh();
    else if (hdr->msgId == GM_MISSION_PROGRESS_MSG_ORIENT) {
        ASSERT_TEXT((uintptr_t)p1 < MISSION_PROGRESS_ORIENTATIONS, "orientation < MISSION_PROGRESS_ORIENTATIONS");
        item->Orient((uint32_t)(uintptr_t)p1);
    }
}

// --- The display -------------------------------------------------------------------------------

class CDisplay : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        // Only additions and removals are followed here, as changes reach the items directly.
        FrameSubscribeMsg(m_frameId, GM_MISSION_PROGRESS_UI_ADDED);
        FrameSubscribeMsg(m_frameId, GM_MISSION_PROGRESS_UI_REMOVED);
    }

    void OnPlaced(void* p1) override {
        if (!p1) return;
        const Side side = SideOf(m_frameId, (const FramePlacedMsg*)p1);
        if (side.upper == m_side.upper && side.left == m_side.left) return;
        m_side = side;
        FrameInvalidateLayout(m_frameId);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float W = m->clientW, H = m->clientH;
        // A slot wider than it is high gets rows; a square one counts as tall and gets columns.
        const uint32_t orientation = H < W ? 0 : 1;
        float along = 0.0f;  // how far the stack has grown from its corner
        for (uint32_t item = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_FIRST, 0); item;
             item = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_NEXT, item)) {
            // Sent before the item is measured, because both the item's and the bar's desired
            // sizes depend on it.
            FrameSendMsg(item, GM_MISSION_PROGRESS_MSG_ORIENT, (void*)(uintptr_t)orientation, nullptr);
            MathVec2 size{};
            if (orientation == 0) {
                const MathVec2 avail = {W, 0.0f};
                FrameGetDesiredSize(&size, item, &avail);
                // Frames stand on their bottom-left corner: the upper half stacks downwards
                // from the top edge.
                const float y = m_side.upper ? H - along - size.y : along;
                // In a slot 200 high with items 34 high and a gap of 3, the upper half puts them
                // at y 166 and then 129, the lower half at 0 and then 37. On the right side each
                // item is moved so that its right edge meets the slot's.
                const MathVec2 at = {m_side.left ? 0.0f : W - size.x, y};
                FrameSetRect(item, &at, &size);
                along += size.y + ROW_GAP;
            } else {
                const MathVec2 avail = {0.0f, H};
                FrameGetDesiredSize(&size, item, &avail);
                // Columns grow from the nearer side. In a slot 100 wide with items 16 wide and a
                // gap of 2, the left side puts them at x 0 and 18, the right side at 84 and 66.
                const float x = m_side.left ? along : W - along - size.x;
                const MathVec2 at = {x, m_side.upper ? H - size.y : 0.0f};
                FrameSetRect(item, &at, &size);
                along += size.x + COLUMN_GAP;
            }
        }
    }

    void OnNote(uint32_t msg, const void* p1) {
        if (!p1) return;
        const uint32_t index = *(const uint32_t*)p1;
        // The meter's index is the child code, so this lookup tells whether the meter already has
        // an item, including one that is still fading out.
        uint32_t item = FrameGetChild(m_frameId, index);
        if (msg == GM_MISSION_PROGRESS_UI_ADDED) {
            if (!item) {
                item = FrameCreate(m_frameId, ITEM_STYLE, index, ItemProc, (void*)&index, u"Meter");
                // Starts invisible so the item does not flash at full strength before its fade
                // begins.
                FrameSetOpacity(item, 0.0f);
                FrameInvalidateLayout(m_frameId);
            }
            // A meter fading out turns back from where its fade has got to.
            FrameFadeOpacity(item, 0.0f, 1.0f, FADE_IN, 0);
        } else if (msg == GM_MISSION_PROGRESS_UI_REMOVED && item) {
            // The item stays a child until the fade ends and destroys it, so an added note in
            // between finds it and reuses it. A removal for an unknown index is ignored.
            FrameFadeOpacity(item, 1.0f, 0.0f, FADE_OUT, FRAME_FADE_DESTROY);
        }
    }

private:
    Side m_side;
};

}  // namespace

uint32_t GmMissionProgressValue(float fraction) {
    // Half gives 1024, and -0.2 is raised to 0 before the conversion to unsigned. There is no
    // upper limit: 1.5 gives 3072.
    return (uint32_t)MathRoundToInt(std::max(0.0f, fraction) * (float)GM_MISSION_PROGRESS_RANGE);
}

void GmMissionProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CDisplay>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    // Just the two subscribed notes go to OnNote, which would otherwise read p1 of an unrelated
    // message as a pointer to an index.
    if (hdr->msgId == GM_MISSION_PROGRESS_UI_ADDED || hdr->msgId == GM_MISSION_PROGRESS_UI_REMOVED)
        static_cast<CDisplay*>((UiCtl*)*hdr->param)->OnNote(hdr->msgId, p1);
}
