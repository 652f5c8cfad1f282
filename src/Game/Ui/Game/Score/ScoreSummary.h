// The score summary: the banner the game view shows (its child 111) with one white text, or
// two team-coloured texts side by side, flashing a side whose text changes. Created with the
// character client's CharCliNoteTwoTexts payload and sent message 85 with each later one.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void ScoreSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t SCORE_SUMMARY_MSG_SET = 85;
enum : uint32_t {
    SCORE_SUMMARY_CHILD_A = 0,
    SCORE_SUMMARY_CHILD_B = 1,
    SCORE_SUMMARY_CHILD_FLASH_A = 2,
    SCORE_SUMMARY_CHILD_FLASH_B = 3,
    SCORE_SUMMARY_CHILD_SINGLE = 4,
};
