// The crash dialog's behaviour, apart from its window: the dialog state, what its controls
// show, and what the user's commands and the send timer do to them. The window (the view,
// ErrDlgView.cpp) shows the state and feeds these calls; the mail is sent only when the
// user presses the send button. One thread: the one that shows the dialog.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/ErrMail.h"

namespace IErr {

// The controls, by the ids of the dialog's layout.
enum ErrDlgControl : uint32_t {
    ERR_DLG_SEND = 1,  // the default button; during a send its caption counts down
    ERR_DLG_CANCEL = 2,
    ERR_DLG_EXPLANATION = 1000,  // text 2
    ERR_DLG_THANKS = 1001,       // text 3
    ERR_DLG_NOTES_LABEL = 1002,  // text 4
    ERR_DLG_REPORT = 1003,       // the report, shown with the details
    ERR_DLG_NOTES = 1004,
    ERR_DLG_REPLY = 1005,  // check box: include the reply address
    ERR_DLG_DETAILS = 1006,
};

// The dialog texts, by index.
enum ErrDlgText : uint32_t {
    ERR_DLG_TEXT_SEND,
    ERR_DLG_TEXT_CANCEL,
    ERR_DLG_TEXT_EXPLANATION,
    ERR_DLG_TEXT_THANKS,
    ERR_DLG_TEXT_NOTES_LABEL,
    ERR_DLG_TEXT_REPLY,
    ERR_DLG_TEXT_SENT,
    ERR_DLG_TEXT_FAILED,
    ERR_DLG_TEXT_COUNTDOWN,  // a format with one %u: the seconds left
    ERR_DLG_TEXT_DETAILS,
    ERR_DLG_TEXTS
};
// The text set with ErrSetDialogText, or its default when none (or an empty one) was set.
const char* ErrDlgGetText(uint32_t index);

constexpr uint32_t ERR_DLG_TIMER_MS = 50;       // how often a running send is looked at
constexpr uint32_t ERR_DLG_NOTES_CHARS = 512;   // the notes box's room
constexpr uint32_t ERR_DLG_NOTES_BYTES = 1536;  // the notes as UTF-8
constexpr int ERR_DLG_RESULT_SENT = 1;          // the dialog's results
constexpr int ERR_DLG_RESULT_CANCELLED = 2;

struct ErrDialogState {
    uint32_t attempts;      // sends started: the next one uses this endpoint
    HErrMail thread;        // the running or last send, or null
    uint32_t deadline;      // ms tick by which the send must have ended
    uint32_t secondsShown;  // in the countdown caption
    const char* kind;       // "Assertion", "Exception", "Deadlock"
    const char* file;
    int line;
    uint32_t bufferSize;
    const char* reportText;
    const char* title;  // the executable's file name

    // What the controls show.
    bool timerRunning;
    bool sendHidden;
    bool cancelHidden;
    bool replyHidden;
    bool replyDisabled;
    bool notesDisabled;
    bool detailsShown;
    char sendCaption[64];  // empty: text 0

    // Kept from the first send for the next endpoints.
    char notes[ERR_DLG_NOTES_BYTES];
    bool includeReply;

    const char* message;  // a message box the view shows now and then clears; or null
    bool ended;
    int result;

    void (*onShown)(void* param);  // called by the view once its window is up; may be null
    void* onShownParam;
};

void ErrDlgInit(ErrDialogState* state, const char* title, const char* kind, const char* file, int line,
                uint32_t bufferSize, const char* reportText);
// A control was used: the send, cancel or details button (the close box counts as
// cancel; details shows the report, or hides it again). notes is the notes box's UTF-8
// text and replyChecked the check box, as they are now; nowMs the millisecond tick.
void ErrDlgCommand(ErrDialogState* state, uint32_t control, const char* notes, bool replyChecked, uint32_t nowMs);
// The send timer, every ERR_DLG_TIMER_MS while state->timerRunning. When every endpoint
// has failed, the failure message comes and the form is as before the send: it can be
// closed, or sent again.
void ErrDlgTimer(ErrDialogState* state, uint32_t nowMs);
// The dialog is going: a send still running is stopped.
void ErrDlgDestroy(ErrDialogState* state);

// Shows the dialog over the state until it ends; false when no window could be made.
// The one function the window machinery replaces.
bool ErrDlgRun(ErrDialogState* state);

}  // namespace IErr
