// The HUD strip's holder: it makes the strip once the party client has the observed parties
// and keeps it in the corner of the screen the holder stands nearest to.
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Party/PtObserved.h"

namespace {

constexpr uint32_t NOTE_OBSERVED_PARTIES = 0x1000012B;
constexpr uint32_t PT_HUD_STRIP = 0;
constexpr uint32_t PT_HUD_STRIP_STYLE = 0x300;
// The strip stands on the HUD over the world: a framed panel the world shows through.
constexpr uint32_t PT_HUD_STRIP_PANEL = UI_CTL_FRAME_ART_C | UI_CTL_FRAME_ART_TRANSLUCENT;
constexpr uintptr_t PT_HUD_LEFT = 0x1, PT_HUD_UPPER = 0x2;  // the holder's user data

void PlaceStrip(uint32_t holder, float width, float height) {
    const uint32_t strip = FrameGetChild(holder, PT_HUD_STRIP);
    if (!strip) return;
    MathVec2 desired{};
    const MathVec2 limit = {width, height};
    FrameGetDesiredSize(&desired, strip, &limit);
    const uintptr_t flags = FrameGetUserData(holder);
    // Frame offsets count from the bottom-left corner.
    const MathVec2 offset = {(flags & PT_HUD_LEFT) ? 0.0f : width - desired.x,
                             (flags & PT_HUD_UPPER) ? height - desired.y : 0.0f};
    FrameSetRect(strip, &offset, &desired);
}

}  // namespace

void PtObservedPartiesHudProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
            FrameSubscribeMsg(frame, NOTE_OBSERVED_PARTIES);
            break;
        case NOTE_OBSERVED_PARTIES:
            if (!FrameGetChild(frame, PT_HUD_STRIP)) {
                const uint32_t strip =
                    FrameCreate(frame, PT_HUD_STRIP_STYLE, PT_HUD_STRIP, PtObservedPartiesProc, nullptr, nullptr);
                FramePushClass(strip, UiCtlFrameArtProc, PT_HUD_STRIP_PANEL);
                FrameRequestLayout(frame);
            }
            return;
        case FRAME_MSG_PLACED: {
            // Left when its centre is left of the screen's middle, upper when above it.
            const FramePlacedMsg* placed = (const FramePlacedMsg*)p1;
            const bool left = placed->x + placed->outerW / 2 < placed->parentClientW / 2;
            const bool upper = placed->parentClientH / 2 < placed->y + placed->outerH / 2;
            const uintptr_t flags = (left ? PT_HUD_LEFT : 0) | (upper ? PT_HUD_UPPER : 0);
            if (flags != FrameGetUserData(frame)) {
                FrameSetUserData(frame, flags);
                FrameRequestLayout(frame);
            }
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            PlaceStrip(frame, sized->clientW, sized->clientH);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
