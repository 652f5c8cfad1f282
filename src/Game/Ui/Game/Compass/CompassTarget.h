// The living content of the compass: a coloured dot per nearby agent through seven filter
// groups, the highlight on the current target, the player's arrow while the compass does not
// turn, and the active quest's goal, on the map or pointing from the rim. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassInt.h"

class CCompassTarget;

CCompassTarget* CompassTargetCreate(const ICompass::Rect& rect);  // takes the active quest's goal
void CompassTargetSetRect(CCompassTarget* target, const ICompass::Rect& rect);
void CompassTargetFree(CCompassTarget* target);
void CompassTargetUpdate(CCompassTarget* target, ICompass::Vec2 centre, ICompass::Vec2 rotation, ICompass::Vec2 facing,
                         float dt);
// A goal at +infinity clears it.
void CompassTargetSetGoal(CCompassTarget* target, uint32_t quest, float x, float y);
void CompassTargetClearGoal(CCompassTarget* target);
uint32_t CompassTargetGetGoalQuest(const CCompassTarget* target);  // 0xFFFFFFFF: none

struct CompassTargetDot {
    uint32_t agent;
    uint32_t style;   // 0 plain, 1 dimmed, 2 the second shape
    uint32_t colour;  // ARGB after the style
    ICompass::Vec2 frame;
};
uint32_t CompassTargetDotCount(const CCompassTarget* target);
CompassTargetDot CompassTargetGetDot(const CCompassTarget* target, uint32_t index);
bool CompassTargetHighlightShown(const CCompassTarget* target, ICompass::Vec2* at);
bool CompassTargetArrowShown(const CCompassTarget* target, ICompass::Vec2* at);

struct CompassTargetGoalView {
    bool shown;
    bool onRim;
    uint32_t alpha;
    ICompass::Vec2 frame;
    float size = 1.0f;   // the arrow's size factor: it throbs on the rim, pulses inside
    float angle = 0.0f;  // radians about -z: the direction, plus the spin inside the disc
};
CompassTargetGoalView CompassTargetGetGoal(const CCompassTarget* target);
