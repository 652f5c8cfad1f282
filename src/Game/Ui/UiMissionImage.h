// The mission picture: a square picture of a mission (its loading picture from the mission
// data) with an optional caption and frame art, and the picture material it is made of.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrModel.h"

// Creation parameter: UiMissionImageParam (MISSIONS, or none: no picture until message 85).
void UiMissionImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct UiMissionImageParam {
    uint32_t mission;
};
constexpr uint32_t UI_MISSION_IMAGE_MSG_SET_MISSION = 85;  // p1 = mission index
// Frame styles: no frame art; no caption.
constexpr uint32_t UI_MISSION_IMAGE_STYLE_NO_ART = 0x1000;
constexpr uint32_t UI_MISSION_IMAGE_STYLE_NO_CAPTION = 0x2000;
constexpr uint32_t UI_MISSION_IMAGE_CHILD_IMAGE = 0, UI_MISSION_IMAGE_CHILD_CAPTION = 1;
constexpr uint32_t UI_MISSION_IMAGE_DEFAULT_FILE = 164483;  // mission 0's picture
constexpr uint32_t UI_MISSION_IMAGE_TEXT_CAPTION = 691;

// The picture material of an archive file (file 0: one magenta colour); the caller closes it.
HGrMaterial UiMissionImageCreateMaterial(uint32_t fileId);
// The picture file a mission shows: 164483 for mission 0, else word 5 of its client data; 0
// (logged) for an index outside the mission table, which shows no picture.
uint32_t UiMissionImageGetFile(uint32_t mission);
