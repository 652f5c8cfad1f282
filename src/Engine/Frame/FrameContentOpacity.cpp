// Opacity: each frame's own, multiplied down the tree to its models; fades over time; and
// frames freed once their fade ends.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameTree.h"

namespace {

using namespace IFrame;

// Popups and overlays start opacity afresh: the product up the tree stops at them, and the pass
// down to children skips them.
constexpr uint32_t FRAME_STYLE_ROOT_OF_OWN = FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY;

// How far into the fade the current opacity lies, so that a fade continues from it.
float ElapsedFor(const CContent::Fade& fade, float opacity) {
    // Inverts the interpolation in FrameFadesStep. A 2 second fade from 0.2 to 1.0 met at opacity
    // 0.6 gives 2 x 0.4 / 0.8 = 1 second. An opacity on the far side of the source gives a
    // negative time, so the fade starts there and runs longer than its duration.
    if (fade.seconds > 0.0f && fade.target != fade.source)
        return fade.seconds * (opacity - fade.source) / (fade.target - fade.source);
    // With no duration or no distance the division has no meaning; the fade counts as run out and
    // the next step ends it at the target.
    return fade.seconds;
}

void ApplyOwnOpacity(Frame* frame) { FrameApplyOpacity(frame, FrameGetEffectiveOpacity(frame)); }

}  // namespace

namespace IFrame {

float FrameGetEffectiveOpacity(Frame* frame) {
    float e = 1.0f;
    for (Frame* f = frame; f; f = FrameGetParentRecord(f)) {
        e *= f->content.m_opacity;
        // Tested after the multiplication, so a popup's own opacity still counts and only its
        // ancestors' do not.
        if (f->style & FRAME_STYLE_ROOT_OF_OWN) break;
    }
    return e < 0.0f ? 0.0f : e > 1.0f ? 1.0f : e;
}

// Takes the effective opacity, already multiplied by the ancestors', not the frame's own.
void FrameApplyOpacity(Frame* frame, float opacity) {
    // Kept because the handlers run below may destroy the frame, after which the record must not
    // be read.
    uint32_t id = frame->msg.m_id;
    // Opacity 0.5 gives 127.5, rounded to 128; 0.001 gives 0 and so counts as transparent.
    uint32_t alpha = (uint8_t)std::lround(opacity * 255.0f);
    bool transparent = alpha == 0;
    if (frame->state.Test(FRAME_STATE_TRANSPARENT) != transparent)
        FrameSetState(frame, 0, 0, FRAME_STATE_TRANSPARENT);
    if (!frame->state.Test(FRAME_STATE_OWN_OPACITY)) {
        Array<Array<HGrModel>>& layers = frame->content.m_layers;
        for (uint32_t n = 0; n < layers.Count(); ++n)
            for (uint32_t i = 0; i < layers[n].Count(); ++i) GrModelSetAlpha(layers[n][i], alpha);
    } else {
        FrameSendRecord(frame, FRAME_MSG_OPACITY, &opacity, nullptr);
        if (FrameFromIdOrNull(id) != frame) return;
    }
    for (Frame* child = FrameGetRelatedRecord(frame, FRAME_RELATION_CHILD_FIRST, nullptr, nullptr); child;) {
        // A child's opacity message may destroy it: find the next one first.
        Frame* next = FrameGetRelatedRecord(frame, FRAME_RELATION_CHILD_NEXT, child, nullptr);
        if (!(child->style & FRAME_STYLE_ROOT_OF_OWN)) FrameApplyOpacity(child, child->content.m_opacity * opacity);
        if (FrameFromIdOrNull(id) != frame) return;
        child = next;
    }
}

void FrameDeferredFree() {
    Array<uint32_t>& deferred = FrameContentGetState().deferredFree;
    while (uint32_t n = deferred.Count()) {
        uint32_t id = deferred[n - 1];
        // Removed before the destroy, so the count read next is right even if destroying adds ids.
        deferred.SetCount(n - 1);
        FrameDestroy(id);
    }
}

void FrameFadesStep(float seconds) {
    FrameContentState& s = FrameContentGetState();
    List<CContent>& fades = s.fadeList;
    // Opacity messages may start, stop or destroy fades: walk a copy of the list by id.
    Array<uint32_t> ids;
    for (CContent* part = fades.Head(); part; part = fades.Next(part))
        ids.Add(FRAME_OF_PART(part, content)->msg.m_id);
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        Frame* frame = FrameFromIdOrNull(ids[i]);
        // A message sent for an earlier frame in this walk may have destroyed this one or ended
        // its fade.
        if (!frame || !frame->content.m_fadeLink.IsLinked()) continue;
        CContent::Fade& fade = frame->content.m_fade;
        fade.elapsed += seconds;
        float t = fade.seconds <= 0.0f ? 1.0f : std::fmin(fade.elapsed / fade.seconds, 1.0f);
        frame->content.m_opacity = fade.seconds <= 0.0f ? fade.target : fade.source + (fade.target - fade.source) * t;
        ApplyOwnOpacity(frame);
        // The frame is checked before fade is read, as fade lies inside its record. A fade
        // restarted by a message shows its new times here and carries on.
        if (FrameFromIdOrNull(ids[i]) != frame || fade.elapsed < fade.seconds) continue;
        fades.Unlink(&frame->content);
        if (fade.flags & FRAME_FADE_FOCUS) FrameSetKeyFocus(ids[i]);
        if ((fade.flags & FRAME_FADE_DESTROY) && FrameIsValid(ids[i])) s.deferredFree.Add(ids[i]);
    }
}

}  // namespace IFrame

using namespace IFrame;

void FrameSetOpacity(uint32_t frameId, float opacity) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(opacity >= 0.0f, "opacity >= 0.0f");
    ASSERT_TEXT(opacity <= 1.0f, "opacity <= 1.0f");
    CContent& part = frame->content;
    if (part.m_opacity == opacity) return;
    part.m_opacity = opacity;
    // A running fade is not cancelled but moved: at 0.75, a 2 second fade from 0 to 1 has 0.5
    // seconds left.
    if (part.m_fadeLink.IsLinked()) part.m_fade.elapsed = ElapsedFor(part.m_fade, opacity);
    ApplyOwnOpacity(frame);
}

float FrameGetOpacity(uint32_t frameId) { return FrameFromId(frameId)->content.m_opacity; }

void FrameFadeOpacity(uint32_t frameId, float sourceOpacity, float targetOpacity, float seconds, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(seconds >= 0.0f, "seconds >= 0.0f");
    ASSERT_TEXT(sourceOpacity >= 0.0f, "sourceOpacity >= 0.0f");
    ASSERT_TEXT(sourceOpacity <= 1.0f, "sourceOpacity <= 1.0f");
    ASSERT_TEXT(targetOpacity >= 0.0f, "targetOpacity >= 0.0f");
    ASSERT_TEXT(targetOpacity <= 1.0f, "targetOpacity <= 1.0f");
    CContent& part = frame->content;
    if (flags & FRAME_FADE_FROM_SOURCE) {
        part.m_opacity = sourceOpacity;
        ApplyOwnOpacity(frame);
        if (!FrameIsValid(frameId)) return;
    }
    part.m_fade = {seconds, 0.0f, flags, sourceOpacity, targetOpacity};
    // Without FRAME_FADE_FROM_SOURCE the fade picks up at the current opacity: from 0 to 1 over 4
    // seconds, met at 0.5, it ends after 2.
    part.m_fade.elapsed = ElapsedFor(part.m_fade, part.m_opacity);
    FrameContentGetState().fadeList.Link(&part, LIST_LINK_BEFORE, nullptr);
}
