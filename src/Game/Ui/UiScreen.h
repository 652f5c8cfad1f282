// Screenshots: the root's screenshot key prepares the next frame (the interface hidden or
// kept), and once it is drawn the back buffer is written into "Screens" of the user-data
// folder as "tv001.jpg" to "tv999.jpg" (BMP with the "bmp" switch or when the JPEG fails);
// the chat says where. Interactive thread only.
#pragma once

#include <cstdint>

// Before the frame is rendered; nothing while a capture waits. keepUi false hides the
// hideable frames and suspends the agent views for the shot. In every shot the cursor is
// hidden, model animation forced on, and the frame drawn at full detail: map preferences 1
// and 2 at 3, shadow quality at least 3, full-detail textures in both display modes (the
// terrain takes the preferences at once).
void UiScreenPrepare(bool keepUi);
// After the frame was rendered (the root's FRAME_MSG_DRAWN); fatal without a prepared shot
// ("s_waitComplete"). A back buffer of no size writes and posts nothing; everything the shot
// changed is put back in every case.
void UiScreenCapture();
// Whether a prepared shot waits for its frame.
bool UiScreenIsWaiting();
// The next free name in the folder: after the highest number in use, else the lowest free
// one from 1 to 999. False (path empty) when the folder cannot be made or every number is
// taken. Names that are not "tv", three digits, '.' and three characters are not counted.
bool UiScreenMakePath(uint32_t chars, char16_t* path);

// What the chat is told: the file written (its path as string parameter) or no free name.
constexpr uint32_t UI_SCREEN_TEXT_SAVED = 1862, UI_SCREEN_TEXT_NO_NAME = 1863;
