// The pump's side of input-method composition (WindowIme.cpp).
#pragma once

#include <cstdint>

#include "Platform/Window/Window.h"

namespace IWindow {

// A text-editing event: the daemon's pre-edit for the window is now text, with the caret
// start code points in. Posts the composition messages when the window composes.
void ImeTranslateEditing(HWindow window, const char* text, int32_t start);
// Committed text: true when it ended a pre-edit and was posted as a result string; false
// when it is plain typing (the caller posts it as characters).
bool ImeTranslateText(HWindow window, const char* text);

}  // namespace IWindow
