// The placed props of a map: the Props chunk in its stripped and bloated forms, the set
// built from it, the outlines the path build takes from it and the queries the map, the
// path build and the sight build put to it. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Props/PropsData.h"
#include "Engine/Map/Services/MsMap.h"

struct MsProgress;

constexpr uint32_t PROPS_SIGNATURE = 0x39583392;
constexpr uint32_t PROPS_VERSION = 17;      // written
constexpr uint32_t PROPS_VERSION_ALT = 18;  // also read

// Create never fails. Import reads a bloated chunk; names is the map's string list (packed
// terminated strings ended by an empty one; null holds none). keepOutlines 1 keeps the
// outline arrays for the path build of the same load. Null (logged) for a chunk it cannot
// use, with nothing of it left allocated.
PropsSet* PropsCreate(const MapParams* params);
PropsSet* PropsImport(const MapParams* params, uint32_t bytes, const void* data, const char16_t* names,
                      uint32_t keepOutlines);
// Appends the bloated form of a stripped chunk, with every prop's outline computed from its
// model's collision data. False (logged) on malformed data or a model not yet on disk.
bool PropsBloat(uint32_t bytes, const void* data, const char16_t* names, MsProgress* progress, Array<uint8_t>* out);
void PropsDestroy(PropsSet* props);  // fatal: null ("props")

// The process-wide prop detail of sets made later (0 sets 1).
void PropsSetDetail(uint32_t detail);
void PropsSetFade(PropsSet* props, uint32_t enable);
// Where models made later for props flagged 0x20 take their cube map (blit texture 4) from;
// without a source they show their own texture.
void PropsSetCubeMapSource(PropsSet* props, PropsCubeMapProc source, void* user);

// Fills a prop and files it: always-visible props in their list, the others in the
// partition with the stored view radius, else the model's radius x scale, else 200.
void PropsPlace(PropsSet* props, const char16_t* modelName, float viewRadius, uint32_t flags, IProps::Prop* prop);

uint32_t PropsGetCount(const PropsSet* props);
// The prop at an index of the array (null for an empty entry). Fatal: past the array.
IProps::Prop* PropsGetProp(const PropsSet* props, uint32_t index);
int32_t PropsFindByKey(const PropsSet* props, uint32_t key);  // -1 when no prop has it

// Colour and effect: the table entries are shared by equal values; 0 is none.
void PropsSetColour(PropsSet* props, uint32_t index, const float values[5]);
void PropsSetEffect(PropsSet* props, uint32_t index, uint32_t userData, PropsEffectProc callback);

// The outline arrays kept by an import that followed a bloat.
const uint16_t* PropsGetOutlineOwners(const PropsSet* props, uint32_t* count);
void PropsGetOutlines(const PropsSet* props, Array<PropsOutlineVertex>* vertices, Array<MathVec2>* portalPoints);

struct PropsListEntry {
    const char16_t* modelName;
    float position[3];
    float forward[3];
    float up[3];
    float scale;
    uint32_t key;  // 0xFFFFFFFF when none
    uint32_t flags;
    uint32_t index;
};
void PropsList(const PropsSet* props, Array<PropsListEntry>* out);

// 1 with *distance shortened to the 2-D distance of the entry point when the ray meets the
// prop's bounding cylinder; 0 when the distance is below 0.1, the prop or its model's
// cylinder is unknown.
int PropsTestCylinder(const PropsSet* props, uint32_t index, const float origin[3], const float direction[3],
                      float* distance);

// The frame's view: the props in cells of the visibility masks (A the main pass, B the
// reflection pass; null: none) within the view distance of the camera, each once per list,
// and every always-visible prop in both.
void PropsUpdateView(PropsSet* props, const float eye[3], const float target[3], float viewDistance,
                     const uint32_t* maskA, const uint32_t* maskB);
// One frame of a prop's fade: while it hides the target it waits out its delay (1.5 s from
// full opacity), then fades to 0.2; once clear it waits until the delay is back to 0.5 and
// returns to full opacity. True when the opacity changed.
bool PropsFadeStep(IProps::Prop* prop, float seconds, bool occluding);
// Whether the prop may hide the camera's target this frame: fading on for the set and its
// model, a model taller than 36 (cylinder top), and the camera-to-target segment meeting its
// circle. The graphics models' ray test decides the rest.
bool PropsOccludes(const PropsSet* props, const IProps::Prop* prop, float cylinderTop);
// The prop's model, made once (the first frame it is seen) with its texture, surface, look,
// sequence and visualisation; the prop is then re-filed with the model's radius.
void PropsCreateModel(PropsSet* props, IProps::Prop* prop);
// The colour or effect entry of the prop blitted into its model's texture 2, else 1.
void PropsApplyLook(const PropsSet* props, IProps::Prop* prop);
// The look texture blitted afresh from its source, then the look the prop still has applied:
// what a removed colour or effect leaves behind.
void PropsRestoreLook(const PropsSet* props, IProps::Prop* prop);
// One list of the frame (the second-pass list when secondPass): models made where missing,
// advanced once per frame stamp (the main list staggered by seven factors) and their
// graphics models appended to models; the main list's 0x40 props also to second.
void PropsAnimate(PropsSet* props, uint32_t secondPass, float seconds, uint32_t frameStamp, Array<HGrModel>* models,
                  Array<HGrModel>* second);
// The fade of one drawn prop, its model's opacity set when it changed.
void PropsUpdateOpacity(PropsSet* props, float seconds, IProps::Prop* prop);
// 1 when the ray meets a graphics model the prop drew this frame (*distance shortened).
int PropsTestModels(const PropsSet* props, uint32_t index, const MathVec3* origin, const MathVec3* direction,
                    float* distance);
// A new handle to the prop's model (the caller closes it) or its file name; null when none yet.
HModel PropsGetModel(const PropsSet* props, uint32_t index);
const char16_t* PropsGetModelName(const PropsSet* props, uint32_t index);
void PropsPlaySequence(PropsSet* props, uint32_t index, uint32_t sequenceId, uint32_t flags);
void PropsUpdateBlitTexture(PropsSet* props, uint32_t index, uint32_t blitTexId);
// The height of the prop's collision layer (0-based here) under a disc of the radius, cast
// from 12000 above the point; 0 when the prop has no model or nothing is below.
int PropsQueryAltitude(const PropsSet* props, uint32_t index, uint32_t layer, const MathVec3* point, float radius,
                       float* altitude);
// The nearest prop of this frame's visible list the ray meets within *distance (shortened),
// with its index and 1-based layer; 0 with both 0 when none.
int PropsPick(const PropsSet* props, const MathVec3* origin, const MathVec3* direction, float* distance,
              int32_t* propIndex, int32_t* propLayer);
// Sets the current mode's value on every prop model (texture mode 0 again when leaving 5).
void PropsApplyVisMode(const PropsSet* props, uint32_t previousMode);
// The debug visualisation: modes 0 to 6 in turn, and the value a prop shows in a mode.
void PropsCycleVisMode(PropsSet* props);
uint32_t PropsVisValue(uint32_t mode, uint32_t flags);

// The outline build of a bloat, over the records just written (48 bytes each plus 8 per
// hand-drawn point): writes every record's view radius and fills the three arrays. False
// (logged) on short data, a name outside the list or a model not yet on disk.
bool PropsBuildOutlines(uint32_t count, uint32_t bytes, uint8_t* records, const char16_t* names,
                        MsProgress* progress, std::vector<PropsOutlineVertex>* vertices,
                        std::vector<uint16_t>* owners, std::vector<PropsOutlineVertex>* portalPoints);

// The string list's entries in order.
void PropsIndexNames(const char16_t* names, std::vector<const char16_t*>* index);
// The key model names are filed under: compared without case.
std::u16string PropsLowerName(const char16_t* name);
