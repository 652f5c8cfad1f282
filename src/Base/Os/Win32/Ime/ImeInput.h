// The input-method layer (Korean, Chinese and Japanese text input) as the OS input layer
// and the edit controls call it. The OS input layer hands it every window message before
// queuing, takes messages through it, and lets it translate its own messages. The game
// thread only. So far no input method is attached: messages pass through untouched and
// nothing is composed.
#pragma once

#include <cstdint>

// The OS input layer's records (OsInputTypes.h). That layer sits above this one and calls
// it, so they are only named here; no input method reads them yet.
struct OsInputMsg;
struct OsInputEvent;
struct WindowHandle;
typedef WindowHandle* HWindow;
struct WindowMsg;

// Sees every message of the game window before it is queued; the OS input layer returns
// the answer from the window procedure (non-zero: keep the message from default processing).
uint32_t ImeInputFilterMessage(const OsInputMsg* osMsg);
// Whether a message is waiting for the thread, without taking it.
bool ImeInputPeekMessage(WindowMsg* msg);
// Takes the next message, waiting for one: 0 for WM_QUIT, -1 when none can arrive, else 1.
// *consumed is true when the input method took the message (it is then not dispatched).
int32_t ImeInputGetMessage(WindowMsg* msg, bool* consumed);
// The input method's window messages and its own messages 0x8004 to 0x800A into events;
// false when they give none. A null record is fatal ("osMsg").
bool ImeInputTranslateMessage(const OsInputMsg* osMsg, OsInputEvent* event);
bool ImeInputTranslateAppMessage(const OsInputMsg* osMsg, OsInputEvent* event);
// The game window got or lost the keyboard focus (before the focus event is made).
void ImeInputSetFocus(HWindow window);
void ImeInputKillFocus(HWindow window);

// The device window's life: the input method starts before the window exists, attaches to
// it once made, and lets go of it when it is destroyed. The back ends tell it whether the
// device runs full screen after every change of the device's surface.
void ImeInputInit();
void ImeInputAttach(HWindow window);
void ImeInputDetach(HWindow window);
void ImeInputSetFullScreen(bool fullScreen);

// The device's input-method operations on its window: off and on again, closing a
// candidate list, choosing a candidate (and moving the list's page to it), cancelling or
// completing the composition. Nothing is composed yet, so there is nothing to act on.
void ImeInputDisable(HWindow window);
void ImeInputEnable(HWindow window);
void ImeInputCloseCandidates(HWindow window, uint32_t list);
void ImeInputSelectCandidate(HWindow window, uint32_t list, uint32_t candidate);
void ImeInputSelectCandidatePage(HWindow window, uint32_t list, uint32_t candidate);
void ImeInputCancelComposition(HWindow window);
void ImeInputCompleteComposition(HWindow window);

// From the edit and candidate-list controls.
void ImeInputPressPageDown();
void ImeInputPressPageUp();
// The focused edit's text (chars with the terminator), for the input method's copy.
void ImeInputSetText(const char16_t* text, uint32_t chars);
// The edit's layout and selection, for the text-services path; 0 without it.
uint32_t ImeInputSetTextRect(int32_t a, int32_t b, int32_t c, int32_t d);
uint32_t ImeInputSetSelection(uint32_t a, uint32_t anchor, uint32_t caret);
