/*
 * Drives a timed speech box from creation to fade-out, keeping one record per frame in a map that
 * the message handlers look up. Creation makes the title and text children at opacity 0 and tries
 * to add the portrait. Showing needs two things, in either order: a duration, given or computed
 * once the text resolves, and the parent queue's word that this dialogue's turn has come;
 * whichever arrives last starts Show. Show fades in, sets the timer and broadcasts the speech. The
 * timer or the queue then starts the fade-out, which is reported to the parent.
 */
#include "Game/Ui/Game/GmAgentDialogue.h"

#include <unordered_map>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t TEXT_STYLE = 0x300;
constexpr uint32_t TITLE_TEXT_STYLE = 8, BODY_TEXT_STYLE = 7;
constexpr uint32_t PORTRAIT_STYLE_PLAYER = DOLL_STYLE_CLEAR_DEPTH | DOLL_STYLE_LOCK_EQUIPMENT;
constexpr uint32_t PORTRAIT_STYLE = DOLL_STYLE_CLEAR_DEPTH;
constexpr uint32_t TIMER_SHOW = 0;
constexpr float FADE_SECONDS = 1.0f;
constexpr float WAITING_LIMIT = 4.0f;
constexpr float PORTRAIT_SIDE = 70.0f, PORTRAIT_GAP = 4.0f;
constexpr uint32_t SOUND_FILE = 175322;
constexpr uint32_t SPEECH_CHANNEL = 11;
constexpr uint32_t EQUIPMENT_SLOTS = 5;

struct Dialogue {
    uint32_t frame = 0;
    uint32_t shownMs = 0;
    uint32_t agent = 0;
    float duration = 0.0f;
};
// An entry lives from FRAME_MSG_CREATE to FRAME_MSG_DESTROY. References into an unordered_map
// survive inserts, so a Dialogue& stays good while other dialogues are created, but not past the
// erase of its own entry.
std::unordered_map<uint32_t, Dialogue> s_dialogues;

Dialogue* Find(uint32_t frameId) {
    auto found = s_dialogues.find(frameId);
    return found == s_dialogues.end() ? nullptr : &found->second;
}

uint32_t AskParent(const Dialogue& d, uint32_t notifyId) {
    // Starts at 0, so a parent that leaves the question unanswered counts as a no.
    uint32_t answer = 0;
    FrameNotifyParent(d.frame, notifyId, nullptr, &answer);
    return answer;
}

// Killing the timer first keeps a fade asked for by the queue from being followed by a second one
// when the time runs out. The notification goes last and the record is not read after it, so the
// parent may destroy the dialogue in reply.
void FadeOut(Dialogue& d) {
    FrameKillTimer(d.frame, TIMER_SHOW);
    FrameFadeOpacity(d.frame, 1.0f, 0.0f, FADE_SECONDS, 1);
    FrameNotifyParent(d.frame, GM_AGENT_DIALOGUE_NOTIFY_FINISHED, nullptr, nullptr);
}

// Runs at creation and again from Show, so an agent whose model could not be had at first gets a
// second try; a portrait already made ends the call at once. The copied model and composite
// handles are owned here, and both ways out after the copy close those that are set.
void AddPortrait(Dialogue& d) {
    if (FrameGetChild(d.frame, GM_AGENT_DIALOGUE_CHILD_PORTRAIT)) return;
    HModel model = nullptr;
    HComposite composite = nullptr;
    AvCharCopyModel(d.agent, &model, &composite);
    if (!model) {
        if (composite) HandleClose(HandleOf(composite));
        // Without a portrait there is no opacity to pass on at each tick.
        FrameUnsubscribeMsg(d.frame, FRAME_MSG_TICK);
        return;
    }
    const uint32_t style = AvCharGetPlayerId(d.agent) ? PORTRAIT_STYLE_PLAYER : PORTRAIT_STYLE;
    const uint32_t doll =
        FrameCreate(d.frame, style, GM_AGENT_DIALOGUE_CHILD_PORTRAIT, GmDollProc, nullptr, nullptr);
    // The tip art frames the portrait above the figure.
    FramePushClass(doll, UiCtlTipBorderProc, UI_CTL_TIP_BORDER_OVER);
    const GmDollCameraMsg camera = {0, 0, 14};
    FrameSendMsg(doll, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    if (const uint32_t appearance = CharCliAgentGetAppearance(d.agent)) {
        // The composite is cleared before the appearance is set. The appearance travels as the
        // pointer value itself, not as an address.
        FrameSendMsg(doll, DOLL_MSG_SET_COMPOSITE, nullptr, nullptr);
        FrameSendMsg(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)appearance, nullptr);
        // An agent drawn from its appearance wears what its equipment slots name.
        for (uint32_t slot = 0; slot < EQUIPMENT_SLOTS; ++slot) {
            // The word packs two 16-bit values: 0x00020123 splits into 0x0123 and 2. A low half of
            // 0 marks a slot with nothing to equip.
            const uint32_t word = CharCliAgentGetAppearancePartA(d.agent, slot);
            if (!(word & 0xFFFF)) continue;
            const GmDollCompositeItemMsg item = {word & 0xFFFF, word >> 16,
                                                 CharCliAgentGetAppearancePartB(d.agent, slot)};
            FrameSendMsg(doll, DOLL_MSG_EQUIP_COMPOSITE_ITEM, (void*)&item, nullptr);
        }
    } else {
        FrameSendMsg(doll, DOLL_MSG_SET_COMPOSITE, &composite, nullptr);
    }
    const GmDollPoseMsg pose = {3, 1};
    FrameSendMsg(doll, DOLL_MSG_POSE, (void*)&pose, nullptr);
    float opacity = FrameGetOpacity(d.frame);
    // The doll is told the frame's opacity explicitly, once here and then on each tick, so that
    // the figure fades together with the box.
    FrameSendMsg(doll, DOLL_MSG_SET_OPACITY, &opacity, nullptr);
    FrameSubscribeMsg(d.frame, FRAME_MSG_TICK);
    if (composite) HandleClose(HandleOf(composite));
    HandleClose(HandleOf(model));
}

void Show(Dialogue& d) {
    AddPortrait(d);
    FrameFadeOpacity(d.frame, 0.0f, 1.0f, FADE_SECONDS, 0);
    // With another dialogue waiting, 10 s is cut to 4 s; with none, the fade-in second is added
    // and 10 s becomes 11 s. A duration of 3 s is under the limit and becomes 4 s either way.
    if (AskParent(d, GM_AGENT_DIALOGUE_NOTIFY_WAITING) && d.duration > WAITING_LIMIT) d.duration = WAITING_LIMIT;
    else d.duration += FADE_SECONDS;
    FrameKillTimer(d.frame, TIMER_SHOW);
    FrameSetTimer(d.frame, TIMER_SHOW, d.duration);
    char16_t sound[3];
    MakeArchiveFilePath(SOUND_FILE, sound);
    UiPlaySound(sound, false);
    Array<char16_t> title, text;
    CtlTextMlGetCodedText(FrameGetChild(d.frame, GM_AGENT_DIALOGUE_CHILD_TITLE), &title);
    CtlTextMlGetCodedText(FrameGetChild(d.frame, GM_AGENT_DIALOGUE_CHILD_TEXT), &text);
    // The speech message carries bare pointers, so both texts need a terminator. The arrays are
    // locals, so those pointers hold only for the length of the broadcast.
    title.Add(0);
    text.Add(0);
    CharCliNoteText80 speech = {SPEECH_CHANNEL, text.Ptr(), title.Ptr(), d.agent, 1};
    FrameBroadcastMsg(UI_MSG_AGENT_SPEECH, &speech, nullptr);
    // Shorten measures the dialogue's age from this moment.
    d.shownMs = TimeGetMs();
}

// Limits an active dialogue to WAITING_LIMIT seconds counted from Show. One that is not active is
// left alone, since Show asks about waiting dialogues itself.
void Shorten(Dialogue& d) {
    if (!AskParent(d, GM_AGENT_DIALOGUE_NOTIFY_IS_ACTIVE)) return;
    const float age = (float)(TimeGetMs() - d.shownMs) / 1000.0f;
    if (age >= WAITING_LIMIT) {
        FadeOut(d);
    } else if (d.duration - age > WAITING_LIMIT) {
        // With 10 s set and 1.5 s gone, 8.5 s remain, so the timer restarts with 2.5 s and ends 4
        // s after Show. A remainder of 4 s or less keeps its timer.
        d.duration = WAITING_LIMIT - age;
        FrameKillTimer(d.frame, TIMER_SHOW);
        FrameSetTimer(d.frame, TIMER_SHOW, d.duration);
    }
}

void Create(const FrameMsgHdr* hdr, void* p1) {
    const GmAgentDialogueParam* param = p1 ? *(const GmAgentDialogueParam* const*)p1 : nullptr;
    ASSERT_TEXT(param, "msg.createParam");
    // The record is entered before the texts are created, because their RESOLVED notification is
    // handled through this map.
    Dialogue& d = s_dialogues[hdr->frameId];
    d = Dialogue{};
    d.frame = hdr->frameId;
    d.agent = param->agent;
    d.duration = (float)param->durationMs / 1000.0f;
    const struct {
        uint32_t code;
        const char16_t* text;
        uint32_t style;
    } lines[] = {{GM_AGENT_DIALOGUE_CHILD_TITLE, param->title, TITLE_TEXT_STYLE},
                 {GM_AGENT_DIALOGUE_CHILD_TEXT, param->text, BODY_TEXT_STYLE}};
    for (const auto& line : lines) {
        const uint32_t child =
            FrameCreate(hdr->frameId, TEXT_STYLE, line.code, CtlTextMlProc, (void*)line.text, nullptr);
        FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
        FrameSetTextStyle(child, line.style);
    }
    // Must precede AddPortrait, which copies the frame's opacity to the doll; otherwise the figure
    // would start out visible in a box that is not.
    FrameSetOpacity(hdr->frameId, 0.0f);
    AddPortrait(d);
}

// The portrait's side of the area and the inset that leaves the texts beside it.
uint32_t PortraitFlags(uint32_t style) {
    return (style & GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT) ? 152 : 148;
}
uint32_t InsetEdge(uint32_t style) {
    return (style & GM_AGENT_DIALOGUE_STYLE_PORTRAIT_RIGHT) ? FRAME_PLACE_RIGHT : FRAME_PLACE_LEFT;
}

// Places the portrait first, then the title, then the text in what is left, so each step depends
// on the area the one before it left behind.
void Layout(const FrameMsgHdr* hdr, const FrameSizedMsg* m) {
    MathRect area = {0.0f, 0.0f, m->clientW, m->clientH};
    if (const uint32_t portrait = FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_PORTRAIT)) {
        FrameMarginsParams p = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, PORTRAIT_SIDE,
                                PORTRAIT_SIDE, 0, 0, 0, 0};
        FrameSetMargins(portrait, PortraitFlags(hdr->style), &area, &p);
        FrameInsetMargins(PORTRAIT_GAP, InsetEdge(hdr->style), &area);
    }
    FrameSetMargins(FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_TITLE), 304, &area, nullptr);
    area.y1 -= FrameGetFontHeight(hdr->frameId);
    // In a box lower than one line the area would turn inside out: height 10 less a font height of
    // 14 gives -4, which is raised to 0.
    if (area.y1 < area.y0) area.y1 = area.y0;
    FrameSetMargins(FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_TEXT), 48, &area, nullptr);
}

// Mirrors Layout with the same portrait flags and gap, so the two must change together. Widths add
// up and the larger height wins: a portrait part of 74 x 70 beside texts of 200 x 50 gives 274 x
// 70.
void Measure(const FrameMsgHdr* hdr, const FrameMeasureMsg* m) {
    constexpr float UNBOUNDED = 1e9f;
    MathRect area = {0.0f, 0.0f, m->availW, UNBOUNDED};
    MathVec2 portraitSize = {0.0f, 0.0f}, texts = {0.0f, 0.0f};
    if (const uint32_t portrait = FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_PORTRAIT)) {
        FrameMarginsParams p = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, PORTRAIT_SIDE,
                                PORTRAIT_SIDE, 0, 0, 0, 0};
        FrameMeasureMargins(portrait, PortraitFlags(hdr->style), &area, &portraitSize, &p);
        FrameInsetMarginsMeasure(PORTRAIT_GAP, InsetEdge(hdr->style), &area, &portraitSize);
    }
    FrameMeasureMargins(FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_TITLE), 276, &area, &texts, nullptr);
    FrameMeasureMargins(FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_TEXT), 276, &area, &texts, nullptr);
    *m->result = {portraitSize.x + texts.x, portraitSize.y > texts.y ? portraitSize.y : texts.y};
}

}  // namespace

void GmAgentDialogueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE: Create(hdr, p1); return;
    case FRAME_MSG_DESTROY: s_dialogues.erase(hdr->frameId); break;
    default: {
        Dialogue* d = Find(hdr->frameId);
        if (!d) break;
        switch (hdr->msgId) {
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (m && m->button == 0 && (m->source & FRAME_POINTER_DOUBLE_CLICK)) {
                // The destroy message erases the record, so d must not be used after this call.
                FrameDestroy(hdr->frameId);
                return;
            }
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // A duration of 0 means none was given and none computed yet, so a later resolve does
            // not restart the dialogue. A count of 80 gives 7 s. If the queue has already made
            // this dialogue active, its show message was ignored for want of a duration, and Show
            // runs from here.
            if (n && n->childCode == GM_AGENT_DIALOGUE_CHILD_TEXT && n->notifyId == CTL_TEXTML_NOTIFY_RESOLVED &&
                d->duration == 0.0f) {
                Array<char16_t> text;
                CtlTextMlGetText(n->frameId, &text);
                d->duration = GmAgentDialogueReadingTime(text.Count());
                if (AskParent(*d, GM_AGENT_DIALOGUE_NOTIFY_IS_ACTIVE)) Show(*d);
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: Layout(hdr, (const FrameSizedMsg*)p1); return;
        case FRAME_MSG_MEASURE: Measure(hdr, (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId == TIMER_SHOW) {
                FadeOut(*d);
                return;
            }
            break;
        case FRAME_MSG_TICK:
            if (const uint32_t portrait = FrameGetChild(hdr->frameId, GM_AGENT_DIALOGUE_CHILD_PORTRAIT)) {
                float opacity = FrameGetOpacity(hdr->frameId);
                FrameSendMsg(portrait, DOLL_MSG_SET_OPACITY, &opacity, nullptr);
            }
            break;
        case GM_AGENT_DIALOGUE_MSG_SHOW:
            // With the duration still 0 the request is dropped; the RESOLVED case above asks the
            // parent again and catches up.
            if (d->duration != 0.0f) Show(*d);
            return;
        case GM_AGENT_DIALOGUE_MSG_FADE_OUT: FadeOut(*d); return;
        case GM_AGENT_DIALOGUE_MSG_SHORTEN: Shorten(*d); return;
        default: break;
        }
        break;
    }
    }
    FrameDefProc(hdr, p1, p2);
}

// A frame with no record also gives 0. Once Show has run, the value includes the fade-in second or
// the cut to the limit.
float GmAgentDialogueGetDuration(uint32_t frameId) {
    const Dialogue* d = Find(frameId);
    return d ? d->duration : 0.0f;
}
