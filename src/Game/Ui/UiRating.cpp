/*
 * The root's rating timer leads to UiRootShowRating, which sets that timer again and, when the
 * account's territory and the preference flag both call for it, puts a new notice in place of an
 * old one. From there the notice runs itself through UiRatingProc: its creation starts a timer of
 * its own, and that timer starts the fade that ends in the frame's destruction. Nothing is kept
 * outside the frame tree, where the notice is found by its child code.
 */
#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/UiRootInternal.h"

// The rating notice some territories require: once an hour of play a picture fades in over
// the screen for a few seconds and out again. It never takes the mouse.

namespace {

constexpr uint32_t UI_RATING_ART = 106033;  // 256 x 128
constexpr Coord2u UI_RATING_ART_DIMS = {256, 128};
constexpr uint32_t UI_RATING_TEX_OP = 7;
constexpr uint32_t UI_RATING_TIMER_FADE = 0;
// Counted from the notice's creation, so the fade-in is part of it: 0.25 s rising, 3.25 s at full
// opacity, then 0.25 s falling, 3.75 s in all.
constexpr float UI_RATING_SHOWN = 3.5f;
constexpr float UI_RATING_FADE = 0.25f;
constexpr float UI_RATING_PERIOD = 3600.0f;
constexpr uint32_t UI_RATING_TERRITORY = 1;
constexpr uint32_t UI_RATING_PREF_FLAG = 18;
constexpr uint32_t UI_RATING_STYLE = FRAME_STYLE_POPUP;

}  // namespace

void UiRatingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: FrameSetTimer(hdr->frameId, UI_RATING_TIMER_FADE, UI_RATING_SHOWN); break;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId != UI_RATING_TIMER_FADE) break;
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, UI_RATING_FADE, FRAME_FADE_FROM_SOURCE | FRAME_FADE_DESTROY);
            return;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(UI_RATING_ART, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, UI_RATING_ART_DIMS, {0, 0}, UI_RATING_ART_DIMS,
                               UI_RATING_TEX_OP, 0, 0, nullptr);
            return;
        }
        case FRAME_MSG_HIT_TEST_CLIENT: return;  // the mouse passes through
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiRootShowRating(uint32_t root) {
    // Set before the checks, so that a period without a notice still leads to the next one.
    FrameSetTimer(root, UI_ROOT_TIMER_RATING, UI_RATING_PERIOD);
    if (NetGameClientGetAccountTerritory() != UI_RATING_TERRITORY || !PrGetFlag(UI_RATING_PREF_FLAG)) return;
    if (uint32_t old = FrameGetChild(root, UI_ROOT_CHILD_RATING)) FrameDestroy(old);
    uint32_t notice = FrameCreate(root, UI_RATING_STYLE, UI_ROOT_CHILD_RATING, UiRatingProc, nullptr, u"RatingKorea");
    FrameSetDepthLayer(notice, 1);
    FrameFadeOpacity(notice, 0.0f, 1.0f, UI_RATING_FADE, FRAME_FADE_FROM_SOURCE);
    FrameApplyForm(root, u"UiRoot");
}
