// Weapon streaks: a fading ribbon behind a moving model (a swung weapon, a flying
// projectile). While young a streak samples two edge points on its model at its class's
// rate and joins each edge to the one before by a textured quad; every quad fades at the
// class's rate, and the streak ends once all have faded and no more are due. All live
// streaks sit in one list that the agent views' model gathering updates each frame.
// Game thread only; the reference counts are atomic all the same (CRefObj).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

HANDLE_TYPE(HStreak);  // type name "HStreak", no access key

// No handle is made: the list alone owns the streak.
constexpr uint32_t AV_STREAK_NO_HANDLE = 0x1;
// Streaks last less than this (server flight times and attack intervals reach it).
constexpr float AV_STREAK_MAX_DURATION = 60.0f;
// The action point id of the two edge points a model offers its streaks.
constexpr uint32_t AV_STREAK_EDGE_POINT = 0x5D820664;

// A streak of the class (below STREAK_CLASSES, fatal otherwise) behind `source` (the streak
// keeps a handle of its own) that makes its quads over `duration` seconds. Without the
// model's edge points, allowOriginFallback takes a vertical edge 10 units high through the
// model's origin. Null for a null model, a duration that is not in (0, 60), a model that
// offers no edge or has no valid position, and with AV_STREAK_NO_HANDLE; otherwise the
// caller closes the handle, which does not end the streak.
HStreak AvStreakCreate(uint32_t streakClass, HModel source, float duration, uint32_t flags,
                       bool allowOriginFallback);
// Updates every streak by `elapsed` seconds in list order; those finished leave the list,
// the others' models are appended (the list keeps owning them: valid until the next
// collection or map end) and given the current frustum. Whether any model was appended.
bool AvStreakCollect(float elapsed, Array<HGrModel>* models);
// Map end: the list lets go of every streak. A streak whose handle is still open lives on
// until that handle is closed.
void AvStreakDestroyAll();
