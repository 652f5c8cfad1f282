// The compass's own models beneath what the party puts on it: the rose, the terrain disc, the
// agent dots with the target's highlight and the player's arrow, the quest goal's arrow, the
// map markers' icon sheets and the flag buttons' backdrop. Each rebuild sets them into their
// content layers from what the compass's pieces computed in their update. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassInt.h"

class CCompassMap;
class CCompassMarker;
class CCompassTarget;
class CCompassScene;

constexpr uint32_t COMPASS_LAYER_GROUND = 4;   // backdrop, terrain, dots, player arrow
constexpr uint32_t COMPASS_LAYER_ROSE = 5;
constexpr uint32_t COMPASS_LAYER_GOAL = 8;     // goal arrow and target highlight
constexpr uint32_t COMPASS_LAYER_MARKERS = 9;
// What moves every frame: the dots, the goal and the markers.
constexpr uint32_t COMPASS_LIVING_LAYERS =
    (1u << COMPASS_LAYER_GROUND) | (1u << COMPASS_LAYER_GOAL) | (1u << COMPASS_LAYER_MARKERS);

struct CompassSceneInput {
    ICompass::Rect rect;
    ICompass::Vec2 centre;
    ICompass::Vec2 rotation;
    ICompass::Vec2 facing;
    const CCompassMap* map;
    const CCompassTarget* targets;
    const CCompassMarker* markers;
    bool buttons;  // the flag buttons exist: their backdrop shows
    float buttonSide;
    bool observer;  // the player's arrow of observers
};

CCompassScene* CompassSceneCreate();
void CompassSceneFree(CCompassScene* scene);
// Inside FRAME_MSG_CONTENT_BUILD: the models of the layers being rebuilt.
void CompassSceneBuild(CCompassScene* scene, uint32_t frameId, uint32_t layers, const CompassSceneInput& in);
// How many models the last build set into a layer (0..9).
uint32_t CompassSceneModelCount(const CCompassScene* scene, uint32_t layer);
