/*
 * Creates cloth objects, adds their springs, second level, colliders and soft-lock weights, and
 * starts each simulation step. Creation fills level 0 and returns a handle, which the other calls
 * resolve back to the object. Both levels are filled by one helper, and since level 1 is a prefix
 * of level 0, a level switch can copy the shared points and rebuild only the rest. The update
 * gathers the model's current transforms into a pose and passes it to the step. One switch, shared
 * by all cloths, turns updates off and makes the reported draw counts zero.
 */
#include "Engine/Gr/GrCloth.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrClothInternal.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"

namespace {

constexpr uint32_t GEOMETRY_KEY = HandleKey('g', 'r', 'g', 'm');

int s_enable = 1;

MathVec3 ReadVec3(const uint8_t* p) {
    MathVec3 v;
    memcpy(&v, p, sizeof v);
    return v;
}

// Takes a level's triangles and positions (stride bytes apart); both position blocks start
// equal, so the first step has no velocity.
void ClothFillLevel(CIGrCloth* cloth, uint32_t lod, uint32_t vertexCount, uint32_t stride, const uint8_t* vertices,
                    uint32_t indexCount, const uint16_t* indices) {
    GrClothPoints& cps = cloth->m_cps[lod];
    // Indexed() reads this count below, so it must be set before the index list is built. The
    // caller must already have set m_doubleSided and m_numLockedVerts, which this function also
    // reads.
    cloth->m_vertexCount[lod] = vertexCount;
    cps.m_count = vertexCount;
    cps.m_current = 0;
    cps.m_block[0].SetCountExact(vertexCount);
    cps.m_block[1].SetCountExact(vertexCount);

    // An index past the vertices would make the normals and the draw read past them.
    for (uint32_t i = 0; i < indexCount; ++i) ASSERT_TEXT(indices[i] < vertexCount, "indices[i] < vertexCount");
    Array<uint16_t>& ib = cloth->m_ib[lod];
    ib.Copy(indices, indexCount);
    if (cloth->m_doubleSided && cloth->Indexed(lod)) {
        // The reversed triangles address the mirrored copy the output writes after the first.
        uint16_t offset = (uint16_t)vertexCount;
        // With 100 vertices the triangle (0, 1, 2) adds (102, 101, 100). The sums fit 16 bits
        // because Indexed() admits at most 32768 vertices on a double-sided level. A level past
        // that keeps only its front triangles here.
        for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
            ib.Add((uint16_t)(indices[t + 2] + offset));
            ib.Add((uint16_t)(indices[t + 1] + offset));
            ib.Add((uint16_t)(indices[t] + offset));
        }
    }

    MathVec3* current = cps.Current();
    for (uint32_t i = 0; i < vertexCount; ++i) current[i] = ReadVec3(vertices + (size_t)i * stride);
    cps.m_lockedRest.Copy(current, cloth->m_numLockedVerts);
    cps.m_lockedTarget.SetCountExact(cloth->m_numLockedVerts);
    memcpy(cps.Previous(), current, (size_t)vertexCount * sizeof(MathVec3));
}

}  // namespace

CIGrCloth* IGrClothFromHandle(HGrCloth cloth) {
    GrIdObject* object = GrIdResolveHandle(HandleOf(cloth), GEOMETRY_KEY, DDI_ID_GEOMETRY);
    ASSERT_TEXT(object, "ptr");
    // All geometry handles share the key, so resolving proves only that this is some geometry; the
    // cast tells a cloth from the other kinds.
    CIGrCloth* result = dynamic_cast<CIGrCloth*>(object);
    ASSERT_TEXT(result, "another kind of geometry");
    return result;
}

bool IGrClothIsEnabled() { return s_enable != 0; }

void GrClothEnable(int on) { s_enable = on; }

HGrCloth GrClothCreate(uint32_t texSets, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockedCount, const uint32_t* vertGroups, uint32_t groupCount,
                       const uint32_t* groupTransformCounts, uint32_t transformCount, const uint32_t* transformIndices,
                       uint32_t flags) {
    ASSERT(PropIsInteractive());
    ASSERT_TEXT(lockedCount <= vertexCount, "lockedCount <= vertexCount");
    CIGrCloth* cloth = new CIGrCloth;
    GrGeometryInitGroups(cloth, groupCount, groupTransformCounts, transformCount, transformIndices);
    cloth->m_flags = flags;
    // This and the locked count must be in place before ClothFillLevel runs, since they decide
    // whether mirrored triangles are added and how many locked positions are kept.
    cloth->m_doubleSided = flags & GR_CLOTH_DOUBLE_SIDED;
    cloth->m_firstUpdate = 1;
    cloth->m_numLockedVerts = lockedCount;
    cloth->m_numLodLevels = 1;
    cloth->m_texSets = texSets;
    cloth->m_fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(texSets);
    cloth->m_vertexSize = GrFvfGetVertexSize(cloth->m_fvf);

    const uint8_t* in = (const uint8_t*)vertices;
    // A position of 12 bytes, then 8 bytes per (u, v) pair: two texture sets make 28 bytes.
    uint32_t stride = 12 + 8 * texSets;
    cloth->m_restPositions.SetCountExact(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) cloth->m_restPositions[i] = ReadVec3(in + (size_t)i * stride);

    // With soft lock the free vertices are skinned too, so each vertex needs a group; otherwise
    // only the locked ones do. A caller's vertGroups must hold this many entries.
    uint32_t groups = flags & GR_CLOTH_SOFT_LOCK ? vertexCount : lockedCount;
    if (vertGroups) {
        cloth->m_vertGroups.Copy(vertGroups, groups);
    } else {
        cloth->m_vertGroups.SetCountExact(groups);
        for (uint32_t i = 0; i < groups; ++i) cloth->m_vertGroups[i] = 0;
    }

    cloth->m_texCoords.SetCountExact(vertexCount * 2 * texSets);
    for (uint32_t i = 0; i < vertexCount; ++i)
        memcpy(cloth->m_texCoords.At(i * 2 * texSets), in + (size_t)i * stride + 12, (size_t)8 * texSets);

    cloth->m_normals.SetCountExact(vertexCount);
    cloth->m_normalsPrev.SetCountExact(vertexCount);
    // Sized and zeroed here because the output checks both arrays against the vertex count and
    // reads them even if no step has run.
    for (uint32_t i = 0; i < vertexCount; ++i) cloth->m_normals[i] = cloth->m_normalsPrev[i] = MathVec3{0, 0, 0};

    ClothFillLevel(cloth, 0, vertexCount, stride, in, indexCount, indices);
    GrMatrixIdentity(&cloth->m_frame);
    GrMatrixIdentity(&cloth->m_framePrev);
    return (HGrCloth)HandleCreate(cloth, "HGrCloth", GEOMETRY_KEY, nullptr, nullptr);
}

void GrClothSetSprings(HGrCloth handle, uint32_t lod, uint32_t count, const uint16_t* pairs, const float* rest) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    ASSERT_TEXT(lod < 2, "lod < 2");
    GrClothPoints& cps = cloth->m_cps[lod];
    Array<GrClothSpring>& springs = cps.m_springs;
    springs.SetCountExact(count);
    for (uint32_t k = 0; k < count; ++k) {
        GrClothSpring* curr = springs.At(k);
        *curr = GrClothSpring{{pairs[2 * k], pairs[2 * k + 1]}, rest[k]};
        uint32_t m_count = cps.m_count;
        // The level must be filled first: before GrClothAddLod, level 1 has no vertices and any
        // pair is fatal.
        ASSERT(curr->index[0] < m_count);
        ASSERT(curr->index[1] < m_count);
    }
    // Sorted by the first vertex, the relaxation walks the positions roughly in order.
    std::sort(springs.Ptr(), springs.Ptr() + count, [](const GrClothSpring& a, const GrClothSpring& b) {
        // The second index breaks ties, which keeps the strict ordering std::sort requires. Each
        // rest length moves with its pair.
        return a.index[0] != b.index[0] ? a.index[0] < b.index[0] : a.index[1] < b.index[1];
    });
}

void GrClothAddLod(HGrCloth handle, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                   const float* weights, const uint16_t* vertices) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    uint32_t m_numLockedVerts = cloth->m_numLockedVerts;
    uint32_t m_numLodLevels = cloth->m_numLodLevels;
    GrClothPoints* m_cps = cloth->m_cps;
    ASSERT(vertexCount >= m_numLockedVerts);
    ASSERT(vertexCount <= m_cps[0].GetPositionCount());
    // Level 1 can be added only once per cloth.
    ASSERT(m_numLodLevels == 1);
    // Copies level 0's current positions, which are still in model space only before the first
    // update. Adding the level later would record world positions as the locked rest positions.
    ClothFillLevel(cloth, 1, vertexCount, sizeof(MathVec3), (const uint8_t*)m_cps[0].Current(), indexCount, indices);
    // With 100 vertices on level 0 and 40 on level 1 there are 60 entries, and entry 0 rebuilds
    // vertex 40.
    uint32_t extra = m_cps[0].GetPositionCount() - vertexCount;
    cloth->m_lodRebuild.SetCountExact(extra);
    for (uint32_t k = 0; k < extra; ++k) {
        GrClothLodRebuild& r = cloth->m_lodRebuild[k];
        for (uint32_t j = 0; j < 3; ++j) {
            r.weights[j] = weights[3 * k + j];
            r.vertices[j] = vertices[3 * k + j];
            // The rebuild reads level-1 positions by these.
            ASSERT_TEXT(r.vertices[j] < vertexCount, "vertices[i] < vertexCount");
        }
    }
    // GrClothSetLod clamps to this count, so level 1 cannot be selected until it is complete.
    cloth->m_numLodLevels = 2;
}

void GrClothAddCollider(HGrCloth handle, uint32_t type, uint32_t transformIndex, const float position[3],
                        const float direction[3], float radius) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    cloth->m_colliders.Add(GrClothCollider{type,
                                           transformIndex,
                                           {position[0], position[1], position[2]},
                                           {direction[0], direction[1], direction[2]},
                                           radius});
}

void GrClothSetSoftLock(HGrCloth handle, uint32_t count, const float* weights) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    GrClothPoints* m_cps = cloth->m_cps;
    uint32_t m_numLockedVerts = cloth->m_numLockedVerts;
    // 100 vertices with 10 locked take 90 weights. The output insists on the same count whenever
    // the soft-lock flag is set, so a cloth created with the flag needs its weights before it is
    // drawn.
    ASSERT(count == m_cps[0].GetPositionCount() - m_numLockedVerts);
    cloth->m_softLock.Copy(weights, count);
    cloth->m_flags |= GR_CLOTH_SOFT_LOCK;
}

void GrClothSetLod(HGrCloth handle, uint32_t lod) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    // There is at least one level, so the subtraction cannot wrap; asking for level 1 on a
    // single-level cloth gives 0.
    uint32_t newLod = std::min(lod, cloth->m_numLodLevels - 1);
    uint32_t m_lodLevel = cloth->m_lodLevel;
    if (newLod == m_lodLevel) return;
    // A timer of zero also makes the output draw the current positions in full rather than a
    // blend.
    cloth->m_stepTimer = 0.0f;

    GrClothPoints& from = cloth->m_cps[m_lodLevel];
    GrClothPoints& to = cloth->m_cps[newLod];
    uint32_t count = to.m_count;
    // Not meaningful until the next step, which comes at the next update; zeroed so a draw
    // before it reads no stale bytes.
    cloth->m_normals.SetCountExact(count);
    // The output requires both normal arrays to match the active level's vertex count, so they are
    // resized with the switch.
    cloth->m_normalsPrev.SetCountExact(count);
    for (uint32_t i = 0; i < count; ++i) cloth->m_normals[i] = cloth->m_normalsPrev[i] = MathVec3{0, 0, 0};

    uint32_t shared = std::min(from.m_count, count);
    // Both blocks receive the old level's current positions, so the new level starts with no
    // velocity and a blend between the blocks stays still.
    memcpy(to.Current(), from.Current(), (size_t)shared * sizeof(MathVec3));
    memcpy(to.Previous(), from.Current(), (size_t)shared * sizeof(MathVec3));
    if (newLod < m_lodLevel) {
        ASSERT(newLod == 0 && m_lodLevel == 1);
        const MathVec3* p = from.Current();
        for (uint32_t k = shared; k < count; ++k) {
            // Here shared equals level 1's vertex count, so the first missing vertex uses entry 0.
            // Weights (0.5, 0.25, 0.25) on x values 0, 4 and 8 give 0 + 1 + 2 = 3.
            const GrClothLodRebuild& r = cloth->m_lodRebuild[k - shared];
            MathVec3 v = {0, 0, 0};
            for (uint32_t j = 0; j < 3; ++j) {
                const MathVec3& q = p[r.vertices[j]];
                v.x += r.weights[j] * q.x;
                v.y += r.weights[j] * q.y;
                v.z += r.weights[j] * q.z;
            }
            to.Current()[k] = v;
            to.Previous()[k] = v;
        }
    }
    cloth->m_lodLevel = newLod;
}

// Zero also for an enabled level that is drawn without indices; its vertex count then carries the
// triangles.
uint32_t CIGrCloth::GetIndexCount() { return s_enable && Indexed(m_lodLevel) ? m_ib[m_lodLevel].Count() : 0; }

uint32_t CIGrCloth::GetVertexCount() {
    if (!s_enable) return 0;
    // Three vertices per whole triangle, for front and back: 7 indices make two triangles and 12
    // vertices. Output checks its arguments against the same formula.
    if (!Indexed(m_lodLevel)) return 2 * (m_ib[m_lodLevel].Count() / 3 * 3);
    return m_vertexCount[m_lodLevel] * (m_doubleSided ? 2 : 1);
}

namespace {

// The context is the GrModel that GrClothUpdate stores in the pose, so the step can ask for a
// transform by index without knowing about models.
const GrMatrix* ClothModelTransform(void* context, uint32_t index) {
    return IGrModelGetCombinedMatrix((GrModel*)context, index);
}

}  // namespace

void GrClothUpdate(HGrCloth handle, float dt, uint32_t iterations, HGrModel modelHandle, uint32_t submodel,
                   const float force[3], float inertia) {
    CIGrCloth* cloth = IGrClothFromHandle(handle);
    // A bad cloth handle is fatal even while cloth is off, but the model handle is not looked at
    // then.
    if (!s_enable) return;
    GrModel* model = IGrModelFromHandle(modelHandle);
    GrClothPose pose = {};
    pose.modelTag = IGrModelGetTag(model);
    IGrModelUpdate(model);  // the transforms as of now, not as of the last draw
    uint32_t count = 0;
    GrMatrix* transforms = nullptr;
    // Must follow the model update above, or the locked vertices would be placed by old
    // transforms.
    IGrModelGetSubmodelTransforms(model, submodel, &count, &transforms);
    pose.transforms = transforms;
    pose.transformCount = count;
    pose.modelTransform = ClothModelTransform;
    pose.context = model;
    IGrClothUpdate(cloth, dt, iterations, &pose, force, inertia);
}
