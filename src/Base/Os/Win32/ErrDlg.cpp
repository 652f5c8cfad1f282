// The crash dialog's state machine: sends that move from one report endpoint to the next
// when one fails or passes its deadline, the countdown on the send button, and the end.
#include "Base/Os/Win32/ErrDlg.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

using namespace IErr;

void ErrDlgShowCountdown(ErrDialogState* state, uint32_t nowMs) {
    int32_t left = (int32_t)(state->deadline - nowMs);
    uint32_t seconds = left > 0 ? (uint32_t)left / 1000 : 0;
    if (seconds == state->secondsShown && state->sendCaption[0]) return;
    state->secondsShown = seconds;
    StrPrintfA(state->sendCaption, arrsize(state->sendCaption), ErrDlgGetText(ERR_DLG_TEXT_COUNTDOWN), seconds);
}

// Starts the send to the next endpoint; false, starting nothing, when every one was tried.
bool ErrDlgStartSend(ErrDialogState* state, uint32_t nowMs) {
    const ErrMailConfig* config = ErrMailGetConfig();
    if (state->attempts >= config->endpointCount) return false;
    ErrMailClose(state->thread);
    state->thread = nullptr;
    const ErrMailEndpoint& endpoint = config->endpoints[state->attempts++];
    if (state->attempts == 1) state->timerRunning = true;
    state->thread = ErrReportMailSend(state->title, endpoint.text, state->kind, state->file, state->line, state->notes,
                                      state->bufferSize, state->reportText, false, state->includeReply);
    state->deadline = nowMs + endpoint.timeoutMs;
    state->sendCaption[0] = 0;
    ErrDlgShowCountdown(state, nowMs);
    return true;
}

void ErrDlgEnd(ErrDialogState* state, int result) {
    state->ended = true;
    state->result = result;
}

}  // namespace

namespace IErr {

void ErrDlgInit(ErrDialogState* state, const char* title, const char* kind, const char* file, int line,
                uint32_t bufferSize, const char* reportText) {
    MemZero(state, sizeof(*state));
    state->title = title;
    state->kind = kind;
    state->file = file;
    state->line = line;
    state->bufferSize = bufferSize;
    state->reportText = reportText;
}

void ErrDlgCommand(ErrDialogState* state, uint32_t control, const char* notes, bool replyChecked, uint32_t nowMs) {
    switch (control) {
        case ERR_DLG_SEND: {
            // Pressed again during the countdown, the button stops the send and the dialog.
            if (state->timerRunning) {
                ErrDlgEnd(state, ERR_DLG_RESULT_CANCELLED);
                return;
            }
            if (state->sendHidden || state->attempts) return;
            state->cancelHidden = true;
            state->replyHidden = true;
            state->includeReply = replyChecked;
            state->replyDisabled = true;
            // As the notes box would hand them over: at most 512 UTF-16 units, then UTF-8.
            char16_t wide[ERR_DLG_NOTES_CHARS];
            StrUtf8ToUnicode(wide, notes ? notes : "", arrsize(wide));
            StrUnicodeToUtf8(state->notes, wide, arrsize(state->notes));
            state->notesDisabled = true;
            ErrDlgStartSend(state, nowMs);
            return;
        }
        case ERR_DLG_CANCEL: ErrDlgEnd(state, ERR_DLG_RESULT_CANCELLED); return;
        case ERR_DLG_DETAILS: state->detailsShown = !state->detailsShown; return;
        default: return;
    }
}

void ErrDlgTimer(ErrDialogState* state, uint32_t nowMs) {
    if (!state->timerRunning) return;
    ErrDlgShowCountdown(state, nowMs);
    // A send that could not even start has failed.
    uint32_t code = state->thread ? ErrMailGetExitCode(state->thread) : 1;
    if (code == 0) {
        state->timerRunning = false;
        state->sendHidden = true;
        state->message = ErrDlgGetText(ERR_DLG_TEXT_SENT);
        ErrDlgEnd(state, ERR_DLG_RESULT_SENT);
        return;
    }
    if (code == ERR_MAIL_RUNNING && (int32_t)(nowMs - state->deadline) < 0) return;
    if (ErrDlgStartSend(state, nowMs)) return;
    // Every endpoint failed. The form comes back as it was, so the user can close the
    // dialog, or send again from the first endpoint; with the buttons hidden, a window
    // manager without a close box would leave no way out.
    ErrMailClose(state->thread);
    state->thread = nullptr;
    state->timerRunning = false;
    state->attempts = 0;
    state->sendCaption[0] = 0;
    state->cancelHidden = false;
    state->replyHidden = false;
    state->replyDisabled = false;
    state->notesDisabled = false;
    state->message = ErrDlgGetText(ERR_DLG_TEXT_FAILED);
}

void ErrDlgDestroy(ErrDialogState* state) {
    ErrMailClose(state->thread);
    state->thread = nullptr;
    state->timerRunning = false;
}

}  // namespace IErr
