/*
 * Implements the menu entry as a row with an image on the left and a text beside it. Create makes
 * the children asked for, Measure and Arrange share one horizontal layout, and Refresh brings
 * colours and image in line with the enable and hover state whenever either changes. A left
 * release is turned into a notification without a value, because the menu keeps the value in the
 * entry's user data.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"

// The default drop-menu entry: child 0 an optional image, child 1 an optional text; a left
// release inside it tells the list it was chosen.

namespace {

constexpr uint32_t ENTRY_CHILD_IMAGE = 0, ENTRY_CHILD_TEXT = 1;
constexpr uint32_t ENTRY_IMAGE_STYLE = 0x1300;
constexpr uint32_t ENTRY_TEXT_STYLE = 0xa0200;
constexpr uint32_t ENTRY_TEXT_FLAGS = 64;
constexpr uint32_t ENTRY_GAMEPAD_FLAGS = 48;
constexpr uint32_t ENTRY_IMAGE_MSG_LIT = 85;
constexpr uint32_t ENTRY_HIGHLIGHT_LAYER = 0;
constexpr float ENTRY_SIDE = 2.0f, ENTRY_GAP = 4.0f, ENTRY_TOP = 2.0f, ENTRY_BOTTOM = 2.0f;
constexpr uint32_t ENTRY_COLOR = 0xFFF0F0F0, ENTRY_COLOR_HOVER = 0xFFFFEAB8, ENTRY_COLOR_DISABLED = 0xFFA0A0A0;

// A missing or hidden child counts as zero size, so callers need no test of their own.
MathVec2 Desired(uint32_t child, MathVec2 max) {
    MathVec2 size = {0, 0};
    if (child && FrameIsShown(child)) FrameGetDesiredSize(&size, child, &max);
    return size;
}

// Takes the hover state as a parameter because the focus message brings the new state in p1, while
// the other callers supply it themselves.
void Refresh(uint32_t entry, bool hovered) {
    const bool enabled = FrameIsEnabled(entry);
    if (uint32_t text = FrameGetChild(entry, ENTRY_CHILD_TEXT)) {
        // The message carries the address of this local, so it holds good only for the duration of
        // the send.
        const uint32_t color = UiCtlDropMenuEntryGetColor(enabled, hovered);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }
    // A disabled entry keeps its image unlit even under the pointer, as its text keeps the
    // disabled colour.
    if (uint32_t image = FrameGetChild(entry, ENTRY_CHILD_IMAGE))
        FrameSendMsg(image, ENTRY_IMAGE_MSG_LIT, (void*)(uintptr_t)(enabled && hovered ? 1 : 0), nullptr);
    FrameInvalidate(entry);
}

void Create(uint32_t entry, const UiCtlDropMenuEntryCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    if (create->imageClass) {
        const uint32_t image =
            FrameCreate(entry, ENTRY_IMAGE_STYLE, ENTRY_CHILD_IMAGE, create->imageClass, create->imageParam, nullptr);
        // The children take no mouse input, so hover and release go to the entry itself, which
        // owns the highlight and the choice.
        FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    }
    if (create->codedText) {
        const uint32_t text = FrameCreate(entry, ENTRY_TEXT_STYLE, ENTRY_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)ENTRY_TEXT_FLAGS, nullptr);
        CtlTextSetCodedText(text, create->codedText);
    }
    FrameSetGamepadFlags(entry, ENTRY_GAMEPAD_FLAGS, 0);
    // Comes after the children exist, to give them their first colours. The menu disables an entry
    // after creating it, and the enable message then refreshes it again.
    Refresh(entry, false);
}

void Arrange(uint32_t entry, const FrameSizedMsg* m) {
    // Clamped at 0 for a client area narrower than both margins. With 100 available, w is 96; an
    // image 16 wide sits at x = 2 and moves x to 2 + 16 + 4 = 22.
    const float w = std::max(m->clientW - 2 * ENTRY_SIDE, 0.0f);
    float x = ENTRY_SIDE;
    if (uint32_t image = FrameGetChild(entry, ENTRY_CHILD_IMAGE)) {
        MathVec2 size = Desired(image, {w, m->clientH});
        size.x = std::min(size.x, w);
        const MathVec2 offset = {x, (m->clientH - size.y) * 0.5f};
        FrameSetRect(image, &offset, &size);
        x += size.x + ENTRY_GAP;
    }
    if (uint32_t text = FrameGetChild(entry, ENTRY_CHILD_TEXT)) {
        // The text runs to the right margin: with x = 22 it gets 2 + 96 - 22 = 76 and ends at 98
        // of 100. An image that uses up the width leaves it 0, not a negative size.
        const MathVec2 offset = {x, 0}, size = {std::max(ENTRY_SIDE + w - x, 0.0f), m->clientH};
        FrameSetRect(text, &offset, &size);
    }
}

void Measure(uint32_t entry, const FrameMeasureMsg* m) {
    if (!m->result) return;
    const MathVec2 max = {std::max(m->availW - 2 * ENTRY_SIDE, 0.0f), m->availH};
    const MathVec2 image = Desired(FrameGetChild(entry, ENTRY_CHILD_IMAGE), max);
    // The gap counts only beside an image with some width. A 16 x 16 image and a 50 x 12 text give
    // 2 * 2 + 16 + 4 + 50 = 74 wide and 16 high.
    const float gap = image.x > 0 ? ENTRY_GAP : 0.0f;
    const MathVec2 text =
        Desired(FrameGetChild(entry, ENTRY_CHILD_TEXT), {std::max(max.x - image.x - gap, 0.0f), max.y});
    *m->result = {2 * ENTRY_SIDE + image.x + gap + text.x, std::max(image.y, text.y)};
}

}  // namespace

// Disabled wins over hovered, so the pointer does not change the colour of an entry that cannot be
// chosen.
uint32_t UiCtlDropMenuEntryGetColor(bool enabled, bool hovered) {
    if (!enabled) return ENTRY_COLOR_DISABLED;
    return hovered ? ENTRY_COLOR_HOVER : ENTRY_COLOR;
}

void UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t entry = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Create(entry, p1 ? *(const UiCtlDropMenuEntryCreate* const*)p1 : nullptr); break;
        case FRAME_MSG_ENABLE: Refresh(entry, FrameHasMouseFocus(entry)); break;
        case FRAME_MSG_MOUSE_FOCUS: Refresh(entry, p1 != nullptr); break;  // p1 1 gained, 0 lost
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Bit 0 stands for layer 0, so this mask and ENTRY_HIGHLIGHT_LAYER have to change
            // together.
            if (m->layers & 0x1)
                UiArtAddHighlight(entry, &m->outer, ENTRY_HIGHLIGHT_LAYER, false,
                                  FrameIsEnabled(entry) && FrameHasMouseFocus(entry), nullptr);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;  // {left, bottom, right, top}
            // The sides are 0 because Arrange and Measure already allow for ENTRY_SIDE; an inset
            // here would count that margin twice.
            insets[0] = insets[2] = 0;
            insets[1] = ENTRY_BOTTOM;
            insets[3] = ENTRY_TOP;
            return;
        }
        case FRAME_MSG_SIZED: Arrange(entry, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(entry, (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // The release must be over the entry, so dragging off it chooses nothing. A disabled
            // entry is tested here and sends nothing.
            if (m->button == FRAME_BUTTON_LEFT && m->over && FrameIsEnabled(entry))
                FrameNotifyParent(entry, UI_CTL_DROP_MENU_ENTRY_NOTIFY_CHOSEN, nullptr, nullptr);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
