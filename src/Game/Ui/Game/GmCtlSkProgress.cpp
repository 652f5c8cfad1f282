/*
 * Runs a frame that owns a bar, an optional skill icon and short-lived effects laid over the icon.
 * Messages from the owner set the skill and duration and end the use as completed or interrupted;
 * they are turned into messages to the child frames. The bar advances by itself at the rate it is
 * given, and its done notification is passed to the parent as filled. Children are found by child
 * code, so the stored state is only the frame, the skill and the screen half. That half is noted
 * on placement and read by the layout.
 */
#include "Game/Ui/Game/GmCtlSkProgress.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmTipSkill.h"

namespace {

constexpr uint32_t IMAGE_STYLE = 0;
constexpr uint32_t BAR_STYLE = 0;
constexpr uint32_t EFFECT_STYLE = 0;
// Width over height from which the bar goes beside the icon instead of above or below it.
constexpr float BAR_BESIDE_ASPECT = 1.2f;
constexpr float MS_PER_SECOND = 1000.0f;
// Four million seconds are 4,000,000,000 ms, just under the 4,294,967,295 that 32 bits hold.
constexpr float MAX_SECONDS = 4000000.0f;  // the bar counts milliseconds in 32 bits
constexpr int32_t DEPTH_IMAGE = 1, DEPTH_BAR = 0, DEPTH_GLOW = 4, DEPTH_FIRST_FLASH = 3, DEPTH_SECOND_FLASH = 2;

// Owned by the frame through its param slot, from create to destroy. Skill id 0 stands for no
// skill set yet.
struct CProgress {
    uint32_t m_frameId = 0;
    uint32_t m_skillId = 0;
    bool m_lowerHalf = false;
};

// For messages that need the state; one that arrives before create or after destroy fails the
// assertion.
CProgress* Get(const FrameMsgHdr* hdr) {
    CProgress* p = hdr->param ? (CProgress*)*hdr->param : nullptr;
    ASSERT_TEXT(p, "obj");
    return p;
}

bool HasImage(uint32_t frame) { return !FrameTestStyles(frame, GM_CTL_SK_PROGRESS_STYLE_NO_IMAGE); }
uint32_t Bar(uint32_t frame) { return FrameGetChild(frame, GM_CTL_SK_PROGRESS_CHILD_BAR); }

void SetBarLook(uint32_t frame, uint32_t look) {
    FrameSendMsg(Bar(frame), UI_CTL_PROGRESS_MSG_97, (void*)(uintptr_t)look, nullptr);
}

void Create(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    CProgress* p = new CProgress;
    *hdr->param = (uintptr_t)p;
    p->m_frameId = hdr->frameId;
    if (HasImage(hdr->frameId)) {
        const uint32_t image =
            FrameCreate(hdr->frameId, IMAGE_STYLE, GM_CTL_SK_PROGRESS_CHILD_IMAGE, GmCtlSkImageProc, nullptr, nullptr);
        FrameSetDepthLayer(image, DEPTH_IMAGE);
    }
    const uint32_t bar =
        FrameCreate(hdr->frameId, BAR_STYLE, GM_CTL_SK_PROGRESS_CHILD_BAR, UiCtlProgressActionProc, nullptr, nullptr);
    FrameSetDepthLayer(bar, DEPTH_BAR);
    // The bar and the effects get this call but the icon does not, since the icon's mouse-down is
    // what the parent receives as a click.
    FrameSetMouseFlags(bar, 0, 0xFFFFFFFF);
    SetBarLook(hdr->frameId, GM_CTL_SK_PROGRESS_BAR_RUNNING);
}

// One of the art effects over the icon, replacing one still fading from an earlier use.
void ShowEffect(uint32_t frame, uint32_t code, int32_t depth) {
    // The effects belong to the icon, so a control with only a bar skips them.
    if (!HasImage(frame)) return;
    // The child code is the only handle to an effect, so the old frame has to go before a new one
    // takes the same code.
    FrameDestroy(FrameGetChild(frame, code));
    GmCtlSkProgressArtCreate record = *GmCtlSkProgressArtFor(code);
    const uint32_t effect = FrameCreate(frame, EFFECT_STYLE, code, GmCtlSkProgressArtProc, &record, nullptr);
    FrameSetDepthLayer(effect, depth);
    FrameSetMouseFlags(effect, 0, 0xFFFFFFFF);
    // The new effect has no rectangle until Layout gives it the icon's.
    FrameInvalidateLayout(frame);
}

// Without instant the bar keeps its rate and position and only changes its look. With it the bar
// is stopped and set to 1 of 1, which is full whatever the earlier duration was.
void Complete(uint32_t frame, bool instant) {
    ShowEffect(frame, GM_CTL_SK_PROGRESS_CHILD_GLOW, DEPTH_GLOW);
    SetBarLook(frame, GM_CTL_SK_PROGRESS_BAR_COMPLETED);
    if (!instant) return;
    const uint32_t bar = Bar(frame);
    const float stop = 0.0f;
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_RATE, (void*)&stop, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)1, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)1, nullptr);
}

void Interrupt(uint32_t frame) {
    const uint32_t bar = Bar(frame);
    const float stop = 0.0f;
    // Only the rate is zeroed, so the bar stays at the point the use had reached. The rate is a
    // float passed by address, unlike the integer maximum and position, which travel in the
    // pointer itself.
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_RATE, (void*)&stop, nullptr);
    ShowEffect(frame, GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_FIRST, DEPTH_FIRST_FLASH);
    ShowEffect(frame, GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_SECOND, DEPTH_SECOND_FLASH);
    SetBarLook(frame, GM_CTL_SK_PROGRESS_BAR_INTERRUPTED);
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_95, nullptr, nullptr);
}

void SetSkill(CProgress* p, uint32_t skillId) {
    // Repeating the current skill does nothing, so the icon, tip and bar text are not set again.
    if (skillId == p->m_skillId) return;
    p->m_skillId = skillId;
    if (const uint32_t image = FrameGetChild(p->m_frameId, GM_CTL_SK_PROGRESS_CHILD_IMAGE)) {
        FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)skillId, nullptr);
        IGmEffect::SetSkillTip(image, skillId, GM_TIP_SKILL_POWER_RANGE, 0);
    } else {
        // A missing icon is accepted only when the style asked for none.
        ASSERT_TEXT(!HasImage(p->m_frameId), "iconFrameId");
    }
    IGmEffect::SkillRow row = {};
    // A skill whose row cannot be read sends a null name to the bar.
    const char16_t* name = IGmEffect::ReadSkill(skillId, &row) ? TextCode(row.nameText) : nullptr;
    FrameSendMsg(Bar(p->m_frameId), CTL_PROGRESS_MSG_SET_TEXT, (void*)name, nullptr);
}

void SetDuration(uint32_t frame, float seconds) {
    ASSERT_TEXT(GmCtlSkProgressDurationValid(seconds), "seconds");
    const uint32_t bar = Bar(frame);
    const float rate = MS_PER_SECOND;
    // The maximum is in milliseconds and the rate is 1000 units a second, so the bar fills in the
    // given time. Part of a millisecond rounds up: 1.2345 seconds give 1235.
    const uint32_t max = (uint32_t)std::ceil(seconds * MS_PER_SECOND);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)max, nullptr);
    // The position goes back to 0 before the rate is set, so a reused bar does not start from
    // where the last use ended.
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, nullptr, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_RATE, (void*)&rate, nullptr);
    SetBarLook(frame, GM_CTL_SK_PROGRESS_BAR_RUNNING);
}

// Whether the control's middle lies in the lower half of the screen (y grows upwards).
bool InLowerHalf(uint32_t frame, const FramePlacedMsg* m) {
    const MathVec2 middle = {m->x + m->outerW / 2.0f, m->y + m->outerH / 2.0f};
    MathVec2 onRoot = {}, fraction = {};
    FrameMapPoint(&onRoot, frame, &middle, 0);
    FrameGetScreenFraction(&fraction, &onRoot);
    // A middle at exactly one half counts as the upper half.
    return fraction.y < 0.5f;
}

void Layout(const CProgress* p, float w, float h) {
    // Written as negated comparisons so that NaN is rejected too; it also keeps the division by h
    // below valid.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    const uint32_t frame = p->m_frameId;
    const bool image = HasImage(frame);
    const float s = image ? std::min(w, h) : 0.0f;
    // With y growing upwards, h - s puts the square icon against the top edge.
    const MathVec2 imageAt = {0.0f, h - s}, imageSize = {s, s};
    // Relies on the icon and the three effects having consecutive codes, with the bar's code after
    // them. Effects not showing are skipped.
    for (uint32_t code = GM_CTL_SK_PROGRESS_CHILD_IMAGE; code <= GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_SECOND; ++code)
        if (const uint32_t child = FrameGetChild(frame, code)) FrameSetRect(child, &imageAt, &imageSize);

    const uint32_t bar = Bar(frame);
    MathVec2 desired = {};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&desired, bar, &unbounded);
    const float hb = desired.y;
    MathVec2 barAt, barSize;
    // With w 200, h 40 and a bar height of 10, the icon takes 40 and the bar is 160 wide at x 40,
    // y 15.
    if (w / h >= BAR_BESIDE_ASPECT) {
        barSize = {w - s, std::min(hb, h)};
        barAt = {s, (h - barSize.y) / 2.0f};
    } else {
        barSize = {s, hb};
        // In a 40 by 40 control with a bar height of 10, the bar sits at y -10, under the icon, in
        // the upper half and at y 40, over it, in the lower. Both are outside the client area.
        barAt = {0.0f, p->m_lowerHalf ? h : h - s - hb};
    }
    FrameSetRect(bar, &barAt, &barSize);

    if (!image) return;
    const uint32_t icon = FrameGetChild(frame, GM_CTL_SK_PROGRESS_CHILD_IMAGE);
    // The offset is relative to the icon and moves the tip to the bar's outer edge, so it clears
    // the bar: -10 in the upper half of the 40 by 40 case, 40 + 10 = 50 in the lower.
    const MathVec2 offset = {barAt.x, barAt.y - imageAt.y + (p->m_lowerHalf ? hb : 0.0f)};
    FrameSetTipPlacement(icon, 3, p->m_lowerHalf ? 3 : 10, &offset);
}

void OnNotify(const CProgress* p, const FrameNotifyMsg* n) {
    // The mouse-down test does not look at the child code and comes first; its two payloads are
    // passed on unchanged.
    if (n->notifyId == FRAME_NOTIFY_MOUSE_DOWN)
        FrameNotifyParent(p->m_frameId, GM_CTL_SK_PROGRESS_NOTIFY_CLICK, n->p1, n->p2);
    else if (n->childCode == GM_CTL_SK_PROGRESS_CHILD_BAR && n->notifyId == CTL_PROGRESS_NOTIFY_DONE)
        FrameNotifyParent(p->m_frameId, GM_CTL_SK_PROGRESS_NOTIFY_FILLED, nullptr, nullptr);
}

}  // namespace

// NaN fails both comparisons and infinity fails the second, so no separate tests are needed.
// SetDuration asserts this, so callers check a duration before sending it.
bool GmCtlSkProgressDurationValid(float seconds) { return seconds >= 0.0f && seconds <= MAX_SECONDS; }

void GmCtlSkProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: Create(hdr); return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_NOTIFY: OnNotify(Get(hdr), (const FrameNotifyMsg*)p1); return;
    case FRAME_MSG_PLACED: {
        CProgress* p = Get(hdr);
        const bool lower = InLowerHalf(hdr->frameId, (const FramePlacedMsg*)p1);
        // Only a change of half needs a new layout; other moves keep the children where they are
        // within the control.
        if (lower != p->m_lowerHalf) {
            p->m_lowerHalf = lower;
            FrameInvalidateLayout(hdr->frameId);
        }
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        Layout(Get(hdr), m->clientW, m->clientH);
        break;
    }
    case GM_CTL_SK_PROGRESS_MSG_COMPLETE: Complete(hdr->frameId, false); return;
    case GM_CTL_SK_PROGRESS_MSG_COMPLETE_INSTANT: Complete(hdr->frameId, true); return;
    case GM_CTL_SK_PROGRESS_MSG_INTERRUPT: Interrupt(hdr->frameId); return;
    case GM_CTL_SK_PROGRESS_MSG_GET_SKILL:
        ASSERT_TEXT(p2, "p2");
        *(uint32_t*)p2 = Get(hdr)->m_skillId;
        return;
    case GM_CTL_SK_PROGRESS_MSG_SET_SKILL: SetSkill(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_CTL_SK_PROGRESS_MSG_SET_DURATION:
        // The duration comes by address because it is a float, so a null pointer is an error here
        // and not a zero duration.
        ASSERT_TEXT(p1, "p1");
        SetDuration(hdr->frameId, *(const float*)p1);
        return;
    default: break;
    }
    // Placement, sizing and unknown messages get default handling as well; the cases that return
    // above do not.
    FrameDefProc(hdr, p1, p2);
}
