// The diagnostics' entry and the dialog's behaviour: its three modes and the messages the
// test thread sends it. Without a screen the tests run to their end under no dialog.
#include "Net/DiagLib/DiagLib.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Base/Rtl/Err.h"
#include "Base/Services/Url.h"
#include "Net/DiagLib/DiagInternal.h"

namespace {

using namespace IDiag;

// Carries the test thread's news to the thread that waits for it and turns it into dialog state.
// The listener callbacks post to a locked queue; the dialog's loop takes messages from it and
// hands them to DiagDlgOnMessage, while a run without a window sleeps on the condition variable
// until the finishing message. Cancelling takes two steps: the button only asks, and the dialog
// ends when the test thread answers.
struct Message {
    uint32_t message, a, b;
};
std::mutex s_lock;
std::condition_variable s_posted;
std::deque<Message> s_messages;  // under s_lock

void DiagOnRow(void*, uint32_t test, bool done) { DiagDlgPost(DIAG_MSG_ROW, test, done); }

// A cancelled run ends the dialog at once; a complete one only changes its mode, leaving it open
// for the results button.
void DiagOnFinished(void*, bool cancelled) {
    if (cancelled) DiagDlgPost(DIAG_MSG_CANCELLED, 0, 0);
    else DiagDlgPost(DIAG_MSG_MODE, DIAG_DLG_FINISHED, 0);
}

// Without a dialog: the whole run, waited for here.
void DiagRunHeadless(const char16_t* logPath) {
    DiagListener listener = DiagDlgListener();
    DiagTestsStart(logPath, &listener);
    for (;;) {
        std::unique_lock<std::mutex> hold(s_lock);
        // The condition is checked before sleeping, so a message posted earlier is not missed.
        s_posted.wait(hold, [] { return !s_messages.empty(); });
        Message m = s_messages.front();
        s_messages.pop_front();
        // Row messages are just dropped here, as there is no row to show them.
        if (m.message == DIAG_MSG_CANCELLED || (m.message == DIAG_MSG_MODE && m.a == DIAG_DLG_FINISHED)) break;
    }
    DiagTestsStop();
}

}  // namespace

void IDiag::DiagDlgPost(uint32_t message, uint32_t a, uint32_t b) {
    std::lock_guard<std::mutex> hold(s_lock);
    s_messages.push_back(Message{message, a, b});
    s_posted.notify_all();
}

bool IDiag::DiagDlgTake(uint32_t* message, uint32_t* a, uint32_t* b) {
    std::lock_guard<std::mutex> hold(s_lock);
    if (s_messages.empty()) return false;
    *message = s_messages.front().message;
    *a = s_messages.front().a;
    *b = s_messages.front().b;
    s_messages.pop_front();
    return true;
}

IDiag::DiagListener IDiag::DiagDlgListener() { return DiagListener{DiagOnRow, DiagOnFinished, nullptr}; }

void IDiag::DiagDlgInit(DiagDlgState* state) {
    state->mode = DIAG_DLG_RUNNING;
    for (const char*& row : state->rowState) row = "";
    state->buttonText = "&Cancel";
    state->buttonDisabled = false;
    state->ended = false;
    state->result = DIAG_RESULT_NONE;
}

void IDiag::DiagDlgButton(DiagDlgState* state) {
    switch (state->mode) {
        case DIAG_DLG_RUNNING:
            DiagTestsCancel();
            state->buttonDisabled = true;
            state->buttonText = "Canceling";
            state->mode = DIAG_DLG_CANCELLING;
            break;
        case DIAG_DLG_FINISHED:
            state->ended = true;
            state->result = DIAG_RESULT_VIEW;
            break;
        default: break;  // cancelling: the test thread ends the dialog
    }
}

void IDiag::DiagDlgQuit(DiagDlgState* state) {
    if (state->mode != DIAG_DLG_FINISHED) {
        // While running this cancels; while already cancelling it changes nothing, and the dialog
        // waits for the thread's answer.
        DiagDlgButton(state);
        return;
    }
    state->ended = true;
    state->result = DIAG_RESULT_CANCELLED;
}

void IDiag::DiagDlgOnMessage(DiagDlgState* state, uint32_t message, uint32_t a, uint32_t b) {
    switch (message) {
        case DIAG_MSG_CANCELLED:
            state->ended = true;
            state->result = DIAG_RESULT_CANCELLED;
            break;
        case DIAG_MSG_ROW:
            if (a < DIAG_TESTS) state->rowState[a] = b ? "Complete" : "Testing...";
            break;
        case DIAG_MSG_MODE:
            // This can follow a cancel: when the button is pressed after the thread has last
            // checked for it, the run still counts as complete, and the disabled button comes back
            // for the results.
            if (a == DIAG_DLG_FINISHED) {
                state->mode = DIAG_DLG_FINISHED;
                state->buttonText = "&View results";
                state->buttonDisabled = false;
            }
            break;
        default: break;
    }
}

uint32_t DiagRun(const char16_t* logPath) {
    {
        std::lock_guard<std::mutex> hold(s_lock);
        // The queue outlives a run; a finishing message left in it would end the next headless
        // wait before its tests were done.
        s_messages.clear();
    }
    DiagDlgState state;
    DiagDlgInit(&state);
    if (!DiagDlgRun(logPath, &state)) {
        DiagRunHeadless(logPath);
        return DIAG_RESULT_NONE;
    }
    if (state.result == DIAG_RESULT_VIEW) UrlOpen(logPath);
    return state.result;
}

const char16_t* DiagGetLogName() { return u"NetworkDiag.log"; }
