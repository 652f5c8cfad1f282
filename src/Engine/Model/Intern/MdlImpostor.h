// Impostors: distant models drawn as one quad that faces the viewer and shows an image of
// the model from the nearest of eight horizontal directions. Instances of one geometry and
// skeleton whose forward lies in the same octant share one set of eight images, drawn on
// demand into rectangles of a fixed pool of texture sheets (MdlImpostorImage.cpp). Game
// thread only; the manager is process-wide and unlocked.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrSheet.h"
#include "Engine/Model/Intern/MdlData.h"

class CModel;

constexpr uint32_t MODEL_IMPOSTOR_ANGLES = 8;
constexpr int32_t IMP_FADE_TICKS = 150000;  // a full cross-fade: 1.5 s
enum : uint32_t { IMP_STATUS_NOT_AVAILABLE = 0, IMP_STATUS_AVAILABLE = 1 };

// One angle's image.
struct ImpostorTarget {
    float camera[3];
    int32_t useStamp;  // the model clock of the selections counted in useCount
    uint32_t useCount;
    uint32_t width, height;
    HGrMaterial mtl;
    HGrTexture renderTarget;
    uint32_t status;
    float rect[4];  // u0, v0, u1, v1 in its sheet
    int32_t maxFade;
};

struct ImpostorTargetSet {
    uint32_t hash;
    ModelGeom* geom;
    ModelSkel* skel;
    uint32_t octant, variant;
    bool onePass;  // the geometry has no layered materials
    bool usable;   // the file's cylinder and distance give a finite image: else never shown
    uint32_t count;  // impostors holding the set; 0: free
    uint32_t id;
    uint32_t numAngles;
    float position[3], forward[3];
    float bounds[4];  // min x, min y, max x, max y on the plane at depth
    float depth;
    ImpostorTarget targets[MODEL_IMPOSTOR_ANGLES];
};

struct Impostor {
    HGrModel quad;
    HGrMaterial quadMtl;  // what the quad shows now
    uint32_t numAngles;
    int32_t alpha;  // the alpha last given to the quad, -1 none yet
    uint32_t setId;
    float position[3];
    int32_t lastTime;
    int32_t fade;  // -1 until the first selection, then 0 (the model) to IMP_FADE_TICKS
    float tilt[2][4];
    uint32_t index;  // its own id; 0 while free
};

// Sheet pool counters (s_perfCounts).
enum : uint32_t {
    IMP_COUNTER_ONE_PASS, IMP_COUNTER_TWO_PASS, IMP_COUNTER_RENDERS, IMP_COUNTER_SMALL, IMP_COUNTER_LARGE,
    IMP_COUNTER_OTHER, IMP_COUNTER_TARGETS, IMP_COUNTERS
};

struct ImpostorManager {
    Array<Impostor*> impostors{64};          // [0] a placeholder: ids start at 1
    Array<uint32_t> freeImpostors{64};
    Array<ImpostorTargetSet*> sets{64};      // [0] a placeholder record
    Array<uint32_t> freeSets{64};
    Array<HGrTextureSheet> freeSheets{16};   // sheets that may have room, in order
    Array<HGrTextureSheet> fullSheets{16};
    bool enabled = false;
    bool targetsAllocated = false;
    uint32_t counters[IMP_COUNTERS] = {};
    HGrMaterial dummyMtl = nullptr;          // white, shown while a quad has no image
    uint32_t lastSceneCount = 0;
    int32_t lastRebalance = 0;
};
ImpostorManager& ImpostorGet();

// --- Records and selection (MdlImpostor.cpp) --------------------------------------------------

// A new impostor (never 0) of a geometry and skeleton at a placement, with numAngles views.
uint32_t ImpostorCreate(ModelGeom* geom, ModelSkel* skel, const float position[3], float forwardX, float forwardY,
                        float forwardZ, const float up[3], uint32_t numAngles, uint32_t variant);
// 0 is ignored (returns 0); else frees the impostor and returns 1.
uint32_t ImpostorDestroy(uint32_t id);
// The model's new placement (id 0 is ignored); another octant moves it to another set.
void ImpostorSetPlacement(uint32_t id, const float position[3], const float forward[3], const float up[3]);
// Whether impostors may be drawn at all now.
bool ImpostorsEnabled();
// The fade of an impostor: -1 until its first selection, then 0 (the model) to 150000.
int32_t ImpostorGetFade(uint32_t id);
// Chooses model or impostor for this frame; true when the quad is ready to draw. considered:
// the impostor took part in the choice.
bool ImpostorSelect(uint32_t id, const float eye[3], float distSq, int32_t now, uint32_t updateFlags, bool* considered);
// Splits opacity between quad and model by the fade; true when the quad alone shows.
bool ImpostorSetOpacity(uint32_t id, uint32_t opacity, uint32_t* modelOpacity);
// The impostor step of the model update: true when the impostor was drawn in the model's
// place (the update then ends).
bool ModelUpdateImpostor(CModel* model, Array<HGrModel>* grModels, uint32_t updateFlags);
// The octant (0-7) of a horizontal direction.
uint32_t ImpostorAngleIndex(float x, float y);
// Bounds (min x, min y, max x, max y) and depth of a cylinder's box seen by the image camera
// at distance L.
void ImpostorFitProjection(const MdlCylinder& cylinder, float distance, float bounds[4], float* depth);
// The set's quad back to the white material (the image went); used by the image code.
void ImpostorShowDummy(uint32_t setId);
// Drops one holder of a set; at none its images go and the set is freed.
void ImpostorReleaseTargetSet(uint32_t setId);

// --- Images (MdlImpostorImage.cpp) -------------------------------------------------------------

// Once a frame with the model clock before its advance.
void ImpostorFrameUpdate(int32_t now);
// Whether a free sheet has room for the angle's image; *status its state.
bool ImpostorGetStatus(uint32_t setId, uint32_t angle, uint32_t* status);
bool ImpostorAllocTarget(uint32_t setId, uint32_t angle);
void ImpostorReleaseTarget(uint32_t setId, uint32_t angle);
void ImpostorRenderAngle(uint32_t setId, uint32_t angle, uint32_t variant);
void ImpostorSheetsMoveFull();
void ImpostorSheetsMoveFree();
void ImpostorRebalance(int32_t now);
void ImpostorDeviceChanged();
