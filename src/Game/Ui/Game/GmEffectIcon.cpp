// The skill effect icon, and the pop-in and tooltip placement every effect icon shares.
#include "Game/Ui/Game/GmEffectIcon.h"

#include <algorithm>
#include <bit>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmEffectFloater.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmTipSkill.h"

namespace IGmEffect {

// Plays the icon's image from a quarter of its size up to an overshoot (1.6 times in a compact
// monitor, else 4) and back to 1, in 0.5 seconds altogether, fading in over the first 0.2. The
// record and model need to last only through FrameCreate, since the floater copies the keys and
// clones the model. The caller must destroy the floater when its ended notification comes.
uint32_t PopIn(uint32_t icon, uint32_t code, int32_t depth, HGrModel model, const float rect[4]) {
    static constexpr GmEffectFloaterScalarKey OPACITY[] = {{0.0f, 0, 0.0f}, {0.2f, GM_EFFECT_FLOATER_EASE_OUT, 1.0f}};
    static constexpr GmEffectFloaterPointKey POSITION[] = {{0.0f, 0, 0.5f, 0.5f}};
    static constexpr GmEffectFloaterScalarKey SCALE_COMPACT[] = {
        {0.0f, 0, 0.25f}, {0.2f, GM_EFFECT_FLOATER_EASE_OUT, 1.6f}, {0.3f, GM_EFFECT_FLOATER_EASE_IN, 1.0f}};
    static constexpr GmEffectFloaterScalarKey SCALE[] = {
        {0.0f, 0, 0.25f}, {0.2f, GM_EFFECT_FLOATER_EASE_OUT, 4.0f}, {0.3f, GM_EFFECT_FLOATER_EASE_IN, 1.0f}};
    const bool compact = FrameTestStyles(icon, GM_EFFECT_ICON_STYLE_COMPACT) != 0;
    // Base size 1 by 1 and position 0.5, 0.5 are fractions of the client area under the relative
    // style: the image ends up filling the icon, centred.
    GmEffectFloaterCreate record = {model, rect[0], rect[1], rect[2], rect[3], 1.0f, 1.0f, OPACITY, 2, POSITION, 1,
                                    compact ? SCALE_COMPACT : SCALE, 3};
    const uint32_t floater = FrameCreate(icon, GM_EFFECT_FLOATER_STYLE_RELATIVE | FRAME_STYLE_FILL, code,
                                         GmEffectFloaterProc, &record, nullptr);
    FrameSetDepthLayer(floater, depth);
    return floater;
}

// Both masks take one horizontal bit (2 or 4) and one vertical bit (1 or 8). For a tall monitor q
// has p's vertical bit and the opposite horizontal one; for a wide monitor it is the other way
// round. Example: c = 0 gives p = 5 and q = 12, while c = 4 gives p = 5 and q = 3.
void PlaceTip(uint32_t frameId, uint32_t c) {
    const uint32_t p = ((c & 1) ? 2u : 4u) | ((c & 2) ? 8u : 1u);
    const uint32_t q = ((c & 4) ? ((c & 1) ? 4u : 2u) : ((c & 1) ? 2u : 4u)) |
                       ((c & 2) ? ((c & 4) ? 8u : 1u) : ((c & 4) ? 1u : 8u));
    const MathVec2 none = {0.0f, 0.0f};
    FrameSetTipPlacement(frameId, p, q, &none);
}

}  // namespace IGmEffect

using namespace IGmEffect;

namespace {

constexpr uint32_t INSTANCE_CHUNK = 21;
constexpr uint32_t SKILL_IMAGE_STYLE = GM_CTL_SK_IMAGE_STYLE_TYPED | FRAME_STYLE_FILL;
constexpr uint32_t SELECT_FLAGS_CLICK = 6, SELECT_FLAGS_DOUBLE_CLICK = 7;
constexpr uint32_t ANNOUNCE_KIND_EFFECT = 8;
constexpr float DIM_OPACITY = 0.25f;
constexpr int32_t FLOATER_DEPTH = 1;

struct Instance {
    uint32_t effectId;
    uint32_t casterId;
    uint32_t level;
};

// One skill's effects on one agent share a single countdown. m_elapsed, m_duration and m_nextBlink
// are seconds on a clock that RestartDuration sets back to 0.
struct CSkillIcon {
    uint32_t m_frameId = 0;
    Array<Instance> m_instances{INSTANCE_CHUNK};
    uint32_t m_agentId = 0;
    uint32_t m_skillId = 0;
    uint32_t m_shownLevel = 0;
    // The longest countdown this icon has had, which serves as the full length of the sweep; it
    // does not shrink.
    float m_longest = 0.0f;
    float m_elapsed = 0.0f;
    float m_duration = 0.0f;
    float m_nextBlink = 0.0f;
};

CSkillIcon* Get(const FrameMsgHdr* hdr) {
    CSkillIcon* icon = hdr->param ? (CSkillIcon*)*hdr->param : nullptr;
    ASSERT_TEXT(icon, "obj");
    return icon;
}

uint32_t Image(const CSkillIcon* icon) { return FrameGetChild(icon->m_frameId, GM_EFFECT_SKILL_ICON_CHILD_IMAGE); }

// Call this whenever the shown level or the tips preference changes, as the tip is built from the
// level at the time of the call.
void RefreshTip(const CSkillIcon* icon) {
    if (ReadPrefFlag(GM_EFFECT_PREF_FLAG_NO_TIPS)) FrameClearTip(icon->m_frameId);
    else SetSkillTip(icon->m_frameId, icon->m_skillId, GM_TIP_SKILL_POWER_FIXED, icon->m_shownLevel);
}

// The shown level is the highest instance's, less 100 for the levels the server marks so.
void RefreshLevel(CSkillIcon* icon) {
    const uint32_t count = icon->m_instances.Count();
    uint32_t level = count ? icon->m_instances[count - 1].level : 0;
    // Instances are ranked by the raw value, so 105 stands above 16 and is shown as 5.
    if (level >= 100) level -= 100;
    if (level == icon->m_shownLevel) return;
    icon->m_shownLevel = level;
    RefreshTip(icon);
}

// Starts a new countdown only if it outlasts the current one. With 15 seconds of which 5 are gone,
// 8 is ignored, while 12 restarts the clock and sets the sweep to 12 of 15.
void RestartDuration(CSkillIcon* icon, float remaining) {
    const float left = icon->m_duration - icon->m_elapsed;
    if (!(remaining > left)) return;
    icon->m_longest = std::max(icon->m_longest, remaining);
    icon->m_elapsed = 0.0f;
    icon->m_duration = remaining;
    FrameSetOpacity(Image(icon), 1.0f);
    // Blinking covers the last fifth of the time, held between 2 and 4 seconds: it starts at 26 of
    // 30 seconds, at 9.6 of 12 and at 3 of 5. Below 2 seconds it starts at once.
    icon->m_nextBlink = std::max(remaining - std::clamp(0.2f * remaining, 2.0f, 4.0f), 0.0f);
    GmCtlSkImagePair sweep = {remaining, icon->m_longest};
    FrameSendMsg(Image(icon), GM_CTL_SK_IMAGE_MSG_SET_BAR, &sweep, nullptr);
    // OnTick drops the subscription when a countdown runs out, so each restart has to ask for it
    // again.
    FrameSubscribeMsg(icon->m_frameId, FRAME_MSG_TICK);
}

// Inserts the effect by rising level, ahead of equal ones, so that the last element is the one
// RefreshLevel shows and OnClick tries first. There is no check for an id already listed: the same
// effect must not be handed in twice.
void AddInstance(CSkillIcon* icon, const CharCliBuffTarget& buff) {
    uint32_t at = 0;
    while (at < icon->m_instances.Count() && icon->m_instances[at].level < buff.value) ++at;
    icon->m_instances.Add(Instance{});
    for (uint32_t i = icon->m_instances.Count() - 1; i > at; --i) icon->m_instances[i] = icon->m_instances[i - 1];
    icon->m_instances[at] = Instance{buff.buffId, buff.sourceAgent, buff.value};
    // An effect without a duration starts no countdown. For the others the time already spent is
    // taken off: 10 seconds begun 3000 ms ago leave 7. One that has run out by this clock is still
    // listed, until its removal is announced.
    if (buff.duration > 0.0f) {
        const float remaining = buff.duration - (float)(ReadTimeMs() - buff.startTime) / 1000.0f;
        if (remaining > 0.0f) RestartDuration(icon, remaining);
    }
    RefreshLevel(icon);
    FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_CHANGED, nullptr, nullptr);
}

void OnTick(CSkillIcon* icon, const FrameTickMsg* tick) {
    icon->m_elapsed += tick ? tick->smoothed : 0.0f;
    const uint32_t image = Image(icon);
    // Running out only dims the image; the icon stays until OnRemoved takes its last instance.
    if (icon->m_elapsed > icon->m_duration) {
        FrameSetOpacity(image, DIM_OPACITY);
        FrameUnsubscribeMsg(icon->m_frameId, FRAME_MSG_TICK);
        return;
    }
    if (!(icon->m_elapsed > icon->m_nextBlink)) return;
    // The present opacity tells which half of the blink is showing.
    FrameSetOpacity(image, FrameGetOpacity(image) <= DIM_OPACITY ? 1.0f : DIM_OPACITY);
    // The next toggle comes after an eighth of the time left, so blinking quickens: 0.333 seconds
    // with 4 left, 0.125 with 1 left, and 0.0625 from half a second down. Stepping from the
    // planned time instead of m_elapsed keeps tick lengths from adding up.
    icon->m_nextBlink += std::clamp((icon->m_duration - icon->m_nextBlink) * 0.125f, 0.0625f, 0.333f);
}

// The words are the effect id, the new level and the remaining seconds as float bits. The message
// reaches every skill icon, and those that do not list the id ignore it.
void OnRenewed(CSkillIcon* icon, const uint32_t* words) {
    for (uint32_t i = 0; i < icon->m_instances.Count(); ++i) {
        if (icon->m_instances[i].effectId != words[0]) continue;
        icon->m_instances[i].level = words[1];
        RestartDuration(icon, std::bit_cast<float>(words[2]));
        RefreshLevel(icon);
        RefreshTip(icon);
        FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_CHANGED, nullptr, nullptr);
        return;
    }
}

void OnRemoved(CSkillIcon* icon, uint32_t effectId) {
    for (uint32_t i = icon->m_instances.Count(); i-- > 0;) {
        if (icon->m_instances[i].effectId != effectId) continue;
        // Closing the gap by shifting keeps the others in order.
        for (uint32_t j = i; j + 1 < icon->m_instances.Count(); ++j) icon->m_instances[j] = icon->m_instances[j + 1];
        icon->m_instances.SetCount(icon->m_instances.Count() - 1);
        RefreshLevel(icon);
        // With no instance left the icon asks the monitor to remove it. This comes last because
        // the icon may be destroyed in the handler.
        if (!icon->m_instances.Count())
            FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_REMOVE, nullptr, nullptr);
        return;
    }
}

// Selects the caster of the last listed instance whose caster has a view; casters without one are
// passed over. The announcement does not depend on that: with the key held, one click can do both.
void OnClick(CSkillIcon* icon, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    for (uint32_t i = icon->m_instances.Count(); i-- > 0;) {
        const uint32_t caster = icon->m_instances[i].casterId;
        if (!ReadAgentHasView(caster)) continue;
        uint32_t select[2] = {(m->source & FRAME_POINTER_DOUBLE_CLICK) ? SELECT_FLAGS_DOUBLE_CLICK : SELECT_FLAGS_CLICK,
                              caster};
        FrameBroadcastMsg(UI_MSG_GAME_SELECT, select, nullptr);
        break;
    }
    if (!ReadAnnounceKeyHeld()) return;
    if (icon->m_skillId == GM_EFFECT_SKILL_ANNOUNCED_BY_KIND) Announce(ANNOUNCE_KIND_EFFECT, icon->m_agentId);
    else AnnounceEffect(icon->m_agentId, icon->m_skillId);
}

void OnPopIn(CSkillIcon* icon) {
    // A floater still playing is left to finish; a second would take the same child code.
    if (FrameGetChild(icon->m_frameId, GM_EFFECT_SKILL_ICON_CHILD_FLOATER)) return;
    GmCtlSkImageIconModel art = {};
    FrameSendMsg(Image(icon), GM_CTL_SK_IMAGE_MSG_GET_ICON_MODEL, nullptr, &art);
    // Without an icon model there is no pop-in, and the image simply stays visible.
    if (!art.model) return;
    const float rect[4] = {art.left, art.top, art.right, art.bottom};
    PopIn(icon->m_frameId, GM_EFFECT_SKILL_ICON_CHILD_FLOATER, FLOATER_DEPTH, art.model, rect);
    HandleClose(HandleOf(art.model));
    // The floater stands in for the image while it plays; the notification case in the proc shows
    // the image again.
    FrameShow(Image(icon), false);
}

void OnCreate(const FrameMsgHdr* hdr, const GmEffectIconAgent* record) {
    ASSERT_TEXT(record, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!obj");
    CSkillIcon* icon = new CSkillIcon;
    *hdr->param = (uintptr_t)icon;
    icon->m_frameId = hdr->frameId;
    icon->m_agentId = record->agentId;
    icon->m_skillId = record->skillId;
    ASSERT_TEXT(icon->m_agentId, "m_agentId");
    ASSERT_TEXT(icon->m_skillId, "m_skillId");
    const uint32_t image =
        FrameCreate(hdr->frameId, SKILL_IMAGE_STYLE, GM_EFFECT_SKILL_ICON_CHILD_IMAGE, GmCtlSkImageProc, nullptr, nullptr);
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)icon->m_skillId, nullptr);
    FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    // Needed here because RefreshLevel skips the tip while the level stays 0, as with a first
    // instance of level 0 or 100.
    RefreshTip(icon);
    // The tick is not among these: RestartDuration subscribes to it when a countdown starts.
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BUFF_ADDED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BUFF_RENEWED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BUFF_REMOVED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
}

}  // namespace

void GmEffectSkillIconGetState(uint32_t frameId, GmEffectSkillIconState* out) {
    *out = {};
    CSkillIcon* icon = nullptr;
    FrameSendMsg(frameId, GM_EFFECT_ICON_MSG_GET_STATE, &icon, nullptr);
    if (!icon) return;
    *out = {icon->m_instances.Count(), icon->m_shownLevel, icon->m_longest, icon->m_elapsed, icon->m_duration,
            icon->m_nextBlink};
}

void GmEffectSkillIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? *(const GmEffectIconAgent* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_TICK: OnTick(Get(hdr), (const FrameTickMsg*)p1); return;
    case FRAME_MSG_MOUSE_DOWN: OnClick(Get(hdr), (const FrameMouseMsg*)p1); return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Ends the pop-in: the image returns before the floater goes, and with the child gone
        // OnPopIn can play again.
        if (n->childCode == GM_EFFECT_SKILL_ICON_CHILD_FLOATER && n->notifyId == GM_EFFECT_FLOATER_NOTIFY_ENDED) {
            CSkillIcon* icon = Get(hdr);
            FrameShow(Image(icon), true);
            FrameDestroy(n->frameId);
            return;
        }
        break;
    }
    case GM_EFFECT_ICON_MSG_POP_IN: OnPopIn(Get(hdr)); return;
    case GM_EFFECT_ICON_MSG_CORNERS: PlaceTip(hdr->frameId, (uint32_t)(uintptr_t)p1); return;
    case GM_EFFECT_ICON_MSG_ADD_EFFECT: {
        CSkillIcon* icon = Get(hdr);
        const CharCliBuffTarget* buff = (const CharCliBuffTarget*)p1;
        // The monitor addresses this message to one icon, so another skill is a fatal error here,
        // while the announced effects below are merely filtered.
        ASSERT_TEXT(buff && buff->skill == icon->m_skillId, "targetBuff.skill == m_skillId");
        AddInstance(icon, *buff);
        return;
    }
    case GM_EFFECT_ICON_MSG_GET_STATE: *(CSkillIcon**)p1 = Get(hdr); return;
    case UI_MSG_BUFF_ADDED: {
        CSkillIcon* icon = Get(hdr);
        const BuffNote<CharCliBuffTarget>* note = (const BuffNote<CharCliBuffTarget>*)p1;
        // Every skill icon hears of each added effect, so both agent and skill must match.
        if (note && note->record && note->agent == icon->m_agentId && note->record->skill == icon->m_skillId)
            AddInstance(icon, *note->record);
        return;
    }
    case UI_MSG_BUFF_RENEWED:
        if (p1) OnRenewed(Get(hdr), (const uint32_t*)p1);
        return;
    case UI_MSG_BUFF_REMOVED: OnRemoved(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case UI_MSG_PREF_FLAG_CHANGED: {
        const PrNotify* note = (const PrNotify*)p1;
        if (note && note->pref == GM_EFFECT_PREF_FLAG_NO_TIPS) RefreshTip(Get(hdr));
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
