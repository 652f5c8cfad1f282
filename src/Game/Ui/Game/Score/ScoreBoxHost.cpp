// The score box host: one box per score table entry, placed by the host's side of the screen.
#include "Game/Mission/Cli/MissionCli.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Score/ScoreBox.h"

namespace {

constexpr uint32_t BOX_STYLE = 0x100;
constexpr uint32_t BOX_PLACES = 6;
constexpr float EXTENT_HORIZONTAL = 150.0f, EXTENT_VERTICAL = 100.0f, GAP = 8.0f, HALF_GAP = 4.0f;
// A row step is one box plus GAP, measured across the rows: 100 + 8 = 108 when they run sideways,
// 150 + 8 = 158 when they stand upright.
constexpr float BOX_W = 150.0f, BOX_H = 100.0f, ROW_STEP_HORIZONTAL = 108.0f, ROW_STEP_VERTICAL = 158.0f;
// Room for a row of three with the sixth box beside it: 3 * 150 + 2 * 8 = 466 by 100 + 108 = 208,
// or upright 150 + 158 = 308 by 3 * 100 + 2 * 8 = 316. These are literals, so a change of box size
// or gap has to be carried into them.
constexpr MathVec2 MEASURE_VERTICAL = {308.0f, 316.0f}, MEASURE_HORIZONTAL = {466.0f, 208.0f};

// Keeps no list of boxes: the frame tree holds them under their ids, and FrameGetChild tells
// whether one exists. Its only state is the placement bits, which OnPlaced writes and OnSized
// reads.
class CScoreBoxHost : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        FrameSubscribeMsg(m_frameId, MISSION_NOTIFY_SCORE_SET);
        FrameSubscribeMsg(m_frameId, MISSION_NOTIFY_SCORE_REMOVED);
    }

    // The side of the screen decides the arrangement, so a move across the middle lays out anew.
    void OnPlaced(void*) override {
        MathVec2 size{}, rootSize{}, centre{};
        FrameGetPlacement(m_frameId, nullptr, &size, nullptr, nullptr);
        FrameGetPlacement(0, nullptr, &rootSize, nullptr, nullptr);
        const MathVec2 middle = {size.x * 0.5f, size.y * 0.5f};
        // Mapped into frame 0, the host's middle can be compared with rootSize however deep the
        // host is nested.
        FrameMapPoint(&centre, m_frameId, &middle, 0);
        uint32_t bits = 0;
        // The comparisons are strict: a host centred exactly counts as left and lower, and a
        // square one as horizontal, which agrees with the choice in OnMeasure.
        if (centre.x > rootSize.x * 0.5f) bits |= SCORE_BOX_HOST_RIGHT;
        if (centre.y > rootSize.y * 0.5f) bits |= SCORE_BOX_HOST_UPPER;
        if (size.y > size.x) bits |= SCORE_BOX_HOST_VERTICAL;
        if (bits == m_bits) return;
        m_bits = bits;
        FrameInvalidateLayout(m_frameId);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        for (uint32_t id = 0; id < BOX_PLACES; ++id) {
            const uint32_t box = FrameGetChild(m_frameId, id);
            if (!box) continue;
            const MathVec2 most = {BOX_W, BOX_H};
            MathVec2 desired{};
            // Only the height the box asks for is used; its width is always BOX_W.
            FrameGetDesiredSize(&desired, box, &most);
            MathRect r{};
            // The result needs no check, since the loop stays below BOX_PLACES.
            ScoreBoxHostPlace(id, m_bits, m->clientW, m->clientH, desired.y, &r);
            const MathVec2 offset = {r.x0, r.y0}, size = {r.x1 - r.x0, r.y1 - r.y0};
            FrameSetRect(box, &offset, &size);
        }
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = m->availW < m->availH ? MEASURE_VERTICAL : MEASURE_HORIZONTAL;
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        if (msgId == MISSION_NOTIFY_SCORE_SET) {
            const MissionCliScoreNote* note = (const MissionCliScoreNote*)p1;
            if (!note || !note->entry) return;
            ScoreBoxData data = {note->index, note->entry};
            // The index is both box id and child code, so a second note for the same id updates
            // the box instead of making a twin.
            if (const uint32_t box = FrameGetChild(m_frameId, note->index))
                FrameSendMsg(box, SCORE_BOX_MSG_SET, &data, nullptr);
            else
                FrameCreate(m_frameId, BOX_STYLE, note->index, ScoreBoxProc, &data, u"ScoreBox");
        } else if (msgId == MISSION_NOTIFY_SCORE_REMOVED) {
            const uint32_t* id = (const uint32_t*)p1;
            if (!id) return;
            if (const uint32_t box = FrameGetChild(m_frameId, *id)) FrameDestroy(box);
        }
    }

private:
    uint32_t m_bits = 0;
};

// Places along the axis from the middle: boxes 1, 0, 2 in a row of three, 4 and 5 a row of
// two in the same place, 3 beside the row.
float Along(uint32_t id, float half, float q) {
    // With half = 233 and q = 150, boxes 1, 0 and 2 start at 0, 158 and 316, and boxes 4 and 5 at
    // 79 and 237, each 8 apart.
    switch (id) {
        case 0: return half - 0.5f * q;
        case 1: return half - (1.5f * q + GAP);
        case 2: return half + 0.5f * q + GAP;
        case 3: return half - q * 0.5f;
        case 4: return half - (q + HALF_GAP);
        default: return half + HALF_GAP;
    }
}

}  // namespace

// The rows are worked out from the screen edge the host sits at (downwards from its top, or
// inwards from its left), then turned into the frame system's bottom-left placement.
bool ScoreBoxHostPlace(uint32_t id, uint32_t bits, float w, float h, float boxHeight, MathRect* out) {
    if (id >= BOX_PLACES) return false;
    const bool vertical = bits & SCORE_BOX_HOST_VERTICAL;
    if (!vertical) {
        const bool upper = bits & SCORE_BOX_HOST_UPPER;
        const float a = upper ? 0.0f : h - BOX_H, d = upper ? ROW_STEP_HORIZONTAL : -ROW_STEP_HORIZONTAL;
        const float x = Along(id, w * 0.5f, EXTENT_HORIZONTAL);
        // The slot's lower edge is fixed and the box rises from it by boxHeight. In a host 208
        // high on the upper side, box 0 has bottomDown = 100 and so y0 = 108, while box 3 has 208
        // and y0 = 0.
        const float bottomDown = (id == 3 ? a + d : a) + BOX_H;
        *out = {x, h - bottomDown, x + BOX_W, h - bottomDown + boxHeight};
        return true;
    }
    const bool right = bits & SCORE_BOX_HOST_RIGHT;
    // The step points away from the screen edge: with w = 308 on the right side the column is at x
    // = 158 and box 3 at x = 0.
    const float a = right ? w - BOX_W : 0.0f, d = right ? -ROW_STEP_VERTICAL : ROW_STEP_VERTICAL;
    const float x = id == 3 ? a + d : a;
    const float bottomDown = Along(id, h * 0.5f, EXTENT_VERTICAL) + BOX_H;
    *out = {x, h - bottomDown, x + BOX_W, h - bottomDown + boxHeight};
    return true;
}

void ScoreBoxHostProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CScoreBoxHost>(hdr, p1, p2);
    // The instance is looked up only after UiCtlInstance has handled the message, and without one
    // the message goes no further.
    if (hdr->param && *hdr->param) static_cast<CScoreBoxHost*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1);
}
