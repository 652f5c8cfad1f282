// The placed props as the map front end and the map's per-frame update call them: lookup by
// id, ray and altitude queries, pausing, the detail mode's multiplier, the update and the
// draw. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Props/PropsData.h"
#include "Engine/Map/Services/MsMap.h"

HANDLE_TYPE(HModel);

// The prop's index, -1 when no prop has the id.
int32_t PrFindById(const PropsSet* props, uint32_t id);
// The nearest prop hit along the ray within *distance (shortened), with its index and
// layer; 0 when none.
int PrIntersectRay(PropsSet* props, const MathVec3& start, const MathVec3& direction, float* distance,
                   int32_t* propIndex, int32_t* layer);
// The altitude of a prop layer at (x, y) from a start altitude within radius; 0 when none.
int PrQueryAltitude(PropsSet* props, int32_t propIndex, int32_t layer, float x, float y, float start, float radius,
                    float* altitude);
// A new handle to the prop's model (the caller closes it), or null.
HModel PrGetModel(PropsSet* props, int32_t propIndex);
// The setters of a prop by index (negative indexes do nothing):
// - state: a non-zero value switches the registered state effect on with the value as its
//   user data (a team token for the game's team texture), 0 switches it off and restores the
//   texture; without a registered effect every state is off;
// - animation: plays the prop's sequence;
// - colour: the record's five words are the five colour-adjust floats, bit for bit;
// - value (layer, 0): clears the colour and blits layer 1 or 2 afresh; other values do nothing.
void PrSetStateEffect(PropsEffectProc effect);  // process-wide
void PrSetPropState(PropsSet* props, int32_t propIndex, uint32_t value);
void PrSetPropAnimation(PropsSet* props, int32_t propIndex, uint32_t value, uint32_t flags);
void PrSetPropColor(PropsSet* props, int32_t propIndex, const uint32_t* record);
void PrSetPropValue(PropsSet* props, int32_t propIndex, uint32_t layer, uint32_t value);
void PrSetActive(PropsSet* props, uint32_t active);
uint32_t PrIsActive(const PropsSet* props);
void PrSetScale(float scale);  // process-wide; the detail mode sets 2
float PrGetScale();
// The frame's view lists from the map's visibility masks (main and reflection pass) of the
// level PrGetVisLevel names.
void PrUpdate(PropsSet* props, const MathVec3& eye, const MathVec3& target, float viewDistance, const uint32_t* mask,
              const uint32_t* reflectionMask);
uint32_t PrGetVisLevel(const PropsSet* props);
// Pass 0 the main view, 1 the reflection.
void PrRender(PropsSet* props, uint32_t pass, float time, uint32_t frameCount, Array<HGrModel>* models,
              Array<HGrModel>* extra);
