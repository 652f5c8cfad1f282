// The options window's general page: the languages, the chat filter, the clock, the
// pre-game scene, the floater and camera sliders and the general check boxes. Each control
// shows its preference and writes it at once. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page's procedure (a game window class); no create parameter.
void DlgOptGeneralProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes of the controls the other modules and tests name.
enum : uint32_t {
    DLG_OPT_GENERAL_CHECK_FIRST = 7,  // the check boxes are 7 to 30
    DLG_OPT_GENERAL_CHECK_KOREAN_RATINGS = 12,
    DLG_OPT_GENERAL_CHECK_LAST = 30,
    DLG_OPT_GENERAL_HEADER = 34,
    DLG_OPT_GENERAL_LANGUAGES = 35,
    DLG_OPT_GENERAL_LANGUAGES_AUDIO = 36,
    DLG_OPT_GENERAL_FILTER = 37,
    DLG_OPT_GENERAL_CLOCK = 4,
    DLG_OPT_GENERAL_PREGAME_SCENE = 6,
    DLG_OPT_GENERAL_FLOATER_SCALE = 38,
    DLG_OPT_GENERAL_CAMERA_FOV = 39,
    DLG_OPT_GENERAL_CAMERA_ROTATE = 40,
};
// The audio list's first item: the audio follows the text language.
constexpr uint32_t DLG_OPT_GENERAL_AUDIO_MATCH_TEXT = 0xFFFF;
// Broadcast after the chat filter changed: p1 -> the new level (u32).
constexpr uint32_t UI_MSG_CHAT_FILTER_CHANGED = 0x1000013F;
