// Test knobs of the chat filter: forget every loaded list, and load the player's own lists
// from profile text instead of the file (the fuzz target's way in).
#pragma once

#include <cstdint>

void ChatFilterTestReset();
// The text as the contents of "ChatFilter.ini" (with its byte-order mark), at most `chars`
// units; the file is not looked at again until the test resets.
void ChatFilterTestLoadUserText(const char16_t* text, uint32_t chars);
