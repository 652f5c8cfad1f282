/*
 * Shows and removes the children that dress the view during a cinematic: bars, skip button, skip
 * count, caption, subtitle and a colour overlay. Messages from UI_MSG_BASE up go through OnUiMsg
 * to one handler each; the rest are frame messages. Which children exist is itself the state:
 * handlers look them up by child code, and a running cinematic is recognised by its skip button
 * and count. CCineEffects adds just what the children can't tell. Handlers that create bars or
 * captions leave placing them to OnSized, so they must invalidate the layout afterwards.
 */
#include "Game/Ui/Game/GmCinematicEffects.h"

#include <algorithm>
#include <initializer_list>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/GmLabel.h"

namespace {

constexpr uint32_t GM_CINE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t GM_CINE_BAR_STYLE = 0x100, GM_CINE_FADE_STYLE = FRAME_STYLE_FILL;
constexpr uint32_t GM_CINE_SKIP_STYLE = 0x100, GM_CINE_SKIP_COUNT_STYLE = 0x101, GM_CINE_CAPTION_STYLE = 0x100;
constexpr uint32_t GM_CINE_CAPTION_TEXT_STYLE = 11, GM_CINE_CAPTION_TEXT_FLAGS = 16;
constexpr uint32_t GM_CINE_KEY_BARS_FLAGS = FRAME_KEY_PRIORITY | FRAME_KEY_CTRL | FRAME_KEY_SHIFT;
constexpr uint32_t GM_CINE_KEY_BARS_MODIFIERS = EVENT_MOD_CTRL | EVENT_MOD_SHIFT;
constexpr float GM_CINE_WIDE_ASPECT = 1.85f;
constexpr float GM_CINE_CAPTION_WIDTH = 0.8f;
// One day in seconds, the longest fade FadeSeconds lets through.
constexpr float GM_CINE_FADE_MAX = 86400.0f;

// Subscribed one by one in OnCreate. A new message needs an entry here and a case in OnUiMsg; with
// the case alone this frame doesn't ask for it.
constexpr uint32_t GM_CINE_MSGS[] = {CI_CLI_MSG_SKIP_COUNT, CI_CLI_MSG_BEGIN,    CI_CLI_MSG_CAPTION,
                                     CI_CLI_MSG_TITLE_CARD, GM_CINE_MSG_BARS,    CI_CLI_MSG_END,
                                     CI_CLI_MSG_NO_SKIP,    CI_CLI_MSG_FADE_IN,  CI_CLI_MSG_FADE_OUT,
                                     MISSION_NOTIFY_PLAYER_FLAGS};

// Allocated in OnCreate, held in the frame's param and deleted on FRAME_MSG_DESTROY.
struct CCineEffects {
    uint32_t m_frameId;
    uint32_t m_keepLabel;  // the last start's value: while set, the subtitle survives the end
};

// Stops on a missing state, so callers that may run before creation or after destruction test the
// param first, as GmCinematicEffectsProc does.
CCineEffects* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CCineEffects*)*hdr->param;
}

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

// Gives an image child a plain colour through a material made for this one call. The handle
// obtained here is closed after the send, so repeated colour changes don't pile up handles.
void SetColour(uint32_t image, uint32_t colour) {
    CtlImgImage msg = {GrMaterialCreateColor(&colour, GM_CINE_MATERIAL_FLAGS, 0), {1.0f, 1.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}};
    FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, &msg, nullptr);
    HandleClose(HandleOf(msg.material));
}

// --- Bars ----------------------------------------------------------------------------------------

void ShowBars(uint32_t frame) {
    // The top bar stands for the pair: both are made and destroyed together, so a second call does
    // nothing and a lone bottom bar is an error. This lets a cinematic start while the bars are
    // already up.
    if (Child(frame, GM_CINE_CHILD_IMAGE_BAR_TOP)) return;
    ASSERT_TEXT(!Child(frame, GM_CINE_CHILD_IMAGE_BAR_BOTTOM), "!bottomBar");
    for (uint32_t code : {GM_CINE_CHILD_IMAGE_BAR_TOP, GM_CINE_CHILD_IMAGE_BAR_BOTTOM}) {
        const uint32_t bar = FrameCreate(frame, GM_CINE_BAR_STYLE, code, CtlImgProc, nullptr, nullptr);
        FrameSetDepthLayer(bar, 1);
        SetColour(bar, GM_CINE_BAR_COLOUR);
    }
    FrameInvalidateLayout(frame);
}

// Does nothing when the bars are already gone, as when GM_CINE_MSG_BARS removed them before the
// cinematic's end.
void HideBars(uint32_t frame) {
    const uint32_t top = Child(frame, GM_CINE_CHILD_IMAGE_BAR_TOP);
    if (!top) return;
    const uint32_t bottom = Child(frame, GM_CINE_CHILD_IMAGE_BAR_BOTTOM);
    ASSERT_TEXT(bottom, "bottomBar");
    FrameDestroy(top);
    FrameDestroy(bottom);
}

// --- Fades and texts -----------------------------------------------------------------------------

// Fade times come from the server's script: one that is negative, not a number or beyond a
// day would stop the frame system's fade, so it becomes an instant change (logged).
float FadeSeconds(float seconds) {
    // A value that is not a number fails both comparisons and so falls through to the log. Zero
    // and exactly 86400 pass.
    if (seconds >= 0.0f && seconds <= GM_CINE_FADE_MAX) return seconds;
    LogMsg(LOG_ERROR, u"GmCinematicEffects: a fade of %f seconds is out of range; it takes none", (double)seconds);
    return 0.0f;
}

// Returns the existing overlay or makes one. A new one starts at opacity 0, so it can't cover the
// view before its fade begins. Its depth layer is -1, against 0 for the subtitle, 1 for the bars
// and 2 for the skip button, count and caption.
uint32_t Overlay(uint32_t frame) {
    if (const uint32_t overlay = Child(frame, GM_CINE_CHILD_FADE)) return overlay;
    const uint32_t overlay = FrameCreate(frame, GM_CINE_FADE_STYLE, GM_CINE_CHILD_FADE, CtlImgProc, nullptr, nullptr);
    FrameSetDepthLayer(overlay, -1);
    FrameSetOpacity(overlay, 0.0f);
    return overlay;
}

// Covers the view with a colour. No destroy flag is passed, so the overlay stays after the fade
// and holds the view covered until FadeIn takes it away.
void FadeToColour(uint32_t frame, uint32_t colour, float seconds) {
    const uint32_t overlay = Overlay(frame);
    SetColour(overlay, colour);
    seconds = FadeSeconds(seconds);
    // A timed fade runs from 0 to 1. With zero seconds both ends are 1, which puts the overlay at
    // full opacity at once.
    if (seconds > 0.0f) FrameFadeOpacity(overlay, 0.0f, 1.0f, seconds, 0);
    else FrameFadeOpacity(overlay, 1.0f, 1.0f, 0.0f, FRAME_FADE_FROM_SOURCE);
}

// Uncovers the view. The overlay is destroyed when the fade ends, so a later FadeToColour builds a
// fresh one.
void FadeIn(uint32_t frame, float seconds) {
    FrameFadeOpacity(Overlay(frame), 1.0f, 0.0f, FadeSeconds(seconds), FRAME_FADE_DESTROY);
}

void RemoveCaption(uint32_t frame) {
    // The timer goes together with its caption; left running, it would destroy the next caption
    // before its own time was up.
    FrameKillTimer(frame, GM_CINE_TIMER_CAPTION);
    FrameDestroy(Child(frame, GM_CINE_CHILD_CAPTION));
}

// Used for title cards and for the blank label at a start. The hold is in seconds, while the
// messages carry milliseconds, so callers divide by 1000.
void ShowSubtitle(uint32_t frame, const char16_t* title, const char16_t* subtitle, float hold) {
    const GmLabelRequest request = {title, subtitle, 0, hold, 0};
    const uint32_t label = GmLabelShow(frame, GM_CINE_CHILD_SUBTITLE, &request);
    FrameSetDepthLayer(label, 0);
}

// --- The cinematic's notifications ---------------------------------------------------------------

// A second start, an end without a start and a count without its text come from the server's
// order of messages: each is logged and dropped, where a stop would end the game.
void OnStart(CCineEffects* fx, uint32_t keepLabel) {
    const uint32_t frame = fx->m_frameId;
    // Either child is enough to count as running, whereas OnEnd wants both. An ignored start
    // leaves m_keepLabel at the running cinematic's value.
    if (Child(frame, GM_CINE_CHILD_BUTTON_SKIP) || Child(frame, GM_CINE_CHILD_TEXT_SKIP_COUNT)) {
        LogMsg(LOG_ERROR, u"GmCinematicEffects: a cinematic started while one runs; the start is ignored");
        return;
    }
    const uint32_t skip = FrameCreate(frame, GM_CINE_SKIP_STYLE, GM_CINE_CHILD_BUTTON_SKIP, GmCinematicSkipProc,
                                      (void*)TextCode(GM_CINE_TEXT_SKIP), nullptr);
    FrameSetDepthLayer(skip, 2);
    const uint32_t count =
        FrameCreate(frame, GM_CINE_SKIP_COUNT_STYLE, GM_CINE_CHILD_TEXT_SKIP_COUNT, CtlTextProc, nullptr, nullptr);
    FrameSetDepthLayer(count, 2);
    ShowBars(frame);
    // Without a label to keep, the view is covered at once in the bar colour and a blank label
    // takes the subtitle's place. The two arrays are separate because both texts must exist
    // together during the call.
    if (!keepLabel) {
        FadeToColour(frame, GM_CINE_BAR_COLOUR, 0.0f);
        Array<char16_t> title, subtitle;
        ShowSubtitle(frame, TextCodeToBuffer(&title, GM_CINE_TEXT_BLANK_TITLE),
                     TextCodeToBuffer(&subtitle, GM_CINE_TEXT_BLANK_SUBTITLE), GM_CINE_BLANK_LABEL_HOLD);
    }
    fx->m_keepLabel = keepLabel;
    FrameInvalidateLayout(frame);
}

void OnEnd(CCineEffects* fx) {
    const uint32_t frame = fx->m_frameId;
    const uint32_t skip = Child(frame, GM_CINE_CHILD_BUTTON_SKIP);
    const uint32_t count = Child(frame, GM_CINE_CHILD_TEXT_SKIP_COUNT);
    // This test comes before any removal, so a stray end leaves bars, captions and fades begun
    // outside a cinematic alone.
    if (!skip || !count) {
        LogMsg(LOG_ERROR, u"GmCinematicEffects: a cinematic ended that never started; the end is ignored");
        return;
    }
    FrameDestroy(skip);
    FrameDestroy(count);
    HideBars(frame);
    RemoveCaption(frame);
    // The end uncovers the view, whatever covered it: the instant cover made by OnStart or one
    // made by a fade-out message.
    FadeIn(frame, GM_CINE_END_FADE);
    // m_keepLabel comes from the start message, so the start decides whether the subtitle outlives
    // this end.
    if (!fx->m_keepLabel) FrameDestroy(Child(frame, GM_CINE_CHILD_SUBTITLE));
}

void OnSkipCount(uint32_t frame, const CiCliSkipCountMsg* msg) {
    const uint32_t text = Child(frame, GM_CINE_CHILD_TEXT_SKIP_COUNT);
    if (!text) {
        LogMsg(LOG_ERROR, u"GmCinematicEffects: a skip count %u of %u came outside a cinematic; it is ignored", msg->a,
               msg->b);
        return;
    }
    // With a at 0 the text stays as it is: neither rewritten nor hidden again.
    if (!msg->a) return;
    CtlTextSetCodedText(text, TextCodeFormat(GM_CINE_TEXT_SKIP_COUNT, TEXT_PARAM_NUM1, msg->a, TEXT_PARAM_NUM2, msg->b,
                                             TEXT_PARAM_END));
    FrameShow(text, true);  // made hidden: nobody wanted to skip yet
    // The text's size has changed, and OnSized centres it by its desired size.
    FrameRequestLayout(text);
}

// Captions carry the names and lines of the script's characters, which players may have
// written: the caption shows its resolved text as it stands, markup and all (the filter below).
void OnCaption(uint32_t frame, const CiCliCaptionMsg* msg) {
    // The old caption goes first, since both use the same child code. A message without text
    // therefore just clears the caption.
    RemoveCaption(frame);
    if (!msg->text) return;
    const uint32_t caption = FrameCreate(frame, GM_CINE_CAPTION_STYLE, GM_CINE_CHILD_CAPTION, CtlTextMlProc, nullptr, nullptr);
    FrameSetDepthLayer(caption, 2);
    FrameSetTextStyle(caption, GM_CINE_CAPTION_TEXT_STYLE);
    FrameSendMsg(caption, CTL_TEXTML_MSG_SET_FLAGS, (void*)(uintptr_t)GM_CINE_CAPTION_TEXT_FLAGS, nullptr);
    // Asks the control to send CTL_TEXTML_NOTIFY_FILTER, which OnNotify answers through
    // QuoteCaption. It has to be on before the text is set, or the text could be resolved
    // unfiltered.
    FrameSendMsg(caption, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
    CtlTextMlSetCodedText(caption, msg->text);
    // The timer belongs to this frame, not to the caption, so it is this frame's procedure that
    // removes the caption. 2500 ms becomes 2.5 seconds.
    FrameSetTimer(frame, GM_CINE_TIMER_CAPTION, (float)msg->ms / 1000.0f);
    FrameInvalidateLayout(frame);
}

// p2 is the control's array of display text, edited in place.
void QuoteCaption(const FrameNotifyMsg* msg) {
    CtlTextMlQuoteDisplay((Array<char16_t>*)msg->p2);
}

void OnMapChanged(uint32_t frame) {
    // All of the frame's keys are dropped before registering, so repeated notifications don't
    // register the key twice, and a player who is no longer a developer loses it.
    FrameUnregisterKeys(frame);
    if (MissionCliIsDeveloper()) FrameRegisterKey(frame, GM_CINE_KEY_BARS, GM_CINE_KEY_BARS_FLAGS);
}

// What p1 holds depends on the message: a plain number for CI_CLI_MSG_BEGIN, a yes or no for
// GM_CINE_MSG_BARS, and a pointer to the message's struct for counts, captions, title cards and
// fades.
void OnUiMsg(CCineEffects* fx, uint32_t msgId, void* p1) {
    const uint32_t frame = fx->m_frameId;
    switch (msgId) {
    case CI_CLI_MSG_SKIP_COUNT: OnSkipCount(frame, (const CiCliSkipCountMsg*)p1); return;
    case CI_CLI_MSG_BEGIN: OnStart(fx, (uint32_t)(uintptr_t)p1); return;
    case CI_CLI_MSG_CAPTION: OnCaption(frame, (const CiCliCaptionMsg*)p1); return;
    case CI_CLI_MSG_TITLE_CARD: {
        const CiCliTitleCardMsg* msg = (const CiCliTitleCardMsg*)p1;
        ShowSubtitle(frame, msg->title, msg->subtitle, (float)msg->ms / 1000.0f);
        return;
    }
    case GM_CINE_MSG_BARS:
        if (p1) ShowBars(frame);
        else HideBars(frame);
        return;
    case CI_CLI_MSG_END: OnEnd(fx); return;
    // The button stays in place, disabled, so OnEnd still finds it and accepts the end.
    case CI_CLI_MSG_NO_SKIP: FrameEnable(Child(frame, GM_CINE_CHILD_BUTTON_SKIP), false); return;
    case CI_CLI_MSG_FADE_IN: FadeIn(frame, ((const CiCliFadeInMsg*)p1)->seconds); return;
    case CI_CLI_MSG_FADE_OUT: {
        const CiCliFadeOutMsg* msg = (const CiCliFadeOutMsg*)p1;
        FadeToColour(frame, msg->colour, msg->seconds);
        return;
    }
    case MISSION_NOTIFY_PLAYER_FLAGS: OnMapChanged(frame); return;
    default: return;
    }
}

// --- Frame messages ------------------------------------------------------------------------------

void OnCreate(const FrameMsgHdr* hdr) {
    // The param must be empty, or the state already there would be lost.
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    const uint32_t frame = hdr->frameId;
    *hdr->param = (uintptr_t) new CCineEffects{frame, 0};
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    if (MissionCliIsDeveloper()) FrameRegisterKey(frame, GM_CINE_KEY_BARS, GM_CINE_KEY_BARS_FLAGS);
    // With this style the view begins covered and stays so until a fade-in or a cinematic's end.
    if (hdr->style & GM_CINE_STYLE_START_HIDDEN) FadeToColour(frame, GM_CINE_BAR_COLOUR, 0.0f);
    for (uint32_t msg : GM_CINE_MSGS) FrameSubscribeMsg(frame, msg);
}

void OnKeyDown(uint32_t frame, const FrameKeyMsg* key) {
    // The modifiers are masked and compared with both bits, so Ctrl or Shift alone isn't enough,
    // while further modifiers don't matter. Developer rights are asked again at the key press
    // because they may have changed since registration.
    if (key->key != GM_CINE_KEY_BARS || (key->modifiers & GM_CINE_KEY_BARS_MODIFIERS) != GM_CINE_KEY_BARS_MODIFIERS ||
        !MissionCliIsDeveloper())
        return;
    if (Child(frame, GM_CINE_CHILD_IMAGE_BAR_TOP)) HideBars(frame);
    else ShowBars(frame);
}

void OnNotify(uint32_t frame, const FrameNotifyMsg* msg) {
    if (msg->childCode == GM_CINE_CHILD_BUTTON_SKIP && msg->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // Disabled before the request goes out, so a second click can't send another. Nothing here
        // enables it again; the next cinematic creates a new button.
        FrameEnable(msg->frameId, false);
        CiCliRequestSkip();
    } else if (msg->childCode == GM_CINE_CHILD_CAPTION && msg->notifyId == CTL_TEXTML_NOTIFY_FILTER) {
        QuoteCaption(msg);
    }
    (void)frame;
}

// A child's desired size within w x h.
MathVec2 Desired(uint32_t child, float w, float h) {
    const MathVec2 room = {w, h};
    MathVec2 size;
    FrameGetDesiredSize(&size, child, &room);
    return size;
}

void OnSized(uint32_t frame, const FrameSizedMsg* msg) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    const float w = msg->clientW, h = msg->clientH;
    // Taken from the screen's size, not the client's. It is both the bars' height and the height
    // offered to the skip button, count and caption when they are measured.
    const float e = GmCinematicBarHeight(screen.x, screen.y);
    const MathVec2 barSize = {w, e};
    // y grows upward: the top bar's corner is at h - e.
    if (const uint32_t top = Child(frame, GM_CINE_CHILD_IMAGE_BAR_TOP)) {
        const MathVec2 at = {0.0f, h - e};
        FrameSetRect(top, &at, &barSize);
    }
    if (const uint32_t bottom = Child(frame, GM_CINE_CHILD_IMAGE_BAR_BOTTOM)) {
        const MathVec2 at = {0.0f, 0.0f};
        FrameSetRect(bottom, &at, &barSize);
    }
    if (const uint32_t skip = Child(frame, GM_CINE_CHILD_BUTTON_SKIP)) {
        const MathVec2 size = Desired(skip, w, e);
        // Flush with the top right corner, inside the top bar.
        const MathVec2 at = {w - size.x, h - size.y};
        FrameSetRect(skip, &at, &size);
    }
    if (const uint32_t count = Child(frame, GM_CINE_CHILD_TEXT_SKIP_COUNT)) {
        const MathVec2 size = Desired(count, w, e);
        // Centred in the bottom bar, whose middle is at e / 2.
        const MathVec2 at = {(w - size.x) / 2.0f, e / 2.0f - size.y / 2.0f};
        FrameSetRect(count, &at, &size);
    }
    if (const uint32_t caption = Child(frame, GM_CINE_CHILD_CAPTION)) {
        // A caption may take 80 percent of the width before it has to wrap; it is then centred in
        // the top bar, whose middle is at h - e / 2.
        const MathVec2 size = Desired(caption, w * GM_CINE_CAPTION_WIDTH, e);
        const MathVec2 at = {(w - size.x) / 2.0f, h - e / 2.0f - size.y / 2.0f};
        FrameSetRect(caption, &at, &size);
    }
}

}  // namespace

// Half of the height to cover, which is what a 1.85:1 picture leaves free, held between an eighth
// and a half of the screen. At 1600 x 1200 the picture is about 865 high, which leaves 335 and
// gives bars of about 168. At 1920 x 1080 just 42 would be left, so the eighth (135) applies and
// each bar is 67.5.
float GmCinematicBarHeight(float screenW, float screenH) {
    return std::max(screenH * 0.125f, std::min(screenH * 0.5f, screenH - screenW / GM_CINE_WIDE_ASPECT)) * 0.5f;
}

void GmCinematicEffectsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= UI_MSG_BASE) {
        // A notification that arrives without state is dropped. Messages in this range are not
        // passed to FrameDefProc.
        if (hdr->param && *hdr->param) OnUiMsg(Get(hdr), hdr->msgId, p1);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr); break;
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            delete Get(hdr);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_KEY_DOWN: OnKeyDown(hdr->frameId, (const FrameKeyMsg*)p1); return;
    case FRAME_MSG_NOTIFY: OnNotify(hdr->frameId, (const FrameNotifyMsg*)p1); break;
    case FRAME_MSG_SIZED: OnSized(hdr->frameId, (const FrameSizedMsg*)p1); break;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
        *msg->result = {msg->availW, msg->availH};
        return;
    }
    case FRAME_MSG_TIMER:
        // The caption's time is up. A replaced caption's timer was already killed in
        // RemoveCaption, so this one belongs to the caption on show.
        if (((const FrameTimerMsg*)p1)->timerId == GM_CINE_TIMER_CAPTION)
            FrameDestroy(Child(hdr->frameId, GM_CINE_CHILD_CAPTION));
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmCinematicSkipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlBtnProc; return;
    case FRAME_MSG_CREATE: FrameRegisterKey(hdr->frameId, GM_CINE_KEY_SKIP, 0); break;
    case FRAME_MSG_KEY_DOWN:
        if (((const FrameKeyMsg*)p1)->key == GM_CINE_KEY_SKIP) {
            // The key becomes a click on the button itself, so the parent handles key and mouse in
            // the same place, OnNotify. Returning here keeps the key from the base class as well.
            FrameSendMsg(hdr->frameId, CTL_BTN_MSG_CLICK, nullptr, nullptr);
            return;
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
