/*
 * Shows which gamepad button does what, as a panel of entries with a glyph and a text each. The
 * panel creates a fixed number of entries for one group, and each entry finds its own row in the
 * ROWS table by its index among the rows that apply under the modifiers now held. A change of
 * mapping or modifier makes the entries look their rows up again, and an entry without a row stays
 * blank. Entries also mirror their layout according to the half of the screen they stand on.
 */
#include "Game/Ui/Game/GmInputGuide.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiInput.h"

namespace {

// The groups stand together in this order: game map, world map, outpost.
// clang-format off
constexpr GmInputGuideRow ROWS[] = {
    {14, 79590, 0, 0}, {16, 79591, 0, 0}, {15, 79580, 1, 0}, {13, 79580, 1, 0}, {14, 79581, 1, 0},
    {16, 79582, 1, 0}, {12, 79584, 1, 0}, {15, 79585, 2, 0}, {13, 79586, 2, 0}, {14, 79587, 2, 0},
    {16, 79588, 2, 0}, {12, 79589, 2, 0},
    {8, 79583, 0, 2},
    {4, 79579, 0, 1},
    {14, 79590, 0, 1}, {16, 79591, 0, 1}, {15, 79580, 1, 1}, {13, 79580, 1, 1}, {14, 79581, 1, 1},
    {16, 79582, 1, 1}, {12, 79584, 1, 1}, {15, 79585, 2, 1}, {13, 79586, 2, 1}, {14, 79587, 2, 1},
    {16, 79588, 2, 1}, {12, 79589, 2, 1},
};
// clang-format on
static_assert(std::size(ROWS) == 26);

constexpr uint32_t PANEL_MIN_WIDTH = 175;
constexpr uint32_t ENTRY_STYLE = 0x300;
constexpr uint32_t STYLE_TEXT_LEFT = 0x22300, STYLE_TEXT_RIGHT = 0x28300;
constexpr uint32_t TEXT_STYLE = 7, TEXT_FLAGS = 16;
constexpr uint32_t TEXT_EMPTY = 1;
constexpr uint32_t GLYPH_LAYER = 9;
constexpr float GLYPH_SIDE = 32.0f;
constexpr float TEXT_WIDTH = 134.0f, TEXT_X_LEFT = 41.0f, TEXT_X_RIGHT = 90.0f;
constexpr float RIGHT_GLYPH_X0 = 68.0f, RIGHT_GLYPH_X1 = 100.0f;
constexpr MathVec2 ENTRY_SIZE = {175.0f, 45.0f};

// Whether the frame's centre lies left of the middle of the screen.
bool LeftOfMiddle(uint32_t frameId, const FramePlacedMsg* m) {
    // The position is in the parent's coordinates, so it is mapped to the screen before the
    // comparison with half the root frame's width.
    const MathVec2 centre = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
    MathVec2 screen{}, root{};
    FrameMapPoint(&screen, FrameGetParent(frameId), &centre, 0);
    FrameGetPlacement(0, nullptr, &root, nullptr, nullptr);
    return screen.x < root.x / 2.0f;
}

// Has a text child for each side with its own style; only the one for the current side carries
// text, and the other is kept empty.
class CEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The parameter lives on the creating panel's stack, so index and group are copied instead
        // of keeping the pointer.
        const GmInputGuideEntryParam* param = p1 ? *(const GmInputGuideEntryParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        m_index = param->index;
        m_group = param->group;
        m_row = GmInputGuideFindRow(m_index, m_group);
        // These three messages must match those GmInputGuideEntryProc hands to Global: one missing
        // here or there would leave the entry showing an old state.
        for (uint32_t msg : {FRAME_MSG_GAMEPAD_STATE, FRAME_MSG_GAMEPAD_MAPPING, FRAME_MSG_GAMEPAD_MODIFIER})
            FrameSubscribeMsg(m_frameId, msg);
        for (auto [code, style] : {std::pair{GM_INPUT_GUIDE_CHILD_TEXT_LEFT, STYLE_TEXT_LEFT},
                                   std::pair{GM_INPUT_GUIDE_CHILD_TEXT_RIGHT, STYLE_TEXT_RIGHT}}) {
            const uint32_t text = FrameCreate(m_frameId, style, code, CtlTextProc, (void*)TextCode(TEXT_EMPTY), nullptr);
            FrameSetTextStyle(text, TEXT_STYLE);
            FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)TEXT_FLAGS, nullptr);
        }
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
    }
    // A new mapping or modifier can change which row the index stands for, so the row is looked up
    // again. The gamepad state does not enter into the lookup; OnContentBuild asks for it, so a
    // redraw is enough.
    void Global(uint32_t msgId) {
        if (msgId != FRAME_MSG_GAMEPAD_STATE) m_row = GmInputGuideFindRow(m_index, m_group);
        FrameInvalidate(m_frameId);
    }
    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!m) return;
        const char16_t* text = nullptr;
        // Without a row, a button or an active gamepad, text stays null and both children are
        // emptied below.
        if (m_row && m_row->button && FrameIsGamepadActive()) {
            HFrameImageList list = {};
            uint32_t image = 0;
            UiInputGetButtonGlyph(m_row->button, &list, &image);
            // The text is set only together with a drawn glyph, so an entry never explains a
            // button it does not show.
            if (list && m_row->button < GAMEPAD_BUTTON_COUNT) {
                const MathRect& c = m->client;
                // The left square starts at the client's left edge, while the right one is offset
                // from x1: with x1 at 0 it runs from 68 to 100, 32 wide like the other.
                const MathRect square = m_left ? MathRect{c.x0, c.y0, c.x0 + GLYPH_SIDE, c.y0 + GLYPH_SIDE}
                                               : MathRect{c.x1 + RIGHT_GLYPH_X0, c.y0, c.x1 + RIGHT_GLYPH_X1,
                                                          c.y0 + GLYPH_SIDE};
                FrameContentAddImage(m_frameId, &square, list, image, GLYPH_LAYER, nullptr);
                text = TextCode(m_row->text);
            }
        }
        const uint32_t shown = FrameGetChild(m_frameId, m_left ? GM_INPUT_GUIDE_CHILD_TEXT_LEFT
                                                               : GM_INPUT_GUIDE_CHILD_TEXT_RIGHT);
        const uint32_t other = FrameGetChild(m_frameId, m_left ? GM_INPUT_GUIDE_CHILD_TEXT_RIGHT
                                                               : GM_INPUT_GUIDE_CHILD_TEXT_LEFT);
        if (text) CtlTextSetCodedText(shown, text);
        else CtlTextSetText(shown, u"");
        // Clears what the other side showed before the entry changed halves.
        CtlTextSetText(other, u"");
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 size = {TEXT_WIDTH, m->clientH};
        // Lowers the text box so that its middle meets the glyph's. At a height of 45, y is -(45 -
        // 32) / 2 = -6.5, which puts the middle at 22.5 - 6.5 = 16, half the glyph's 32.
        const float y = -(m->clientH - GLYPH_SIDE) / 2.0f;
        const MathVec2 left = {TEXT_X_LEFT, y}, right = {TEXT_X_RIGHT, y};
        // Both children get the same rectangle; the empty one does not show, so no hiding is
        // needed when the side changes.
        FrameSetRect(FrameGetChild(m_frameId, GM_INPUT_GUIDE_CHILD_TEXT_LEFT), m_left ? &left : &right, &size);
        FrameSetRect(FrameGetChild(m_frameId, GM_INPUT_GUIDE_CHILD_TEXT_RIGHT), m_left ? &left : &right, &size);
    }
    // The size does not depend on the content, so a blank entry keeps its room and the panel does
    // not jump as modifiers are pressed.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = ENTRY_SIZE;
    }
    void OnPlaced(void* p1) override {
        const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
        if (!m) return;
        const bool left = LeftOfMiddle(m_frameId, m);
        if (left == m_left) return;
        m_left = left;
        // Both calls are needed: the first rebuilds the glyph and swaps the texts, the second
        // moves the text rectangles.
        FrameInvalidate(m_frameId);
        FrameInvalidateLayout(m_frameId);
    }

private:
    uint32_t m_index = 0;
    uint32_t m_group = 0;
    // Points into the constant ROWS table and is not owned; null means no row applies.
    const GmInputGuideRow* m_row = nullptr;
    bool m_left = true;
};

class CPanel : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points to the create parameter, which holds the group number itself, not an address.
        // A missing or zero parameter leaves group 0.
        const uintptr_t group = p1 ? *(const uintptr_t*)p1 : 0;
        if (group) m_group = (uint32_t)group;
        ASSERT_TEXT(m_group < GM_INPUT_GUIDE_GROUPS, "group < INPUT_GUIDE_GROUPS");
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
        for (uint32_t i = 0; i < GM_INPUT_GUIDE_ENTRIES; ++i) {
            // The index is also the child's code. The parameter exists only for this pass of the
            // loop, so the entry has to read it during its creation.
            GmInputGuideEntryParam param = {i, m_group};
            FrameCreate(m_frameId, ENTRY_STYLE, i, GmInputGuideEntryProc, &param, nullptr);
        }
    }
    // Top down in entry order: the last child stands lowest.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 bound = {m->clientW, m->clientH};
        float y = 0.0f;
        // y grows upwards from the bottom, so the walk starts at the last child. With entries 45
        // high it stands at 0, the one before it at 45, and the first ends on top.
        for (uint32_t c = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_LAST, 0); c;
             c = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_PREV, c)) {
            if (!FrameIsShown(c)) continue;
            MathVec2 desired{};
            FrameGetDesiredSize(&desired, c, &bound);
            const MathVec2 at = {0.0f, y}, size = {0.0f, desired.y};
            FrameSetRect(c, &at, &size);
            y += desired.y;
        }
    }
    // Adds up the heights of the shown children and takes the greatest width, never below 175. Two
    // shown entries of 175 by 45 give 175 by 90. The children skipped here must be the ones
    // OnSized skips.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const MathVec2 bound = {m->availW, m->availH};
        MathVec2 total = {(float)PANEL_MIN_WIDTH, 0.0f};
        for (uint32_t c = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(m_frameId, FRAME_RELATION_CHILD_NEXT, c)) {
            if (!FrameIsShown(c)) continue;
            MathVec2 desired{};
            FrameGetDesiredSize(&desired, c, &bound);
            total.x = std::max(total.x, desired.x);
            total.y += desired.y;
        }
        *m->result = total;
    }

private:
    uint32_t m_group = 0;
};

void AddTopLevelStyle(void* p1) { *((FrameClassCreateMsg*)p1)->style |= 0x20; }

}  // namespace

// The index counts only rows that pass all three tests, so the same entry shows another row when a
// modifier is pressed. With modifier 1 alone held in group 0, the two rows with modifier 0 drop
// out and index 0 finds the table's third row. An index past the last match gives null.
const GmInputGuideRow* GmInputGuideFindRow(uint32_t index, uint32_t group) {
    const bool held = FrameGamepadIsModifierActive(1) || FrameGamepadIsModifierActive(2);
    uint32_t counted = 0;
    for (const GmInputGuideRow& row : ROWS) {
        if (row.group != group) continue;
        // While either modifier is held, the plain rows give way to that modifier's rows instead
        // of standing above them.
        if (held && row.modifier == 0) continue;
        if (!FrameGamepadIsModifierActive(row.modifier)) continue;
        if (counted++ == index) return &row;
    }
    return nullptr;
}

void GmInputGuideProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Concerns the class, before any panel exists, so it does not go on to UiCtlInstance.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) return AddTopLevelStyle(p1);
    UiCtlInstance<CPanel>(hdr, p1, p2);
}

void GmInputGuideEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Messages that arrive before the entry is created have no instance to update. All messages,
    // these three included, still go on to UiCtlInstance.
    if (hdr->param && *hdr->param &&
        (hdr->msgId == FRAME_MSG_GAMEPAD_STATE || hdr->msgId == FRAME_MSG_GAMEPAD_MAPPING ||
         hdr->msgId == FRAME_MSG_GAMEPAD_MODIFIER))
        static_cast<CEntry*>(UiCtlInstanceGet(hdr))->Global(hdr->msgId);
    UiCtlInstance<CEntry>(hdr, p1, p2);
}
