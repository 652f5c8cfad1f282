// The combiner's layout, instruction stream, update and world transforms.
#include "Engine/Gr/GrModelCombiner.h"

#include <cmath>
#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"

namespace {

// A group's key in the first pass: fewer transforms win, then the higher group number.
// Keys of one-transform groups are at most ONE_TRANSFORM_KEY.
constexpr uint32_t ONE_TRANSFORM_KEY = 0x1000000;
// The log of rejected transforms stops after this many: a broken animation sets the same
// bad matrix every frame.
constexpr uint32_t BAD_TRANSFORM_LOG_LIMIT = 8;
// A world translation this far out is a broken transform, not a place in the world.
constexpr float MAX_TRANSLATION = 1000000.0f;
// The single-precision third the three-transform mean multiplies by.
constexpr float ONE_THIRD = 0.33333334f;

// Counts every rejected transform, including those past the log limit.
uint32_t s_badTransformCount = 0;
Array<uint32_t> s_buildKeys{64};       // build scratch, shared by all models
// One array for all combiners, so a second save overwrites the first before it is restored.
Array<GrMatrix> s_savedTransforms{64};  // save/restore scratch

// How a submodel's geometry describes its groups.
struct GroupTable {
    uint32_t groupCount;
    const uint32_t* counts;   // per group
    const uint32_t* indices;  // counts[g] world indices per group, in group order
    uint32_t indexCount;
    uint32_t worldCount;  // world transforms referenced: the highest index + 1
};

GroupTable GroupsOf(const GrSubmodel& sub) {
    GroupTable t;
    if (sub.geoset) {
        t.groupCount = IGrGeosetGetGroupCount(sub.geoset);
        IGrGeosetGetGroupTransforms(sub.geoset, &t.counts, &t.indices);
        // The length of the whole index table, against which ForEachGroup checks its running
        // offset.
        t.indexCount = sub.geoset->m_data->m_groupTransformIndex.Count();
        t.worldCount = IGrGeosetGetTransformCount(sub.geoset);
    } else {
        CIGrGeometry* g = sub.dynamicGeometry;
        t.groupCount = g->m_groupCount;
        GrGeometryGetTransformTables(g, &t.counts, &t.indices);
        t.indexCount = g->m_transformIndex.Count();
        t.worldCount = g->m_transformRange;
    }
    return t;
}

// Walks every group of every submodel in order: fn(global group, transform count, indices).
template <typename Fn>
void ForEachGroup(GrSubmodel* submodels, uint32_t count, Fn fn) {
    // Group numbers run on across submodels, matching m_combinedRange: submodels of 2 and 3 groups
    // are numbered 0 to 1 and 2 to 4. The index offset restarts at each submodel because each
    // geometry has its own table.
    uint32_t group = 0;
    for (uint32_t s = 0; s < count; ++s) {
        GroupTable t = GroupsOf(submodels[s]);
        uint32_t offset = 0;
        for (uint32_t g = 0; g < t.groupCount; ++g, ++group) {
            uint32_t n = t.counts[g];
            ASSERT_TEXT(n, "transformCount");
            ASSERT_TEXT(n <= 4, "transformCount <= 4");
            ASSERT_TEXT(offset + n <= t.indexCount, "offset + transformCount <= indexCount");
            fn(group, n, t.indices + offset);
            offset += n;
        }
    }
}

// Without rotation or scale a bound keeps its radius and only its centre moves, by the fourth
// column. Shear is not tested because IGrCombinerSetTransform refuses it.
bool TranslationOnly(const GrMatrix& m) { return !(m.flags & (GR_MATRIX_ROTATION | GR_MATRIX_SCALE)); }

void ReportBadInstruction(const GrCombiner* c, uint32_t at, uint32_t tag) {
    const uint32_t total = c->m_instructions.Count();
    LogMsgA(LOG_ERROR, "GrCombiner: Invalid combine instruction at %u of %u for model 0x%x", at, total, tag);
    // Holds the longest dump: 26 characters of heading and 8 words of 9 characters make 98.
    char line[160];
    int used;
    uint32_t from, to;
    // A long stream is dumped from the failing word, at most 8 words: of 20 words failing at 15,
    // words 15 to 19. When at equals total nothing follows the heading.
    if (total > 7) {
        used = snprintf(line, sizeof line, "GrCombiner: Instructions: ");
        from = at;
        to = at + 8 < total ? at + 8 : total;
    } else {
        used = snprintf(line, sizeof line, "GrCombiner: All instructions: ");
        from = 0;
        to = total;
    }
    for (uint32_t i = from; i < to; ++i)
        used += snprintf(line + used, sizeof line - used, "%08x ", c->m_instructions[i]);
    LogMsgA(LOG_ERROR, "%s", line);
}

// Runs the four classes; false (and reported) at an entry naming a slot outside the table.
bool RunInstructions(GrCombiner* c, uint32_t tag) {
    const uint32_t* words = c->m_instructions.Ptr();
    const uint32_t total = c->m_instructions.Count();
    const uint32_t slots = c->m_combined.Count();
    GrMatrix* m = c->m_combined.Ptr();
    uint32_t at = 0;
    // An entry is a destination slot followed by its source slots. It doesn't store how many
    // sources it has: that follows from the number of end marks passed, so the stream needs all
    // four marks even where a class is empty.
    for (uint32_t sources = 4; sources >= 1; --sources) {
        for (;;) {
            if (at >= total) {
                ReportBadInstruction(c, at, tag);
                return false;
            }
            if (words[at] == GR_COMBINE_END) {
                ++at;
                break;
            }
            // An entry takes sources + 1 words, so its last is at + sources. This test comes first
            // so that the slot check below reads no word past the stream.
            bool inside = at + sources < total;
            for (uint32_t k = 0; inside && k <= sources; ++k) inside = words[at + k] < slots;
            if (!inside) {
                ReportBadInstruction(c, at, tag);
                return false;
            }
            const uint32_t* e = words + at;
            // The result is built apart from the table because a group's slot may also hold one of
            // its sources; writing elements in place would alter that source before its flags are
            // read.
            GrMatrix out;
            if (sources == 1) {
                out = m[e[1]];
            } else {
                // Every source weighs the same, so the result is the plain mean of the matrices,
                // element by element.
                const float scale = sources == 4 ? 0.25f : sources == 3 ? ONE_THIRD : 0.5f;
                out.flags = 0;
                for (uint32_t r = 0; r < 3; ++r)
                    for (uint32_t col = 0; col < 4; ++col) {
                        float sum = 0;
                        for (uint32_t k = 1; k <= sources; ++k) sum += m[e[k]].m[r][col];
                        out.m[r][col] = sum * scale;
                    }
                // The mean takes the flags of all its sources, so one rotated or scaled source is
                // enough to send the group down the full transform path in the update.
                for (uint32_t k = 1; k <= sources; ++k) out.flags |= m[e[k]].flags;
            }
            m[e[0]] = out;
            at += sources + 1;
        }
    }
    return true;
}

}  // namespace

// --- Build ---------------------------------------------------------------------------------------

void IGrCombinerBuild(GrCombiner* c, GrSubmodel* submodels, uint32_t count) {
    // 1. Group ranges and the world transform count.
    uint32_t worldCount = 0;
    // One entry more than the submodels, so that submodel s owns groups [s] up to but not
    // including [s + 1]. Submodels of 2 and 3 groups give 0, 2, 5.
    c->m_combinedRange.SetCountExact(count + 1);
    c->m_combinedRange[0] = 0;
    for (uint32_t s = 0; s < count; ++s) {
        GroupTable t = GroupsOf(submodels[s]);
        if (t.worldCount > worldCount) worldCount = t.worldCount;
        c->m_combinedRange[s + 1] = c->m_combinedRange[s] + t.groupCount;
    }
    // The total number of groups. Slots 0 to range - 1 of the table belong to the groups, in
    // order, so a model without groups cannot be built.
    const uint32_t range = c->m_combinedRange[count];
    ASSERT_TEXT(range, "combinedTransformRange");

    // 2, 3. Each world transform points at the group with the fewest transforms using it.
    c->m_worldToCombined.SetCount(worldCount);
    s_buildKeys.SetCount(worldCount);
    // The fill value loses to every real key and also marks a transform that no group uses.
    for (uint32_t w = 0; w < worldCount; ++w) c->m_worldToCombined[w] = s_buildKeys[w] = 0xFFFFFFFF;
    uint32_t totalTransformCount = 0;
    ForEachGroup(submodels, count, [&](uint32_t g, uint32_t n, const uint32_t* worlds) {
        totalTransformCount += n;
        // Group 5 with one transform gets 0x1000000 - 5 = 0xFFFFFB, group 2 with two gets
        // 0x1FFFFFE, so the lower key is group 5. Among groups of equal size the higher number
        // wins, which makes the chosen group the last of them to run. The order holds while group
        // numbers stay below 0x1000000.
        uint32_t key = (n << 24) - g;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t w = worlds[k];
            if (key < s_buildKeys[w]) {
                s_buildKeys[w] = key;
                c->m_worldToCombined[w] = g;
            }
        }
    });

    // 4. Slots: a one-transform group stores its transform; a transform only blended shares
    // its best group's slot unless a lower one already does; the rest get slots past the groups.
    uint32_t nextFree = range;
    // Counts one-transform groups whose slot receives the world transform directly and which
    // therefore need no instruction.
    uint32_t directPlacements = 0;
    for (uint32_t w = worldCount; w-- > 0;) {
        uint32_t g = c->m_worldToCombined[w];
        if (s_buildKeys[w] <= ONE_TRANSFORM_KEY) {
            ++directPlacements;
        } else if (g == 0xFFFFFFFF) {
            // A transform that no group uses still gets a slot of its own, so setting it cannot
            // disturb a group's matrix.
            c->m_worldToCombined[w] = nextFree++;
        } else {
            bool shared = false;
            // Only one transform may live in a group's slot. Counting down, the lower entries
            // still hold their first-pass choice, so the lowest transform that chose this group
            // keeps the slot.
            for (uint32_t lower = 0; lower < w && !shared; ++lower) shared = c->m_worldToCombined[lower] == g;
            if (shared) c->m_worldToCombined[w] = nextFree++;
        }
    }

    // 5. The table and the stream's size.
    c->m_combined.SetCountExact(nextFree);
    // A build discards all world transforms: each slot is zero, not identity, until it is set.
    // Saving before and restoring after can carry them across.
    MemZero(c->m_combined.Ptr(), c->m_combined.Bytes());
    ASSERT_TEXT(range >= directPlacements, "combinedTransformRange >= directPlacements");
    ASSERT_TEXT(totalTransformCount >= range, "totalTransformCount >= combinedTransformRange");
    // Each group takes a destination and its sources, each direct placement saves a two-word copy,
    // and four end marks are added. Groups {0} and {0, 1} give 2 + 3 - 2 + 4 = 7 words: end, end,
    // 1, 0, 1, end, end.
    const uint32_t instructionCount = range + totalTransformCount - 2 * directPlacements + 4;
    c->m_instructions.SetCountExact(instructionCount);

    // 6. Larger means first, so every reader of a shared slot runs before its group writes it.
    uint32_t at = 0;
    for (uint32_t n = 4; n >= 1; --n) {
        // Groups of equal size are emitted in ascending number. A shared slot belongs to the
        // smallest group using that transform, and to the highest-numbered of those, so the other
        // readers come earlier. Changing this order or the key alone would make them read a mean
        // instead of the transform.
        ForEachGroup(submodels, count, [&](uint32_t g, uint32_t groupN, const uint32_t* worlds) {
            if (groupN != n) return;
            // The transform is set straight into this group's slot, so there is nothing to copy.
            // Other one-transform groups using it still need their copy.
            if (n == 1 && c->m_worldToCombined[worlds[0]] == g) return;
            ASSERT_TEXT(at + n + 1 <= instructionCount, "instruction == instructionCount");
            c->m_instructions[at++] = g;
            for (uint32_t k = 0; k < n; ++k) c->m_instructions[at++] = c->m_worldToCombined[worlds[k]];
        });
        ASSERT_TEXT(at < instructionCount, "instruction == instructionCount");
        c->m_instructions[at++] = GR_COMBINE_END;
    }
    ASSERT_TEXT(at == instructionCount, "instruction == instructionCount");

    // 7. Untransformed bounds per group.
    c->m_combinedBound.SetCountExact(range);
    c->m_combinedTransformedBound.SetCountExact(range);
    // Radius 0 makes GrModelsGetExtent skip a group that has no transformed sphere yet.
    MemZero(c->m_combinedTransformedBound.Ptr(), c->m_combinedTransformedBound.Bytes());
    c->m_dynasetToBound.SetCountExact(0);
    for (uint32_t s = 0; s < count; ++s) {
        GrSubmodel& sub = submodels[s];
        uint32_t first = c->m_combinedRange[s];
        GrBound* bounds = c->m_combinedBound.At(first);
        if (sub.geoset) {
            IGrGeosetGetGroupBounds(sub.geoset, bounds);
            // Until the first update, only the first group of a geoset has a sphere here, and it
            // is the untransformed one.
            c->m_combinedTransformedBound[first] = {bounds->m_center.x, bounds->m_center.y, bounds->m_center.z,
                                                    bounds->m_sphereRadius};
        } else {
            GrGeometryGetGroupBounds(sub.dynamicGeometry, bounds);
            // Dynamic geometry can change its bounds without any transform being set, so the
            // update uses this list to fetch them again.
            c->m_dynasetToBound.Add({sub.dynamicGeometry, first});
        }
    }
    c->m_combinedDirty = 1;
}

// --- Update --------------------------------------------------------------------------------------

void IGrCombinerUpdate(GrCombiner* c, GrSubmodel* submodels, uint32_t count, uint32_t tag) {
    if (c->m_combinedDirty) {
        // Cleared before the run because the failure path rebuilds, and the build sets it again;
        // the next update then runs the new stream.
        c->m_combinedDirty = 0;
        if (!RunInstructions(c, tag)) {
            // The rebuild replaces the stream and zeroes the table, so the world transforms must
            // be set again. The submodels' world bounds keep their previous values because the
            // function returns here.
            IGrCombinerBuild(c, submodels, count);
            return;
        }
    } else {
        // With no transform changed, only dynamic geometry gives an update something to do.
        ASSERT_TEXT(c->m_dynasetToBound.Count(), "m_combinedDirty || m_dynasetToBound.Count()");
    }
    // Must come before the spheres are computed below, which read these bounds.
    for (uint32_t i = 0; i < c->m_dynasetToBound.Count(); ++i) {
        const GrCombinerDynaset& d = c->m_dynasetToBound[i];
        GrGeometryGetGroupBounds(d.geometry, c->m_combinedBound.At(d.boundIndex));
    }
    ASSERT_TEXT(c->m_combinedTransformedBound.Count(), "m_combinedTransformedBound.Count()");
    ASSERT_TEXT(c->m_combinedTransformedBound.Count() == c->m_combinedBound.Count(),
                "m_combinedTransformedBound.Count() == m_combinedBound.Count()");

    // Group i's matrix is slot i. The slots past the groups are only sources for the blends and
    // have no bound.
    for (uint32_t i = 0; i < c->m_combinedBound.Count(); ++i) {
        const GrBound& b = c->m_combinedBound[i];
        const GrMatrix& m = c->m_combined[i];
        GrSphere s;
        if (TranslationOnly(m)) {
            s = {b.m_center.x + m.m[0][3], b.m_center.y + m.m[1][3], b.m_center.z + m.m[2][3], b.m_sphereRadius};
        } else {
            MathVec3 centre;
            GrMatrixTransformPoint(&m, &centre, &b.m_center);
            // Scaling by the largest axis scale keeps the sphere around the group when the axes
            // are scaled differently.
            s = {centre.x, centre.y, centre.z, b.m_sphereRadius * GrMatrixGetMaxScale(&m)};
        }
        c->m_combinedTransformedBound[i] = s;
    }

    for (uint32_t s = 0; s < count; ++s) {
        uint32_t first = c->m_combinedRange[s];
        uint32_t groups = c->m_combinedRange[s + 1] - first;
        GrBound& world = submodels[s].worldBound;
        const GrMatrix& m = c->m_combined[first];
        // A single group that is only moved keeps its own bound, shifted. Any other submodel gets
        // a bound rebuilt from its groups' spheres.
        if (groups == 1 && TranslationOnly(m)) {
            world = c->m_combinedBound[first];
            world.m_center.x += m.m[0][3];
            world.m_center.y += m.m[1][3];
            world.m_center.z += m.m[2][3];
        } else {
            // The cast relies on GrSphere being exactly four packed floats, x, y, z and r.
            GrBoundFromSpheres(&world, groups, reinterpret_cast<const float(*)[4]>(c->m_combinedTransformedBound.At(first)));
        }
    }
}

// --- Copy and clear ------------------------------------------------------------------------------

template <typename T>
static void CopyArray(Array<T>* dest, const Array<T>& source) {
    // Emptied first because AddN appends; an empty source leaves dest empty.
    dest->SetCountExact(0);
    if (source.Count()) dest->AddN(source.Ptr(), source.Count());
}

// The dirty flag goes along, so transforms set on the source but not yet combined are combined by
// the copy's own update. The dynaset entries still name the source's dynamic geometry, so dest
// must serve submodels that share it.
void IGrCombinerCopy(GrCombiner* dest, const GrCombiner* source) {
    CopyArray(&dest->m_dynasetToBound, source->m_dynasetToBound);
    CopyArray(&dest->m_combinedBound, source->m_combinedBound);
    dest->m_combinedDirty = source->m_combinedDirty;
    CopyArray(&dest->m_combinedRange, source->m_combinedRange);
    CopyArray(&dest->m_combined, source->m_combined);
    CopyArray(&dest->m_combinedTransformedBound, source->m_combinedTransformedBound);
    CopyArray(&dest->m_instructions, source->m_instructions);
    CopyArray(&dest->m_worldToCombined, source->m_worldToCombined);
}

// Afterwards no world index is valid and an update has nothing to work on, so IGrCombinerBuild
// must run before the combiner is used again.
void IGrCombinerClear(GrCombiner* c) {
    c->m_dynasetToBound.Free();
    c->m_combinedBound.Free();
    c->m_combinedDirty = 0;
    c->m_combinedRange.Free();
    c->m_combined.Free();
    c->m_combinedTransformedBound.Free();
    c->m_instructions.Free();
    c->m_worldToCombined.Free();
}

// --- World transforms ----------------------------------------------------------------------------

void IGrCombinerSetTransform(GrCombiner* c, uint32_t index, const GrMatrix* matrix, uint32_t tag) {
    ASSERT_TEXT(!(matrix->flags & GR_MATRIX_SHEAR), "!(m.flags & GR_MATRIX_SHEAR)");
    float rowLength[3];
    bool bad = false;
    for (int r = 0; r < 3; ++r) {
        const float* row = matrix->m[r];
        // This is the squared length, used only to find infinities and NaN. An element of 1e20
        // squares past the float range and is rejected too, while a row of zeros passes.
        rowLength[r] = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        // Negated comparisons, so that NaN is rejected too.
        if (!std::isfinite(rowLength[r]) || !(std::fabs(row[3]) < MAX_TRANSLATION)) bad = true;
    }
    // A copy, so that a bad matrix can be replaced without touching the caller's.
    GrMatrix stored = *matrix;
    if (bad) {
        if (s_badTransformCount++ < BAD_TRANSFORM_LOG_LIMIT) {
            LogMsgA(LOG_ERROR, "Bad transform (index %d) set on model 0x%x. (%f, %f, %f)", (int)index, tag,
                    (double)rowLength[0], (double)rowLength[1], (double)rowLength[2]);
            for (int r = 0; r < 3; ++r) {
                const float* row = matrix->m[r];
                LogMsgA(LOG_ERROR, "(%f, %f, %f, %f)", (double)row[0], (double)row[1], (double)row[2],
                        (double)row[3]);
            }
        }
        // Identity stands in for the bad matrix, which keeps NaN and infinity out of the blends
        // and bounds.
        GrMatrixIdentity(&stored);
    }
    ASSERT_TEXT(index < c->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
    // The slot may be one that a blended group also writes. The update then replaces this
    // transform with the group's mean, so it has to be set again before the next combine.
    c->m_combined[c->m_worldToCombined[index]] = stored;
    c->m_combinedDirty = 1;
}

void IGrCombinerResetTransform(GrCombiner* c, uint32_t index) {
    ASSERT_TEXT(index < c->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
    GrMatrixIdentity(&c->m_combined[c->m_worldToCombined[index]]);
    c->m_combinedDirty = 1;
}

// Returns the transform as set only until the update runs: a slot shared with a blended group
// holds that group's mean afterwards. The pointer refers into the table, which a build or clear
// resizes.
const GrMatrix* IGrCombinerGetTransform(const GrCombiner* c, uint32_t index) {
    ASSERT_TEXT(index < c->m_worldToCombined.Count(), "index < m_worldToCombined.Count()");
    return &c->m_combined[c->m_worldToCombined[index]];
}

// Saves by world index rather than by slot, so the values still fit after a rebuild has laid the
// slots out differently. Call it before an update has replaced shared slots with means.
void IGrCombinerSaveTransforms(const GrCombiner* c) {
    uint32_t count = c->m_worldToCombined.Count();
    s_savedTransforms.SetCount(count);
    for (uint32_t w = count; w-- > 0;) s_savedTransforms[w] = c->m_combined[c->m_worldToCombined[w]];
}

void IGrCombinerRestoreTransforms(GrCombiner* c) {
    uint32_t count = s_savedTransforms.Count();
    // Restores only the indices both layouts have. With 3 saved and 5 now, 0 to 2 are written and
    // 3 and 4 stay as they were.
    if (c->m_worldToCombined.Count() < count) count = c->m_worldToCombined.Count();
    for (uint32_t w = 0; w < count; ++w) c->m_combined[c->m_worldToCombined[w]] = s_savedTransforms[w];
    c->m_combinedDirty = 1;
}

void IGrCombinerGetSubmodelTransforms(GrCombiner* c, uint32_t submodel, uint32_t* count, GrMatrix** matrices) {
    // The range table has one entry more than there are submodels, hence the + 1.
    ASSERT_TEXT(submodel + 1 < c->m_combinedRange.Count(), "index < m_submodel.Count()");
    uint32_t offset = c->m_combinedRange[submodel];
    uint32_t n = c->m_combinedRange[submodel + 1] - offset;
    // m_combinedBound has one entry per group, so this keeps the result within the group slots and
    // out of the extra ones behind them.
    ASSERT_TEXT(offset + n <= c->m_combinedBound.Count(), "offset + count <= m_combinedBound.Count()");
    *count = n;
    *matrices = c->m_combined.At(offset);
}

uint32_t IGrCombinerGetBadTransformCount() { return s_badTransformCount; }
