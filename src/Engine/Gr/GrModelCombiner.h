// The model combiner: turns a model's world transforms (set by index: bones, parts of a
// placed object) into one matrix per geometry group. A group follows one to four world
// transforms; with several, its matrix is their component-wise mean. The combiner lays out
// a table in which every world transform has a slot, compiles an instruction stream that
// fills each group's matrix from those slots, runs it when a transform changed, and
// derives the groups' and submodels' bounds from the result. Interactive thread only: the
// build and save/restore scratch arrays are shared by all models.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrMatrix.h"

class CIGrGeometry;
struct GrSubmodel;

// Closes each of the four instruction classes (four-, three-, two-transform means, copies).
constexpr uint32_t GR_COMBINE_END = 0xFFFFFFFF;

struct GrCombinerDynaset {
    CIGrGeometry* geometry;
    uint32_t boundIndex;  // its first group's entry in m_combinedBound
};

struct GrSphere {
    float x, y, z, r;
};

class GrCombiner {
public:
    GrCombiner() = default;
    GrCombiner(const GrCombiner&) = delete;
    GrCombiner& operator=(const GrCombiner&) = delete;

    Array<GrCombinerDynaset> m_dynasetToBound{4};
    Array<GrBound> m_combinedBound{8};  // per group, in the geometry's own space
    uint32_t m_combinedDirty = 0;
    Array<uint32_t> m_combinedRange{8};  // submodel count + 1: submodel i owns [i], [i + 1])
    Array<GrMatrix> m_combined{8};       // groups first, then unshared world transforms
    Array<GrSphere> m_combinedTransformedBound{8};
    Array<uint32_t> m_instructions{16};
    Array<uint32_t> m_worldToCombined{8};  // world transform index -> m_combined slot
};

// --- Building and running --------------------------------------------------------------------

// Lays out the slots and compiles the instructions for `count` submodels; marks it dirty.
// A geometry group with no transform or more than four is fatal (the program's own
// geometry objects check their group tables when they are made).
void IGrCombinerBuild(GrCombiner* combiner, GrSubmodel* submodels, uint32_t count);
// Runs the instructions when dirty, refreshes dynamic geometry bounds, and writes every
// group's transformed sphere and every submodel's world bound. tag names the model in logs.
void IGrCombinerUpdate(GrCombiner* combiner, GrSubmodel* submodels, uint32_t count, uint32_t tag);
// Deep copy (cloning a model).
void IGrCombinerCopy(GrCombiner* dest, const GrCombiner* source);
void IGrCombinerClear(GrCombiner* combiner);

// --- World transforms ------------------------------------------------------------------------

// Stores matrix as world transform index. A matrix with shear is fatal; one with an
// infinite or NaN row length or a translation of 1e6 or more is logged (the first 8 times
// in the process) and replaced by identity. An index past the model's transforms is fatal.
void IGrCombinerSetTransform(GrCombiner* combiner, uint32_t index, const GrMatrix* matrix, uint32_t tag);
void IGrCombinerResetTransform(GrCombiner* combiner, uint32_t index);
// The slot of world transform index, as last stored or combined (no update runs).
const GrMatrix* IGrCombinerGetTransform(const GrCombiner* combiner, uint32_t index);
// Around a rebuild: save every world transform, then put back as many as the new layout has.
void IGrCombinerSaveTransforms(const GrCombiner* combiner);
void IGrCombinerRestoreTransforms(GrCombiner* combiner);
// A submodel's group matrices: *count of them from *matrices on.
void IGrCombinerGetSubmodelTransforms(GrCombiner* combiner, uint32_t submodel, uint32_t* count,
                                      GrMatrix** matrices);

// Rejected world transforms since start (the log stops after 8). For tests and reports.
uint32_t IGrCombinerGetBadTransformCount();
