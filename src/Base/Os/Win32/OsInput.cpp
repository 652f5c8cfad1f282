#include "Base/Os/Win32/OsInput.h"

#include <cstring>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInputInternal.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Platform/Window/Window.h"

// The queue of raw records, the message pump and the input providers. Records are queued
// as they arrive and translated when popped, so the event loop sees them in order with the
// state of the moment it reads them. Positions and marks count records.

namespace {

Array<OsInputMsg> s_queue;
uint32_t s_read;
int32_t s_closeMark = -1;  // the queued WM_CLOSE record, -1 when none
uint32_t s_frameMarks[2];  // the queue's end at the last two flips, used alternately
uint32_t s_flip;

struct ProviderRecord {
    COsInputProvider* provider;
    int32_t priority;
};
Array<ProviderRecord> s_providers;

void QueueEmpty() {
    s_queue.SetCount(0);
    s_read = 0;
    s_closeMark = -1;
    s_frameMarks[0] = s_frameMarks[1] = 0;
}

}  // namespace

uint32_t OsInputHandleMessage(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_TOUCH) return IOs::OsInputHandleTouch(window, wParam, lParam);
    OsInputMsg record = {window, message, wParam, lParam, 0};
    if (message == WM_INPUT && !IOs::OsInputRawToMotion(&record)) return 0;
    uint32_t result = ImeInputPreFilter(window, message, wParam, lParam);
    uint32_t at = s_queue.Add(record);
    if (message == WM_CLOSE) s_closeMark = (int32_t)at;
    return result;
}

void OsInputQueueEvent(const OsInputMsg* osMsg) {
    ASSERT(osMsg);
    s_queue.Add(*osMsg);
}

bool OsInputPopEvent(OsInputEvent* osMsg) {
    ASSERT(osMsg);
    bool found = false;
    while (!found && s_read < s_queue.Count()) {
        // A copy: translating may queue more records and move the queue.
        OsInputMsg record = s_queue[s_read++];
        found = OsInputTranslateMessage(&record, osMsg);
    }
    if (s_read == s_queue.Count()) QueueEmpty();
    return found;
}

void OsInputFlipQueue(HWindow window) {
    uint32_t mark = s_flip;
    s_flip ^= 1;
    uint32_t drop = s_read > s_frameMarks[mark] ? s_read : s_frameMarks[mark];
    if (drop > s_queue.Count()) drop = s_queue.Count();
    bool closeDropped = s_closeMark >= 0 && (uint32_t)s_closeMark < drop;
    uint32_t left = s_queue.Count() - drop;
    // Records the reader never reached may carry the input method's blocks.
    for (uint32_t i = s_read; i < drop; ++i) ImeInputDiscard(s_queue[i].message, s_queue[i].lParam);
    if (drop) {
        memmove(s_queue.Ptr(), s_queue.Ptr() + drop, (size_t)left * sizeof(OsInputMsg));
        s_queue.SetCount(left);
    }
    s_read -= drop < s_read ? drop : s_read;
    s_frameMarks[mark ^ 1] -= drop < s_frameMarks[mark ^ 1] ? drop : s_frameMarks[mark ^ 1];
    s_frameMarks[mark] = left;
    if (s_closeMark >= 0) s_closeMark = closeDropped ? -1 : s_closeMark - (int32_t)drop;
    // An unread close request still closes the window.
    if (closeDropped) WindowDestroy(window);
}

bool OsPumpOneMessage(bool* quit) {
    WindowMsg msg;
    if (!ImeInputPeekMessage(&msg)) return false;
    bool consumed = false;
    int32_t got = ImeInputGetMessage(&msg, &consumed);
    if (got < 0) return false;
    if (got == 0) {
        *quit = true;
        return true;
    }
    if (consumed) return true;
    // Characters come as their own messages from the window system, so there is no key
    // translation step; x86-64 does float math in SSE, so no precision to guard either.
    WindowDispatchMessage(&msg);
    return true;
}

void OsInputAddProvider(COsInputProvider* provider, int32_t priority) {
    ASSERT(provider);
    uint32_t count = s_providers.Count();
    uint32_t at = 0;
    while (at < count && s_providers[at].priority >= priority) ++at;
    s_providers.AddRaw(1);
    ProviderRecord* p = s_providers.Ptr();
    memmove(p + at + 1, p + at, (size_t)(count - at) * sizeof(ProviderRecord));
    p[at] = {provider, priority};
}

void OsInputRemoveProvider(COsInputProvider* provider) {
    uint32_t count = s_providers.Count();
    for (uint32_t i = 0; i < count; ++i) {
        if (s_providers[i].provider != provider) continue;
        ProviderRecord* p = s_providers.Ptr();
        memmove(p + i, p + i + 1, (size_t)(count - i - 1) * sizeof(ProviderRecord));
        s_providers.SetCount(count - 1);
        return;
    }
}

void OsInputBroadcast(OsInputSink sink, void* param) {
    for (uint32_t i = 0; i < s_providers.Count(); ++i) s_providers[i].provider->Broadcast(sink, param);
}

static COsInputProvider* OsInputOskProvider() {
    for (uint32_t i = 0; i < s_providers.Count(); ++i)
        if (s_providers[i].provider->SupportsOsk()) return s_providers[i].provider;
    return nullptr;
}

uint32_t OsInputOskShow(const OsInputRect* rect) {
    COsInputProvider* provider = OsInputOskProvider();
    return provider ? provider->OskShow(rect) : 0;
}

void OsInputOskHide() {
    if (COsInputProvider* provider = OsInputOskProvider()) provider->OskHide();
}

namespace {

void QueueFromIme(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    OsInputMsg record = {window, message, wParam, lParam, 0};
    OsInputQueueEvent(&record);
}

// The input method of the user's locale: its input language decides whether edits take
// compositions at all.
uint32_t LocaleImeLanguage() {
    switch (OsGetCodePageClass()) {
        case 2: return IME_LANG_KOREAN;
        case 3: return IME_LANG_CHT;
        case 4: return IME_LANG_CHS;
        case 5: return IME_LANG_JAPANESE;
        default: return IME_LANG_NONE;
    }
}

}  // namespace

void OsInputImeStart() { ImeInputStart(QueueFromIme, LocaleImeLanguage()); }

void OsInputImeSetText(const char16_t* text, uint32_t chars) { ImeInputSetText(text, chars); }
void OsInputImeSetCaretRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    ImeInputSetCaretRect(left, top, right, bottom);
}
void OsInputImeSetSelection(uint32_t active, uint32_t first, uint32_t second) {
    ImeInputSetSelection(active, first, second);
}
void OsInputImePressPageDown() { ImeInputPressPageDown(); }
void OsInputImePressPageUp() { ImeInputPressPageUp(); }

// A desktop without a media-centre shell has nothing to launch.
int OsLaunchMediaCenter() { return 0; }
