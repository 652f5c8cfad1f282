// The character info panel of the select screen (its child 14, "Info"): the selected
// character's name, campaign, level, location, professions, kind and four status icons, read
// from the character's summary. Created with the name as its create parameter and refreshed
// with UI_CH_INFO_MSG_REFRESH; the screen reads the values it needs back. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiChInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The panel's backdrop, pushed on it by the screen with UI_CH_INFO_BACK_DRAW: an art quad
// over the panel reaching 36 units below it.
void UiChInfoBackProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_CH_INFO_BACK_DRAW = 0x1;

// Control messages; p2 -> u32 answer (fatal without it).
enum : uint32_t {
    UI_CH_INFO_MSG_GET_CHAPTER = 85,      // -1 when the summary is not usable
    UI_CH_INFO_MSG_IS_PVP = 86,
    UI_CH_INFO_MSG_GET_PRIMARY = 87,      // 11: none
    UI_CH_INFO_MSG_GET_SECONDARY = 88,    // 11: none
    UI_CH_INFO_MSG_SUMMARY_VALID = 89,
    UI_CH_INFO_MSG_REFRESH = 90,          // p1 = the character's name
};

// Children: text lines and the four mode icons.
enum : uint32_t {
    UI_CH_INFO_CAMPAIGN = 0,
    UI_CH_INFO_LEVEL = 1,
    UI_CH_INFO_LOCATION = 2,
    UI_CH_INFO_NAME = 3,
    UI_CH_INFO_PROFESSIONS = 4,
    UI_CH_INFO_INVALID = 5,
    UI_CH_INFO_KIND = 6,
    UI_CH_INFO_ICON_FIRST = 7,
    UI_CH_INFO_ICONS = 4,
};
constexpr uint32_t UI_CH_INFO_NO_PROFESSION = 11;
