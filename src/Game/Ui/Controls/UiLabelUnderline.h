// The label underline class: pushed on a caption (a static text), it draws the underline art
// beneath the caption's text, as the character-creation pages' captions show it. It changes
// nothing else of the caption. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiLabelUnderlineProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_LABEL_UNDERLINE_ART = 164469;  // 512 x 32, the titles' underline
constexpr float UI_LABEL_UNDERLINE_HEIGHT = 8.0f;    // the strip under the text
