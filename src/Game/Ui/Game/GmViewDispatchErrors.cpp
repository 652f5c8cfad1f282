#include <cstdint>
#include <iterator>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Ui.h"

// The error line: chat lines of the error channel shown once more over the world, in red,
// for a moment. Error lines carry other players' names and the server's text, so the line
// shows its resolved text as it stands, markup and all.

namespace {

constexpr uint32_t UI_MSG_CHAT_MESSAGE = 0x1000007f;
constexpr uint32_t GM_VIEW_ERROR_CODES[] = {UI_MSG_CHAT_MESSAGE};

constexpr uint32_t COMM_CHANNEL_ERRORS = 7;
constexpr uint32_t GM_VIEW_CHILD_ERROR = 4;
constexpr uint32_t GM_VIEW_TIMER_ERROR = 0;
constexpr uint32_t GM_VIEW_ERROR_STYLE = 0x24020;
constexpr int32_t GM_VIEW_ERROR_DEPTH = 1;
constexpr uint32_t GM_VIEW_ERROR_TEXT_STYLE = 8;
constexpr uint32_t GM_VIEW_ERROR_TEXT_FLAGS = 8;
constexpr uint32_t GM_VIEW_ERROR_COLOUR = 0xFFFC423B;
// The line stands for 1.5 s, then fades out over as long.
constexpr float GM_VIEW_ERROR_SECONDS = 1.5f;
constexpr uint32_t GM_VIEW_ERROR_SOUND = 230194;

// {channel, coded text}, as the chat client posts it.
struct ChatLine {
    uint32_t channel;
    const char16_t* text;
};

void DestroyErrorLine(uint32_t view) {
    FrameKillTimer(view, GM_VIEW_TIMER_ERROR);
    GmViewDestroyChildren(view, GM_VIEW_CHILD_ERROR);
}

void ShowErrorLine(uint32_t view, const ChatLine* line) {
    if (line->channel != COMM_CHANNEL_ERRORS || !line->text) return;
    DestroyErrorLine(view);
    const uint32_t error =
        FrameCreate(view, GM_VIEW_ERROR_STYLE, GM_VIEW_CHILD_ERROR, CtlTextMlProc, nullptr, u"TxtError");
    FrameSetDepthLayer(error, GM_VIEW_ERROR_DEPTH);
    FrameSetTextStyle(error, GM_VIEW_ERROR_TEXT_STYLE);
    const uint32_t colour = GM_VIEW_ERROR_COLOUR;
    CtlTextMlSetColor(error, &colour);
    CtlTextMlSetFlags(error, GM_VIEW_ERROR_TEXT_FLAGS);
    FrameSendMsg(error, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
    CtlTextMlSetCodedText(error, line->text);
    FrameSetTimer(view, GM_VIEW_TIMER_ERROR, GM_VIEW_ERROR_SECONDS);
    char16_t sound[3];
    MakeArchiveFilePath(GM_VIEW_ERROR_SOUND, sound);
    UiPlaySound(sound, false);
    FrameApplyForm(view, u"GmView-Popup");
}

// The resolved text goes back quoted, so that nothing in it is read as markup.
bool QuoteErrorLine(const FrameNotifyMsg* msg) {
    if (msg->childCode != GM_VIEW_CHILD_ERROR || msg->notifyId != CTL_TEXTML_NOTIFY_FILTER) return false;
    CtlTextMlQuoteDisplay((Array<char16_t>*)msg->p2);
    return true;
}

void FadeErrorLine(uint32_t view) {
    const uint32_t error = FrameGetChild(view, GM_VIEW_CHILD_ERROR);
    if (!error) {
        // The line went with a map change or a cinematic's teardown before its time.
        LogMsg(LOG_ERROR, u"GmView: the error line's timer fired without the line");
        return;
    }
    FrameFadeOpacity(error, 1.0f, 0.0f, GM_VIEW_ERROR_SECONDS, FRAME_FADE_DESTROY);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_CHAT_MESSAGE:
            if (IGmView::HasRecord(msgId, p1)) ShowErrorLine(view, (const ChatLine*)p1);
            return true;
        case FRAME_MSG_TIMER:
            if (!p1 || ((const FrameTimerMsg*)p1)->timerId != GM_VIEW_TIMER_ERROR) return false;
            FadeErrorLine(view);
            return true;
        case FRAME_MSG_NOTIFY: return p1 && QuoteErrorLine((const FrameNotifyMsg*)p1);
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_ERRORS = {GM_VIEW_ERROR_CODES, std::size(GM_VIEW_ERROR_CODES), Handle};
