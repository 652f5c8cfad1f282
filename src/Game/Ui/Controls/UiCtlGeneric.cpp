/*
 * Keeps a small word of state bits for a control and turns it into requests for parts. A state
 * message reaches Set, which invalidates the frame on a real change; the content build that
 * follows sends one request for the face and one per set bit to the control's own frame. Classes
 * above may answer those requests, and the ones that fall through to this procedure end here
 * undrawn.
 */
#include "Game/Ui/Controls/UiCtlGeneric.h"

#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"

namespace {

// The content layers a build must cover for the parts to be asked for.
constexpr uint32_t GENERIC_BUILD_LAYERS = (1u << UI_CTL_GENERIC_LAYER_FACE) | (1u << UI_CTL_GENERIC_LAYER_STATE);

struct StatePart {
    uint32_t bit;
    uint32_t part;
};
// The table order is the order of the requests, so with all bits set the checked part is asked for
// last.
constexpr StatePart STATE_PARTS[] = {
    {UI_CTL_GENERIC_LIT, UI_CTL_GENERIC_PART_LIT},
    {UI_CTL_GENERIC_PRESSED, UI_CTL_GENERIC_PART_PRESSED},
    {UI_CTL_GENERIC_CHECKED, UI_CTL_GENERIC_PART_CHECKED},
};

class CUiCtlGeneric : public UiCtl {
public:
    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // A build that covers neither layer 0 nor layer 1 asks for nothing: a mask of 0x4 returns
        // here, 0x2 goes on.
        if (!m || !(m->layers & GENERIC_BUILD_LAYERS)) return;
        const uint32_t face = FrameIsEnabled(m_frameId) ? UI_CTL_GENERIC_PART_FACE : UI_CTL_GENERIC_PART_FACE_DISABLED;
        FrameContentRequest(m_frameId, face, 0, &m->client, UI_CTL_GENERIC_LAYER_FACE, nullptr);
        for (const StatePart& s : STATE_PARTS)
            if (m_state & s.bit)
                FrameContentRequest(m_frameId, s.part, 0, &m->client, UI_CTL_GENERIC_LAYER_STATE, nullptr);
    }

    // Setting a bit to the value it already has returns early, so repeated messages cause no
    // redraw. From 0x1, turning on 0x4 gives 0x5 and one invalidation.
    void Set(uint32_t bit, bool on) {
        const uint32_t state = on ? (m_state | bit) : (m_state & ~bit);
        if (state == m_state) return;
        m_state = state;
        FrameInvalidate(m_frameId);
    }

    uint32_t m_state = 0;
};

// A range test, so the part values must stay contiguous from the face to the checked part.
bool IsPart(uint32_t kind) { return kind >= UI_CTL_GENERIC_PART_FACE && kind <= UI_CTL_GENERIC_PART_CHECKED; }

}  // namespace

void UiCtlGenericProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; return;
        case FRAME_MSG_CONTENT_REQUEST:
            // A part that reached the base went unanswered above: it draws nothing.
            if (p1 && IsPart(((const FrameContentRequestMsg*)p1)->kind)) return;
            break;
        case UI_CTL_GENERIC_MSG_LIT:
        case UI_CTL_GENERIC_MSG_PRESSED:
        case UI_CTL_GENERIC_MSG_CHECKED:
            // Without an instance in the slot the message is dropped; in both cases it stops here
            // and does not reach the base.
            if (hdr->param && *hdr->param) {
                const uint32_t bit = hdr->msgId == UI_CTL_GENERIC_MSG_LIT       ? UI_CTL_GENERIC_LIT
                                     : hdr->msgId == UI_CTL_GENERIC_MSG_PRESSED ? UI_CTL_GENERIC_PRESSED
                                                                                : UI_CTL_GENERIC_CHECKED;
                // p1 is used as a flag, not followed as a pointer: a non-null value sets the bit.
                static_cast<CUiCtlGeneric*>(UiCtlInstanceGet(hdr))->Set(bit, p1 != nullptr);
            }
            return;
        default: break;
    }
    UiCtlInstance<CUiCtlGeneric>(hdr, p1, p2);
}

