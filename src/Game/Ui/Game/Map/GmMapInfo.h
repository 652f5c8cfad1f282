// The map info and travel dialog: the place the player picked on the world map, the district
// or port to travel to, the alliance that holds it, and the translucent wedge that joins the
// dialog to the place. Travel is the parent's: the dialog notifies it, and the parent asks
// for the destination. Interactive thread (the wedge's geometry is pure).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

struct GuildCliTerritory;

// The wedge from the point p (in the dialog's coordinates) to the dialog's rectangle: four
// vertices (p, then the near corner, the far corner along x, the far corner along y) and up
// to two triangles: one when p lies above or below the dialog, one when it lies left or
// right of it. Returns the index count (0, 3 or 6): none while p lies inside.
uint32_t GmMapInfoWedge(const MathVec2& p, const MathRect& dialog, MathVec2 vertices[4], uint16_t indices[6]);

// The create parameter (FrameCreate's parameter points at it): the place's mission and the
// point on the parent that the wedge reaches.
struct GmMapInfoParam {
    uint32_t mission;
    float x, y;
};
// Where travel goes (message GM_MAP_INFO_MSG_GET_DESTINATION writes it into p2).
struct GmMapTravelDestination {
    uint32_t language;  // GM_MAP_INFO_NO_LANGUAGE: none
    int32_t district;   // 0: any; -1 before the first choice
    uint32_t mission;
    int32_t territory;  // GM_MAP_INFO_NO_TERRITORY: none
};
constexpr uint32_t GM_MAP_INFO_NO_LANGUAGE = 18;
constexpr int32_t GM_MAP_INFO_NO_TERRITORY = 7;

void GmMapInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The frame of the holder's tabard: the tabard with a frame of art around it.
void GmMapInfoTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_MAP_INFO_MSG_GET_DESTINATION = 85;  // -, GmMapTravelDestination*
constexpr uint32_t GM_MAP_INFO_NOTIFY_TRAVEL = 7;         // to the parent
enum : uint32_t {
    GM_MAP_INFO_CHILD_BORDER = 0,
    GM_MAP_INFO_CHILD_CANCEL = 1,
    GM_MAP_INFO_CHILD_TRAVEL = 2,
    GM_MAP_INFO_CHILD_DISTRICT = 3,
    GM_MAP_INFO_CHILD_GAP_PORTS = 4,
    GM_MAP_INFO_CHILD_LIST_PORTS = 5,
    GM_MAP_INFO_CHILD_IMAGE = 6,
    GM_MAP_INFO_CHILD_TABARD = 7,
    GM_MAP_INFO_CHILD_DESC = 8,
    GM_MAP_INFO_CHILD_TXT_PORTS = 9,
    GM_MAP_INFO_CHILD_TITLE = 10,
};

// The description of a place: its own text, or for an outpost the holder (alliance, faction
// and count) or the note that none is known, before it. `holder` may be null.
void GmMapInfoDescription(uint32_t mission, const GuildCliTerritory* holder, Array<char16_t>* out);
