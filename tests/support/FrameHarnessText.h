// Coded text in UI tests: a coded string (Engine/Text) shown as readable "id{params}" text,
// so a test can assert what a frame was told to display without string files. Numbers are
// decimal, literal strings quoted, nested coded strings rendered the same way, segments
// joined by "+": text 12 with the number 5 and text 7 nested is "12{5,7{}}".
#pragma once

#include <string>

// "<bad>" for a string that is not well formed.
std::string FrameTestReadableText(const char16_t* coded);
