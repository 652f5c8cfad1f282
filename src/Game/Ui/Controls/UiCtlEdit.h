// The game's text fields: the engine edit and auto-complete edit with the game's look on
// top. The fields keep the engine's editing, selection, caret, password and input-method
// rules and only draw: frame art that follows the focus, the caret and selection in the
// game's colours, the input-method indicator, the game's candidate and reading windows and
// the auto-complete list's panel and rows. Windows create fields by procedure. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base CtlEditProc; pushes UiCtlEditBoxProc on creation.
void UiCtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Base CtlEditAutoCompleteProc; pushes UiCtlEditBoxProc on creation and sets the list up
// with the game's rows and panel.
void UiCtlEditAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The pushed class that draws an edit's parts and answers its draw and class requests.
void UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The auto-complete list (base: the game's view) and its rows (base CtlTextSelectableProc).
void UiCtlAutoListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlSelectTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The input method's candidate window (base CtlImeCandProc) and reading window (base
// CtlImeReadingProc), both on the game's panel art.
void UiCtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The input-method indicator's image (of the 24 cut from its art) for the event layer's
// input-method language and status, or UI_CTL_EDIT_NO_INDICATOR. A status of 0x10000 or
// more carries a Chinese input mode in its high half.
constexpr int32_t UI_CTL_EDIT_NO_INDICATOR = -1;
constexpr uint32_t UI_CTL_EDIT_INDICATOR_IMAGES = 24;
int32_t UiCtlEditIndicatorImage(uint32_t language, uint32_t status);
