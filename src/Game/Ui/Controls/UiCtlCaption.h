// The caption class: pushed on a pane, it draws a title strip along the pane's top edge with
// the frame's title (and its hotkey text, when it has one and the mouse drives the UI) and
// keeps the pane's contents 20 units below it. It keeps no state of its own; the texts are
// the frame's title part. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

// Pushed with FramePushClass (frame, UiCtlCaptionProc, 0).
void UiCtlCaptionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr float UI_CTL_CAPTION_HEIGHT = 20.0f;
constexpr uint32_t UI_CTL_CAPTION_TEXT_COLOR = 0xFFDCDCDC;
constexpr uint32_t UI_CTL_CAPTION_MAX_CHARS = 64;  // the strip's text with the hotkey, as the dialog titles keep it

// The strip's text: the title, or "title  [hotkey]" when a hotkey text is given and the
// gamepad does not drive the UI (its glyphs stand for keys then); at most
// UI_CTL_CAPTION_MAX_CHARS characters.
std::u16string UiCtlCaptionText(const char16_t* title, const char16_t* hotkey, bool gamepad);
// Adds the frame's strip text (UiCtlCaptionText of its title and hotkey text, the gamepad
// state now) to `layer`, on one line centred on the box's height, in
// UI_CTL_CAPTION_TEXT_COLOR with text style `style`. Nothing for an empty text or box. Only
// inside the frame's content build of that layer. Shared by the caption and the dialog
// class, whose titles differ only in style, box and layer.
void UiCtlCaptionAddText(uint32_t frameId, const MathRect& box, uint32_t style, uint32_t layer);
