// Clouds: particle systems simulated on the CPU and drawn as dynamic geometry (GrDynamic.h).
// Emitters follow transforms the caller moves every frame (bones of a model) and release
// particles at a fixed period along the smooth path their transform took in the frame; the
// particles move under a mass-scaled force, gravity and drag, may cross planes where they
// bounce, slow, stick or die, and die when their lifetime runs out. Drawing turns each into
// a camera-facing quad or triangle (or a quad flat in the world's XY plane) coloured and
// sized by ramps over its age, optionally stepping through a flip-book texture.
// Interactive thread only. Randomness comes from the thread's RandCrt. The caller closes the
// handle; the cloud keeps references to its rebirth cloud and its emitters' models.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrRange.h"

HANDLE_TYPE(HGrCloud);  // access key 'grgm'

// A range as callers give it; min <= max or the call is fatal ("range.min <= range.max").
struct GrCloudMinMax {
    float min, max;
};

// --- Creation and emitters -----------------------------------------------------------------
// Misuse is fatal: a lifetime or mass whose min is not above 0, a period not above 0, a
// probability without a rebirth cloud, an unknown shape or obstacle type when it is used.

// size: the particle size; force is divided by each particle's mass, gravity is not; drag
// is a velocity-proportional deceleration per second; lifetime in seconds. The rebirth
// cloud is only kept (a reference) with its probability: nothing is reborn into it.
HGrCloud GrCloudCreate(int32_t transformIndex, float size, const MathVec3* force, const MathVec3* gravity, float drag,
                       GrCloudMinMax lifetime, float rebirthProbability, HGrCloud rebirthCloud, uint32_t flags);
// Returns the emitter's index. period: seconds between particles. spread is read by the
// shape; inherit scales the emitter's own velocity, outward the offset from its path,
// jitter is the length of a random velocity; mass > 0. A {0, 0} range is off (no draw).
uint32_t GrCloudAddEmitter(HGrCloud cloud, uint32_t shape, float period, GrCloudMinMax spread,
                           const MathVec3* baseVelocity, GrCloudMinMax inherit, GrCloudMinMax outward,
                           GrCloudMinMax jitter, GrCloudMinMax mass);
// The model whose submodel surfaces a GR_CLOUD_SHAPE_SURFACE emitter emits from (null: from
// its path). submodelCount > 0 and submodels non-null always; an index past the emitters is
// ignored.
void GrCloudSetEmitterModel(HGrCloud cloud, uint32_t emitter, HGrModel model, uint32_t submodelCount,
                            const uint32_t* submodels);
// Copies the current world transform into the emitter (an index past the emitters is
// ignored). Before the first update it also moves the emitter's last position there, so the
// first update sees no jump from the origin.
void GrCloudSetEmitterTransform(HGrCloud cloud, uint32_t emitter);
// The obstacles become exactly these: planes {nx, ny, nz, d} (n not normalised; in front is
// n·p + d > 0), GR_CLOUD_OBSTACLE_* types and damping factors. count 0 removes all.
void GrCloudSetObstacles(HGrCloud cloud, uint32_t count, const float (*planes)[4], const uint32_t* types,
                         const float* factors);

// --- Simulation ----------------------------------------------------------------------------

// Advances by dt seconds (>= 0) and runs the emitters whose enabled flag is set (one per
// emitter, enabledCount of them). ignored is not read. Returns 1 when particles remain.
uint32_t GrCloudUpdate(HGrCloud cloud, float dt, const float* ignored, uint32_t enabledCount, const uint32_t* enabled);
// Final: the emitters go (and their models' references); returns the seconds until the last
// live particle dies, 0 when there is none.
float GrCloudStop(HGrCloud cloud);

// --- Drawing (GrCloudDraw.cpp) ---------------------------------------------------------------
// Ramps are resampled once here; key times are seconds of age and must not decrease. Both
// ramps hold one entry per 1/60 s of the longest lifetime, at most 256.

// keyCount > 0. One key with no scale ramp: every particle that colour.
void GrCloudSetColorRamp(HGrCloud cloud, uint32_t keyCount, const float* times, const uint32_t* colors);
// keyCount > 0. One key: no ramp, every particle of size scales[0]; else the size (and the
// bound's padding) becomes the largest key.
void GrCloudSetScaleRamp(HGrCloud cloud, uint32_t keyCount, const float* times, const float* scales);
// Draws quads whose texture steps through cellCount cells of a cellsAcross × cellsDown
// grid from firstCell on, framesPerSecond cells per second of age. cellsAcross, cellsDown
// and cellCount must not be 0 (fatal).
void GrCloudSetFlipbook(HGrCloud cloud, uint32_t cellsAcross, uint32_t cellsDown, uint32_t firstCell,
                        uint32_t cellCount, float framesPerSecond);

// --- Records -------------------------------------------------------------------------------------

constexpr uint32_t GR_CLOUD_QUAD_GEOMETRY = 0x1;  // a quad per particle instead of a triangle
constexpr uint32_t GR_CLOUD_FLAT_QUADS = 0x2;     // quads flat in the world's XY plane (sets 0x1)

enum : uint32_t {
    GR_CLOUD_SHAPE_RING = 0,       // radius spread in the transform's first two rows
    GR_CLOUD_SHAPE_LINE = 1,       // spread along row 0
    GR_CLOUD_SHAPE_SURFACE = 2,    // a vertex of the emitter model's submodel
    GR_CLOUD_SHAPE_RECTANGLE = 3,  // half sizes: spread max along row 0, spread min along row 1
    GR_CLOUD_SHAPE_SPHERE = 4,     // a random vector of spread length
    GR_CLOUD_SHAPES
};

enum : uint32_t {
    GR_CLOUD_OBSTACLE_BOUNCE = 0,  // mirrored at the plane, then damped
    GR_CLOUD_OBSTACLE_PASS = 1,    // through, damped
    GR_CLOUD_OBSTACLE_STICK = 2,   // stops at the crossing for good
    GR_CLOUD_OBSTACLE_ABSORB = 3,  // dies
    GR_CLOUD_OBSTACLES
};

// 16-bit indices reach 16384 quads; larger clouds draw their quads without indices.
constexpr uint32_t GR_CLOUD_MAX_INDEXED_QUADS = 16384;

struct GrCloudEmitter {
    uint32_t shape;
    float timer;  // towards the next particle; starts at the period
    float period;
    GrRange spread;
    MathVec3 baseVelocity;
    GrRange inherit, outward, jitter, mass;
    MathVec3 lastPosition;  // at the last emission
    MathVec3 lastVelocity;
    GrModel* model;  // counted, or null
    Array<uint32_t> submodels;
    GrMatrix transform;
};

struct GrCloudParticle {
    MathVec3 position, velocity;
    MathVec3 acceleration;  // fixed at birth (obstacles may take parts away)
    float inverseMass;
    float age, lifetime;
    uint32_t variant;  // 0 to 15: the turn of a flat quad
};

struct GrCloudObstacle {
    MathVec3 normal;
    float d;
    uint32_t type;
    float factor;
};

struct GrCloudFlipbook {
    uint32_t cellsAcross, cellsDown, firstCell, cellCount;
    float framesPerSecond;
    Array<float> cells;  // (u, v) × 4 corners per cell
};

class CIGrCloud : public CIGrGeometry {
public:
    ~CIGrCloud() override;
    uint32_t GetVertexFvf() override;
    // World-space vertices (the cloud applies transforms[0] itself), sorted back to front
    // when the draw flags ask; 16-bit indices for quads.
    void Output(uint32_t vertexCount, void* vertexDest, uint32_t destFvf, uint32_t indexCount, uint16_t* indexDest,
                const GrMatrix* transforms, const GrFrustum* frustum, uint32_t* outTransformed,
                uint32_t drawFlags) override;
    uint32_t GetIndexCount() override;
    uint32_t GetVertexCount() override;

    uint32_t m_updated = 0;
    MathVec3 m_force = {};
    MathVec3 m_gravity = {};
    float m_drag = 0;
    GrRange m_particleLifetime = {};
    uint32_t m_rebirthProbability = 0;    // of 32767
    CIGrCloud* m_rebirthCloud = nullptr;  // counted
    uint32_t m_flags = 0;
    GrCloudFlipbook* m_flipbook = nullptr;
    Array<GrCloudEmitter*> m_emitters{1};
    Array<GrCloudParticle> m_particleArray{4};
    Array<GrCloudObstacle> m_obstacles;
    Array<uint32_t> m_colorRamp;
    Array<float> m_scaleRamp;
    float m_size = 0;
    float m_rampRate = 0;  // ramp entries per second of age
};

CIGrCloud* IGrCloudFromHandle(HGrCloud cloud);  // fatal for none or another kind
