// The world map's state and the operations on its places (location tags, player marker,
// inset, quest markers, travel) that its frame procedure (GmMapWorld.cpp) calls; the places
// are GmMapWorldPlaces.cpp. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapWorldCore.h"

struct CGmMapView;

namespace IGmMapWorld {

struct GmMapWorld {
    uint32_t frame = 0;
    uint32_t world = 0;
    GmMapWorldCore core;
    CGmMapView* view = nullptr;
    bool offWorld = false;
    bool insetButton = false;
    GmMapRect missionRect = {};
    uint32_t questShown = 0;
};

void SetCursor(GmMapWorld* w, uint32_t file, uint32_t hot);
// The player's position on the world map (the last known one while the agent is not valid).
MathVec2 PlayerPos(GmMapWorld* w);
// A map point in the world map's frame pixels.
MathVec2 Frame(GmMapWorld* w, const MathVec2& p);

// Location tags: styles and input by the view, placement, fades and the refresh (with
// culling to the margin around the view, or without).
void SetTagStyles(GmMapWorld* w);
void PlaceTags(GmMapWorld* w);
void FadeTags(GmMapWorld* w, float from, float to, float seconds);
void UpdateTags(GmMapWorld* w, bool cull);
void PlacePlayer(GmMapWorld* w);
void PlaceInset(GmMapWorld* w);
void OpenInset(GmMapWorld* w);
void ToggleInset(GmMapWorld* w);
void SetQuestMarkers(GmMapWorld* w, uint32_t quest, uint32_t mission, const MathVec2& m);
// The children's notifications: buttons, travel dialogs, the inset, tags.
void OnChild(GmMapWorld* w, const FrameNotifyMsg& n);

}  // namespace IGmMapWorld
