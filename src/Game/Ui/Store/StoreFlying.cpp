// The flying picture: one spring carries it from the details page to the cart.
#include <cmath>
#include <numbers>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Moves a picture frame along a computed path, then fades it out and destroys it. Creation copies
// the record into a Flight kept in the frame's param slot and subscribes to the prepare message.
// Each prepare advances the spring, and its value is the path parameter t that StoreFlyingAt turns
// into a rectangle. Drawing needs only the art id from the record.
constexpr float FLIGHT_SMOOTH_SECONDS = 0.25f, FLIGHT_END = 0.98f, FADE_SECONDS = 0.25f;
constexpr uint32_t ART_SIDE = 256, ART_TEX_OP = 7;

struct Flight {
    StoreFlyingRecord record;
    MathSmoothState spring;
};

Flight* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Flight*)*hdr->param : nullptr; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

void Place(uint32_t frameId, const Flight& f) {
    const StoreFlyingPlace at = StoreFlyingAt(f.record, f.spring.value);
    const MathVec2 pos = {at.x, at.y}, size = {at.w, at.h};
    FrameSetRect(frameId, &pos, &size);
}

void Step(uint32_t frameId, Flight& f, float dt) {
    MathSmoothDamp(&f.spring, dt);
    Place(frameId, f);
    // A damped spring closes in on its target ever more slowly, so 0.98 counts as arrival.
    // Unsubscribing ends the steps, so the fade starts only once.
    if (f.spring.value <= FLIGHT_END) return;
    FrameUnsubscribeMsg(frameId, FRAME_MSG_PREPARE);
    FrameFadeOpacity(frameId, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
}

}  // namespace

StoreFlyingPlace StoreFlyingAt(const StoreFlyingRecord& r, float t) {
    constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
    // The size shrinks or grows to a square of endSize while the position runs from start to end.
    StoreFlyingPlace at = {Lerp(r.startX, r.endX, t), Lerp(r.startY, r.endY, t), Lerp(r.startW, r.endSize, t),
                           Lerp(r.startH, r.endSize, t)};
    // One loop over the flight, as wide as the picture was at its start.
    at.x += r.startW * 0.5f * std::cos(TWO_PI * t + std::numbers::pi_v<float> * 0.5f);
    // cos(a + pi/2) equals -sin(a), so both offsets are zero at t = 0, 0.5 and 1. For a start size
    // of 100 x 80 they are -50 and +40 at t = 0.25, and +50 and -40 at t = 0.75.
    at.y += r.startH * 0.5f * std::sin(TWO_PI * t);
    return at;
}

void StoreFlyingPictureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Flight* f = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const StoreFlyingRecord* record = p1 ? *(const StoreFlyingRecord* const*)p1 : nullptr;
            // Without a record no Flight is made, and the later messages find null and skip their
            // work.
            if (!record || !hdr->param) break;
            f = new Flight{*record, {FLIGHT_SMOOTH_SECONDS, 0.0f, 1.0f, 0.0f}};
            *hdr->param = (uintptr_t)f;
            FrameSetMouseFlags(hdr->frameId, 0, FRAME_MOUSE_DEFAULT | FRAME_MOUSE_WHEEL);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_PREPARE);
            // Placed at once, so the frame has its start rectangle before the first prepare
            // message.
            Place(hdr->frameId, *f);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete f;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_PREPARE:
            // p1 carries the elapsed time; without it the step is 0.
            if (f) Step(hdr->frameId, *f, p1 ? *(const float*)p1 : 0.0f);
            return;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (!f || !(m->layers & 1)) break;
            char16_t path[3];
            MakeArchiveFilePath(f->record.artFile, path);
            FrameContentAddArt(hdr->frameId, &m->outer, path, {ART_SIDE, ART_SIDE}, {0, 0}, {ART_SIDE, ART_SIDE},
                               ART_TEX_OP, 0, 0, nullptr);
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
