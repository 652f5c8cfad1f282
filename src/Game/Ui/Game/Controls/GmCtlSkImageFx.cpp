// The skill image's effect layers: the timed ones (adrenaline fill, pending swirl, recharge
// sweep, icon-download wait) and those that keep what the image told them (countdown bar,
// hotkey label, requirement marks, the static marks). Each fills the image and never takes
// the mouse; the image creates and destroys them.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Clock/GmClock.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageDraw.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

namespace IGmCtlSkImage {

namespace {

constexpr float CELL_SECONDS = 0.0625f;  // 16 cells a second
// Must match the 16 images of the adrenaline and pending art: the adrenaline cell goes to its
// image list unwrapped, while the pending cell is reduced by the list's count when drawn.
constexpr uint32_t CELLS = 16;
constexpr float BLINK_SECONDS = 4.0f;
constexpr uint32_t DOWNLOAD_TIMER = 0;
constexpr float DOWNLOAD_POLL_SECONDS = 1.0f;
constexpr float DOWNLOAD_FADE_SECONDS = 1.5f;
constexpr uint32_t KEY_FIRST = 128, KEY_TERM = 298;  // the key actions
constexpr float HOTKEY_SIDE = 24.0f;  // the label never grows past its glyph

// Reads the layer's state from the frame's parameter slot, null before Create has filled it. The
// procs fetch it ahead of their switch, so during the create message their local pointer is still
// null.
template <typename T>
T* Object(const FrameMsgHdr* hdr) {
    return hdr->param ? (T*)*hdr->param : nullptr;
}

template <typename T>
T* Create(const FrameMsgHdr* hdr, T value) {
    // The slot becomes the owner of this allocation, so each create needs the matching Destroy
    // with the same type. Unlike Object, this needs hdr->param to be non-null.
    T* object = new T(value);
    *hdr->param = (uintptr_t)object;
    return object;
}

template <typename T>
void Destroy(const FrameMsgHdr* hdr) {
    delete Object<T>(hdr);
    // Clearing the slot makes a later message find null, which the handlers check for, instead of
    // a deleted object.
    if (hdr->param) *hdr->param = 0;
}

// A tick without data counts as no time passed.
float TickSeconds(const void* p1) { return p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f; }

// Advances an animation cell; true when it moved.
bool StepCell(uint32_t* cell, float* timer, float dt) {
    *timer += dt;
    // At most one cell per tick, and the time beyond the threshold is dropped. With ticks of 0.02
    // s the timer reads 0.02, 0.04, 0.06, 0.08, so the cell moves on the fourth tick; a long frame
    // does not skip cells.
    if (*timer < CELL_SECONDS) return false;
    *cell = (*cell + 1) % CELLS;
    *timer = 0.0f;
    return true;
}

struct Adrenaline {
    float fraction = 0.0f;
    uint32_t cell = 0;
    float cellTimer = 0.0f;
    float gainTimer = 0.0f;
    // The value of gainTimer at or below which the next blink toggle happens; it moves down with
    // each toggle.
    float blinkThreshold = 0.0f;
    // Nonzero drops the risen part of the fill, leaving just the stretched first row that the
    // drawing uses for the unfilled part.
    uint32_t hidden = 0;
};

// After the last gain the fill stays steady, blinks ever faster through its last seconds
// and vanishes when the timer runs out.
void AdrenalineTick(uint32_t frame, Adrenaline* a, float dt) {
    if (StepCell(&a->cell, &a->cellTimer, dt)) FrameInvalidate(frame);
    // No countdown is running, so the visibility stays as it was left: steady if no time was set,
    // hidden after a countdown ran out.
    if (a->gainTimer <= 0.0f) return;
    a->gainTimer -= dt;
    if (a->gainTimer <= 0.0f) {
        a->hidden = 1;
        FrameInvalidate(frame);
        return;
    }
    if (a->gainTimer <= a->blinkThreshold) {
        a->hidden ^= 1;
        // The gap to the next toggle is an eighth of the time left, held between 1/16 and 1/3 s.
        // At 4 s left, 0.5 is cut to 0.333, at 2 s it is 0.25, and from 0.5 s down it stays
        // 0.0625. A threshold of 0 means no more toggles before the expiry above hides the fill.
        float step = std::clamp(a->gainTimer * 0.125f, 0.0625f, 0.33333334f);
        a->blinkThreshold = std::max(0.0f, a->gainTimer - step);
        FrameInvalidate(frame);
    }
}

struct Pending {
    uint32_t cell;
    float cellTimer;
};

// Owns the clock and, where there is one, the model handle taken from it; both are released on
// destroy.
struct Recharge {
    GmClock* clock;
    HGrModel model;      // the clock's own, null while it has none
    uint32_t drawnStep;  // the sweep step the content shows
};

struct Bar {
    uint32_t color = 0xFFFFFFFF;
    GmCtlSkImagePair pair{0.0f, 0.0f};
    float elapsed = 0.0f;  // since the pair came
    BarFlash flash{0.0f, 0.0f};
};

// What is left of the countdown: an endless one stays full, one without a total is empty.
float PairFraction(const GmCtlSkImagePair& pair, float elapsed) {
    // Tested before the total, because an endless countdown may come with an infinite total, which
    // the next line would turn into an empty bar.
    if (std::isinf(pair.first)) return 1.0f;
    // Written as a negated comparison so that a not-a-number total is caught along with zero and
    // negative ones.
    if (!(pair.second > 0.0f) || !std::isfinite(pair.second)) return 0.0f;
    // The pair is the time left when it came and the total: {6, 10} after 2 s gives (6 - 2) / 10 =
    // 0.4.
    return std::clamp((pair.first - elapsed) / pair.second, 0.0f, 1.0f);
}
float BarFraction(const Bar& bar) { return PairFraction(bar.pair, bar.elapsed); }
bool BarRunning(const Bar& bar) { return BarFraction(bar) > 0.0f && !std::isinf(bar.pair.first); }

constexpr float FLASH_OMEGA = 2.0f / 0.5f;
// The largest change to a colour channel at this level is 255 / 512, just under one half, so
// rounding gives back the original channel.
constexpr float FLASH_END = 1.0f / 512.0f;  // below this the blend no longer shows

struct Require {
    // Until the first marks arrive no link or weapon is shown, but the failed flag is set, so the
    // failed image is drawn and a query answers 1.
    RequireMsg marks{LINK_NONE, LINK_NONE, WEAPON_NONE, 1};
};


const FrameContentBuildMsg* BuildMsg(const void* p1) { return (const FrameContentBuildMsg*)p1; }

}  // namespace

// Asks for a flash when a pair that does not count down raises the fill. Going from 0.4 to an
// endless pair flashes; from an already full bar it does not, nor does a pair without a usable
// total, whose fraction is 0.
bool GmCtlSkImageBarFlashes(float shown, const GmCtlSkImagePair& pair) {
    const bool still = std::isinf(pair.first) || !(pair.second > 0.0f) || !std::isfinite(pair.second);
    return still && shown < PairFraction(pair, 0.0f);
}

// Critically damped spring easing the level to 0. The factor k approximates exp(-x) by a cubic
// series, which keeps long frames from blowing up. From level 1, speed 0 and dt 0.1: x = 0.4, k =
// 0.671, temp = 0.4, so the level becomes 1.4 * 0.671 = 0.939 and the speed -1.6 * 0.671 = -1.073.
// Level and speed must be carried together from step to step.
void GmCtlSkImageBarFlashStep(BarFlash* flash, float dt) {
    const float x = FLASH_OMEGA * dt;
    const float k = 1.0f / (1.0f + x + x * x * 0.5f + x * x * x / 6.0f);
    const float temp = (flash->speed + FLASH_OMEGA * flash->level) * dt;
    flash->level = (flash->level + temp) * k;
    flash->speed = (flash->speed - FLASH_OMEGA * temp) * k;
    // Resetting to exactly 0 is what lets the bar's tick handler see the flash as over and give up
    // its ticks. The negated test also ends a not-a-number level.
    if (!(flash->level >= FLASH_END)) *flash = {0.0f, 0.0f};
}

uint32_t GmCtlSkImageBarFlashColor(uint32_t color, float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    uint32_t out = color & 0xFF000000u;
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const float channel = (float)((color >> shift) & 0xFF);
        out |= (uint32_t)std::lround(channel + (255.0f - channel) * level) << shift;
    }
    return out;
}

// Keeps no state: the frame's child code alone picks the image, so one proc serves several marks.
void GmCtlSkImageMarkProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD)
        GmCtlSkImageDrawMark(hdr->frameId, FrameGetChildCode(hdr->frameId), BuildMsg(p1));
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageAdrenalineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Adrenaline* a = Object<Adrenaline>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Create(hdr, Adrenaline{});
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
        break;
    case FRAME_MSG_DESTROY: Destroy<Adrenaline>(hdr); break;
    case FRAME_MSG_TICK:
        if (a) AdrenalineTick(hdr->frameId, a, TickSeconds(p1));
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (a) GmCtlSkImageDrawAdrenaline(hdr->frameId, BuildMsg(p1), a->cell, a->fraction, a->hidden != 0);
        break;
    case FX_MSG_SET:
        if (a && p1) {
            float fraction = std::clamp(*(const float*)p1, 0.0f, 1.0f);
            if (fraction != a->fraction) FrameInvalidate(hdr->frameId);
            a->fraction = fraction;
        }
        return;
    case FX_MSG_SET2:
        if (a && p1) {
            a->gainTimer = std::max(0.0f, *(const float*)p1);
            // A gain time of 10 s stays steady for 6 s before the first toggle; one of 3 s starts
            // blinking on the next tick.
            a->blinkThreshold = std::min(a->gainTimer, BLINK_SECONDS);
            // Brings back a fill hidden by a blink or an expired countdown. No rebuild is asked
            // for here; the running cell animation brings one with its next step.
            a->hidden = 0;
        }
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Bar* bar = Object<Bar>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr, Bar{}); break;
    case FRAME_MSG_DESTROY: Destroy<Bar>(hdr); break;
    case FX_MSG_SET:
        if (bar && p1) bar->color = *(const uint32_t*)p1;
        FrameInvalidate(hdr->frameId);
        return;
    case FX_MSG_SET2:
        if (bar && p1) {
            // Must be read before the pair and the elapsed time are replaced, since the flash
            // compares the old fill with the new one.
            const float shown = BarFraction(*bar);
            bar->pair = *(const GmCtlSkImagePair*)p1;
            bar->elapsed = 0.0f;
            if (GmCtlSkImageBarFlashes(shown, bar->pair)) bar->flash = {1.0f, 0.0f};
            // Only a running countdown or a flash needs the frames; a full or empty bar stands
            // still.
            if (BarRunning(*bar) || bar->flash.level > 0.0f) FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
        }
        FrameInvalidate(hdr->frameId);
        return;
    case FRAME_MSG_TICK:
        if (bar) {
            const float dt = TickSeconds(p1);
            bar->elapsed += dt;
            if (bar->flash.level > 0.0f) GmCtlSkImageBarFlashStep(&bar->flash, dt);
            // Ticks end only here, once both the countdown and the flash are done. The invalidate
            // that follows still draws the final state.
            if (!BarRunning(*bar) && bar->flash.level <= 0.0f) FrameUnsubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
            FrameInvalidate(hdr->frameId);
        }
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (bar)
            GmCtlSkImageDrawBar(hdr->frameId, BuildMsg(p1), GmCtlSkImageBarFlashColor(bar->color, bar->flash.level),
                                BarFraction(*bar));
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageHotkeyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    uint32_t* action = Object<uint32_t>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Create(hdr, uint32_t{0});
        // The glyph follows the device that drives the interface and the modifier held.
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_STATE);
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_MODIFIER);
        break;
    case FRAME_MSG_DESTROY: Destroy<uint32_t>(hdr); break;
    case FRAME_MSG_GAMEPAD_STATE:
    case FRAME_MSG_GAMEPAD_MODIFIER:
        // Action 0 means no key and draws nothing, so a device change needs no rebuild then.
        if (action && *action) FrameInvalidate(hdr->frameId);
        break;
    case FX_MSG_SET:
        if (action && p1 && *action != *(const uint32_t*)p1) {
            const uint32_t id = *(const uint32_t*)p1;
            ASSERT_TEXT((id >= KEY_FIRST && id < KEY_TERM) || id == 0,
                        "(actionId >= CONST_KEY_FIRST && actionId < CONST_KEY_TERM) || actionId == 0");
            *action = id;
            FrameInvalidate(hdr->frameId);
        }
        return;
    case FRAME_MSG_MEASURE:
        // Takes the available space up to 24 a side and returns, so the default handling does not
        // run for this message.
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result)
            *m->result = MathVec2{std::min(m->availW, HOTKEY_SIDE), std::min(m->availH, HOTKEY_SIDE)};
        return;
    case FRAME_MSG_CONTENT_BUILD: {
        KeyGlyph glyph;
        if (action && *action && ReadKeyGlyph(*action, &glyph))
            GmCtlSkImageDrawHotkey(hdr->frameId, BuildMsg(p1), glyph.list, glyph.index, glyph.opacity);
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        uint32_t fileId = p1 ? *(const uint32_t*)p1 : 0;
        ASSERT(fileId);
        Create(hdr, fileId);
        FrameSetTimer(hdr->frameId, DOWNLOAD_TIMER, DOWNLOAD_POLL_SECONDS);
        break;
    }
    case FRAME_MSG_DESTROY: Destroy<uint32_t>(hdr); break;
    case FRAME_MSG_TIMER:
        if (const uint32_t* fileId = Object<uint32_t>(hdr)) {
            // The timer is set again only while the file is missing. Once it is there the layer
            // fades out, so the fade can start up to about a second after the file arrived.
            if (ReadFileExists(*fileId)) FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, DOWNLOAD_FADE_SECONDS, 1);
            else FrameSetTimer(hdr->frameId, DOWNLOAD_TIMER, DOWNLOAD_POLL_SECONDS);
        }
        return;
    // Passes the download code itself, so the image does not depend on the child code the frame
    // was given.
    case FRAME_MSG_CONTENT_BUILD: GmCtlSkImageDrawMark(hdr->frameId, GM_CTL_SK_IMAGE_CHILD_DOWNLOAD, BuildMsg(p1)); break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImagePendingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Pending* pending = Object<Pending>(hdr);
    switch (hdr->msgId) {
    // Frame 5 starts at cell 5 with 35 % 16 = 3, a timer of 3/256 s. The largest start, 15/256, is
    // still below the 1/16 s of a cell.
    case FRAME_MSG_CREATE:
        // Spread by frame so that several pending skills do not turn in step.
        Create(hdr, Pending{hdr->frameId % CELLS, (float)(hdr->frameId * 7 % 16) / 256.0f});
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
        break;
    case FRAME_MSG_DESTROY: Destroy<Pending>(hdr); break;
    case FRAME_MSG_TICK:
        if (pending && StepCell(&pending->cell, &pending->cellTimer, TickSeconds(p1))) FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (pending) GmCtlSkImageDrawPending(hdr->frameId, BuildMsg(p1), pending->cell);
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageRechargeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Recharge* r = Object<Recharge>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        Recharge* created = Create(hdr, Recharge{GmClockCreate(0.0f), nullptr, SWEEP_STEPS});
        // The clock's geometry is laid out in a unit square because the drawing scales its model
        // to the client size at each rebuild.
        static constexpr float UNIT[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        created->model = GmClockSetRect(created->clock, UNIT);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (r) {
            GmClockDestroy(r->clock);
            if (r->model) HandleClose(HandleOf(r->model));
        }
        Destroy<Recharge>(hdr);
        break;
    case FX_MSG_SET:
        if (r && p1) {
            GmCtlSkImagePair pair = *(const GmCtlSkImagePair*)p1;
            // Times come from the server: a negative, unordered or not-a-number pair starts the
            // sweep at 0 rather than reaching the clock's own check. An infinite total stays:
            // {infinity, infinity} is the endless recharge, a sweep that never ends.
            float total = pair.second >= 0.0f ? pair.second : 0.0f;
            // The pair is time left and total: {3, 10} gives 7 s elapsed. Equal values are taken
            // apart first because infinity minus infinity is not a number. With 0.0f as the first
            // argument, std::max also returns 0 for a not-a-number difference.
            float elapsed = pair.first == pair.second ? 0.0f : std::max(0.0f, total - pair.first);
            GmClockSet(r->clock, std::min(elapsed, total), total);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
            FrameInvalidate(hdr->frameId);
        }
        return;
    case FRAME_MSG_TICK:
        // The clock reports its end by returning false. Ticks are dropped before the parent is
        // told, and the return leaves r untouched after the notification, in which the parent may
        // act on this layer.
        if (r && !GmClockAdvance(r->clock, TickSeconds(p1))) {
            FrameUnsubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
            FrameNotifyParent(hdr->frameId, FRAME_NOTIFY_EX, nullptr, nullptr);
            return;
        }
        // Without a clock model of its own the sweep is redrawn, but only when its step moved.
        if (r && !r->model && GmCtlSkImageSweepStep(GmClockGetElapsed(r->clock), GmClockGetTotal(r->clock)) != r->drawnStep)
            FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (r) {
            float elapsed = GmClockGetElapsed(r->clock), total = GmClockGetTotal(r->clock);
            // Recorded at the rebuild, not at the tick, so it matches what is on screen. For a 10
            // s recharge a step lasts 10 / 128, about 0.078 s, and the ticks between cause no
            // redraw.
            r->drawnStep = GmCtlSkImageSweepStep(elapsed, total);
            GmCtlSkImageDrawRecharge(hdr->frameId, BuildMsg(p1), r->model, elapsed, total);
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCtlSkImageRequireProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Require* req = Object<Require>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr, Require{}); break;
    case FRAME_MSG_DESTROY: Destroy<Require>(hdr); break;
    case FX_MSG_SET:
        // In this layer the message is a query, not a setter: it writes the failed flag to p2,
        // which is therefore required.
        ASSERT(p2);
        *(uint32_t*)p2 = req ? req->marks.failed : 0;
        return;
    case FX_MSG_SET2: {
        if (!req || !p1) return;
        const RequireMsg& m = *(const RequireMsg*)p1;
        ASSERT(m.weapon <= WEAPON_NONE);
        bool same = m.provided == req->marks.provided && m.required == req->marks.required &&
                    m.weapon == req->marks.weapon && m.failed == req->marks.failed;
        // Equal marks cause no rebuild, so the image can send them repeatedly at little cost.
        if (!same) {
            req->marks = m;
            FrameInvalidate(hdr->frameId);
        }
        // Tells the sender whether the marks changed. When the layer has no state or no marks were
        // passed, the early return above leaves p2 unwritten.
        if (p2) *(uint32_t*)p2 = same ? 0 : 1;
        return;
    }
    case FRAME_MSG_CONTENT_BUILD:
        if (req) GmCtlSkImageDrawRequire(hdr->frameId, BuildMsg(p1), req->marks);
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace IGmCtlSkImage
