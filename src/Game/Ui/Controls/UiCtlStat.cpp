// The stat line: a name on the left and a framed value on the right.
#include "Game/Ui/Controls/UiCtlStat.h"

#include <algorithm>
#include <cstdlib>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlPanel.h"

namespace {

constexpr uint32_t STAT_NAME_STYLE = 0x80300;
constexpr uint32_t STAT_NAME_COLOR = 0xFFFFEAB8;
constexpr uint32_t STAT_VALUE_STYLE = 0x300;
constexpr uint32_t STAT_VALUE_ADDED_STYLE = 0xA4000;
constexpr uint32_t STAT_VALUE_COLOR = 0xFFF0F0F0;
constexpr uint32_t STAT_VALUE_TEXT_FLAGS = 64;
constexpr float STAT_VALUE_MIN_WIDTH = 23.0f;
constexpr float STAT_GAP = 5.0f;
constexpr float STAT_INSET = 2.0f;

// Both children are made with no mouse flag set and all of them cleared, so the line's parts take
// no mouse input themselves.
uint32_t MakeChild(uint32_t parent, uint32_t style, uint32_t code, FrameProc proc) {
    uint32_t child = FrameCreate(parent, style, code, proc, nullptr, nullptr);
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    return child;
}

MathVec2 Desired(uint32_t frameId, MathVec2 max) {
    MathVec2 size = {0, 0};
    FrameGetDesiredSize(&size, frameId, &max);
    return size;
}

// The value is placed first, at its desired width against the right edge, and the name gets what
// is left of it; both are centred in height. With a name 100 wide and a value 60 wide, Measure
// asks for 165: the value then starts at 105 and the name keeps its 100, which leaves the gap of 5
// between them.
void Arrange(uint32_t frameId, const FrameSizedMsg* m) {
    const uint32_t name = FrameGetChild(frameId, UI_CTL_STAT_CHILD_NAME);
    const uint32_t value = FrameGetChild(frameId, UI_CTL_STAT_CHILD_VALUE);
    if (!name || !value) return;
    const MathVec2 v = Desired(value, {m->clientW, m->clientH});
    // A value wider than the client would give a negative offset; it is held at 0, which leaves
    // the name no room at all.
    const MathVec2 vOff = {std::max(m->clientW - v.x, 0.0f), (m->clientH - v.y) * 0.5f};
    FrameSetRect(value, &vOff, &v);
    const float room = std::max(vOff.x, 0.0f);
    MathVec2 n = Desired(name, {room, m->clientH});
    // The desired width may exceed the room offered, so it is cut here to keep the name from
    // running under the value.
    n.x = std::min(n.x, room);
    const MathVec2 nOff = {0.0f, (m->clientH - n.y) * 0.5f};
    FrameSetRect(name, &nOff, &n);
}

// Both children are measured against the full available size and their widths added, so the sum
// can exceed availW; Arrange then narrows the name. A missing child counts as 0 x 0, but the gap
// is still added.
void Measure(uint32_t frameId, const FrameMeasureMsg* m) {
    if (!m->result) return;
    const uint32_t name = FrameGetChild(frameId, UI_CTL_STAT_CHILD_NAME);
    const uint32_t value = FrameGetChild(frameId, UI_CTL_STAT_CHILD_VALUE);
    const MathVec2 v = value ? Desired(value, {m->availW, m->availH}) : MathVec2{0, 0};
    const MathVec2 n = name ? Desired(name, {m->availW, m->availH}) : MathVec2{0, 0};
    *m->result = {n.x + STAT_GAP + v.x, std::max(n.y, v.y)};
}

// Does nothing while the child does not exist.
void SetText(uint32_t frameId, uint32_t child, const char16_t* coded) {
    if (uint32_t id = FrameGetChild(frameId, child)) CtlTextSetCodedText(id, coded);
}

}  // namespace

void UiCtlStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const uint32_t name = MakeChild(frameId, STAT_NAME_STYLE, UI_CTL_STAT_CHILD_NAME, CtlTextProc);
            const uint32_t color = STAT_NAME_COLOR;
            // The colour goes by address, and the address is that of a local: it holds only until
            // this case ends.
            FrameSendMsg(name, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
            MakeChild(frameId, STAT_VALUE_STYLE, UI_CTL_STAT_CHILD_VALUE, UiCtlStatValueProc);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            ASSERT_TEXT(p2, "clientBorder");
            float* insets = (float*)p2;  // {left, bottom, right, top}
            // Left and right are not written, so they keep what the caller put there.
            insets[1] = insets[3] = STAT_INSET;
            return;
        }
        // The children are placed first and the message still goes on to FrameDefProc, whereas a
        // measure is answered here in full.
        case FRAME_MSG_SIZED: Arrange(frameId, (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(frameId, (const FrameMeasureMsg*)p1); return;
        case UI_CTL_STAT_MSG_SET_NAME:
            ASSERT_TEXT(p1, "codedName");
            SetText(frameId, UI_CTL_STAT_CHILD_NAME, (const char16_t*)p1);
            return;
        case UI_CTL_STAT_MSG_SET_VALUE:
            ASSERT_TEXT(p1, "codedText");
            SetText(frameId, UI_CTL_STAT_CHILD_VALUE, (const char16_t*)p1);
            return;
        case UI_CTL_STAT_MSG_SET_NUMBER: {
            // The number travels in the pointer itself, not behind it; the casts bring back its
            // low 32 bits with their sign.
            const int32_t number = (int32_t)(intptr_t)p1;
            // The magnitude of the most negative number still fits 32 bits unsigned.
            const uint32_t magnitude = number < 0 ? 0u - (uint32_t)number : (uint32_t)number;
            Array<char16_t> coded;
            // The sign lies in the choice of text and the parameter is unsigned: -7 becomes text 5
            // with 7, while 0 and 7 take text 4.
            TextCodeFormatToBuffer(&coded, number < 0 ? UI_CTL_STAT_TEXT_NEGATIVE : UI_CTL_STAT_TEXT_NUMBER,
                                   TEXT_PARAM_NUM1, magnitude, TEXT_PARAM_END);
            SetText(frameId, UI_CTL_STAT_CHILD_VALUE, coded.Ptr());
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCtlStatValueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->baseProc = CtlTextProc;
            *m->style |= STAT_VALUE_ADDED_STYLE;
            return;
        }
        case FRAME_MSG_CREATE: {
            // The base handles the create first, because the colour and flags messages below are
            // for the text control it sets up.
            FrameDefProc(hdr, p1, p2);
            const uint32_t color = STAT_VALUE_COLOR;
            FrameSendMsg(hdr->frameId, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
            // Unlike the colour, the flags are passed by value in the pointer.
            FrameSendMsg(hdr->frameId, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)STAT_VALUE_TEXT_FLAGS, nullptr);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: {
            // The game panel's art behind the value.
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Bit 0 stands for layer 0, where the art goes; a rebuild without that layer adds no
            // art. The message then goes on, so the base can add its text.
            if (m->layers & 1) {
                UiArtPath art(UiCtlFrameArtGetArt(0));
                FrameContentAddArtGrid(hdr->frameId, &m->outer, art.path, {32, 32}, 7, 0, 0, nullptr);
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            // The panel's insets with 2 less on top.
            float* insets = (float*)p2;
            insets[0] = insets[2] = 6;
            insets[1] = 4;
            insets[3] = 2;
            return;
        }
        case FRAME_MSG_MEASURE: {
            // The base has to fill in the text's size before the minimum can be applied: a width
            // of 9 becomes 23, one of 40 stays, and the height is left alone.
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m->result) m->result->x = std::max(m->result->x, STAT_VALUE_MIN_WIDTH);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
