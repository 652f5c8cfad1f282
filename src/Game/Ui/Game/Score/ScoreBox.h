// Score boxes: up to six small panels the server describes during competitive missions, each
// with a team-tinted icon, a title, an optional clock and a bottom line, kept by the mission
// client's score table and announced by MISSION_NOTIFY_SCORE_SET and _REMOVED. The host, a
// child of the mission status panel, makes one box per id and arranges them along the edge of
// the screen it sits at: a row of three with a row of two in the same place and a sixth box
// beside the row, away from the edge, or the same turned upright when the host is taller than
// wide. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

struct MsnScoreEntry;

// The host (a game controller); each box is its child with the box id as child code.
void ScoreBoxHostProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One box. Create parameter and message 85: const ScoreBoxData*.
void ScoreBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct ScoreBoxData {
    uint32_t id;
    const MsnScoreEntry* entry;  // the mission client's record
};
constexpr uint32_t SCORE_BOX_MSG_SET = 85;

// Record flags (the entry's flags word).
constexpr uint32_t SCORE_BOX_FLAG_TITLE_STYLE = 0x1;  // the title in text style 10
constexpr uint32_t SCORE_BOX_FLAG_CLOCK = 0x2;
constexpr uint32_t SCORE_BOX_FLAG_TIP = 0x4;  // the box is a tooltip owner

enum : uint32_t {
    SCORE_BOX_CHILD_GLOW = 0,
    SCORE_BOX_CHILD_ICON = 1,
    SCORE_BOX_CHILD_CLOCK = 2,
    SCORE_BOX_CHILD_TITLE = 3,
    SCORE_BOX_CHILD_TEXT = 4,
};
constexpr float SCORE_BOX_ICON_SIDE = 52.0f;

// Whether an icon index shows an image (0 to 10, 14, 16 and 17 do).
bool ScoreBoxHasIcon(uint32_t icon);

// The host's placement bits: its centre right of the screen's middle, above it, and the host
// taller than wide.
constexpr uint32_t SCORE_BOX_HOST_RIGHT = 0x1, SCORE_BOX_HOST_UPPER = 0x2, SCORE_BOX_HOST_VERTICAL = 0x4;
// Where box `id` (0 to 5) goes in a host of w x h: the rect a box of height `boxHeight` takes,
// from the host's client bottom-left corner. False for an id past the six places.
bool ScoreBoxHostPlace(uint32_t id, uint32_t bits, float w, float h, float boxHeight, MathRect* out);
