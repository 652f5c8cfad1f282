// The progress control's art effects: a nine-part art that fades in and out on its own.
#include <cmath>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlSkProgress.h"

namespace {

// The content build message is answered only for this layer; as a mask it is 1 << 5, or 32.
constexpr uint32_t ART_LAYER = 5;
constexpr uint32_t ART_TEX_OP = 7;
constexpr uint32_t TIMER_FADE_OUT = 0;
// An infinite fadeOutSeconds means the art stays: the create step compares against it and then
// sets no fade-out timer.
constexpr float STAYS = std::numeric_limits<float>::infinity();

// Indexed by child code minus GM_CTL_SK_PROGRESS_CHILD_GLOW, so the rows must stay in the order of
// the child codes.
constexpr GmCtlSkProgressArtCreate EFFECTS[] = {
    {155927, 16, 16, 8.0f, 4.0f, 8.0f, 4.0f, 0.2f, 0.8f, 1.1f},  // completion glow
    {155929, 16, 16, 8.0f, 4.0f, 8.0f, 4.0f, 0.2f, 1.0f, 0.7f},  // interruption, first
    {155931, 16, 16, 8.0f, 4.0f, 8.0f, 4.0f, 1.3f, 0.7f, 2.5f},  // interruption, second
};

// A copy of the create record, owned through the frame's param slot from create to destroy.
struct CArt {
    GmCtlSkProgressArtCreate m_record;
};

// Destroy zeroes the slot, so a later message that needs the art stops at this assertion.
CArt* Get(const FrameMsgHdr* hdr) {
    CArt* art = hdr->param ? (CArt*)*hdr->param : nullptr;
    ASSERT_TEXT(art, "obj");
    return art;
}

}  // namespace

const GmCtlSkProgressArtCreate* GmCtlSkProgressArtFor(uint32_t childCode) {
    ASSERT(childCode >= GM_CTL_SK_PROGRESS_CHILD_GLOW && childCode <= GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_SECOND);
    return &EFFECTS[childCode - GM_CTL_SK_PROGRESS_CHILD_GLOW];
}

void GmCtlSkProgressArtProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points to a pointer to the record, hence the double dereference.
        const GmCtlSkProgressArtCreate* record = p1 ? *(const GmCtlSkProgressArtCreate* const*)p1 : nullptr;
        ASSERT_TEXT(record, "msg.createParam");
        ASSERT_TEXT(record->artFileId, "createParam.artworkStaticFilename");
        *hdr->param = (uintptr_t) new CArt{*record};
        FrameFadeOpacity(hdr->frameId, 0.0f, record->peakOpacity, record->fadeInSeconds, FRAME_FADE_FROM_SOURCE);
        // The timer runs for as long as the fade-in, so the fade-out starts when the peak is due.
        if (record->fadeOutSeconds != STAYS) FrameSetTimer(hdr->frameId, TIMER_FADE_OUT, record->fadeInSeconds);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_TIMER: {
        const FrameTimerMsg* timer = (const FrameTimerMsg*)p1;
        if (timer->timerId != TIMER_FADE_OUT) break;
        // Starting from the opacity reached so far, not the peak, avoids a visible jump if the
        // fade-in has not quite ended.
        const float now = FrameGetOpacity(hdr->frameId);
        FrameFadeOpacity(hdr->frameId, now, 0.0f, Get(hdr)->m_record.fadeOutSeconds, FRAME_FADE_FROM_SOURCE);
        return;
    }
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (!(m->layers & (1u << ART_LAYER))) break;
        const GmCtlSkProgressArtCreate& r = Get(hdr)->m_record;
        // The rectangle takes its lower edge before its upper one, so the bottom border comes
        // second and the top border last.
        const MathRect borders = {r.borderLeft, r.borderBottom, r.borderRight, r.borderTop};
        FrameContentAddArtGridRect(hdr->frameId, &m->client, &borders, UiArtPath(r.artFileId).path, {r.artW, r.artH},
                                   ART_TEX_OP, 0, ART_LAYER, nullptr);
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
