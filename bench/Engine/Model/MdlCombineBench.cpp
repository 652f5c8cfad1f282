// The combination of a character of 50k vertices from ten part files (one material, bones
// two per part, the last row of each part welded by seam keys to the first row of the next)
// against meshopt_generateVertexRemap on the same merged vertex stream, whose seam copies are
// bitwise equal, so both find the same welded vertex count. Ours does more than the peer (it
// also groups the vertices by bone set, rewrites the skeleton and writes the tables); the
// ratio says what the whole combination costs against the welding pass alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include <meshoptimizer.h>

#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlObject.h"

namespace {

constexpr uint32_t PARTS = 10, COLS = 100, ROWS = 50, BONES = 8;
constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(1);
constexpr uint32_t STRIDE = 36;

struct PartData {
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> groupCounts = {1, 1}, groupTransforms;
    std::vector<uint8_t> seams;
    MdlLayeredMtl mtl = {0, 0, 1, 0, 0, 0, 0, 0};
    uint32_t slot = 6, flags = 0, param = 0, hash = 0, op = 0, path = 0;
    int32_t array = 0;
    const char16_t* texPath = u"skin.tex";
    std::unique_ptr<ModelGeom> geom;
};

void Put(std::vector<uint8_t>* v, size_t at, const void* p, size_t n) { memcpy(v->data() + at, p, n); }

// Part p: a grid of ROWS x COLS vertices at height 10 p per row; its first row carries seam
// keys (p, column), its last row keys (p + 1, column) and the next part's first row's data.
std::unique_ptr<PartData> Part(uint32_t p) {
    auto d = std::make_unique<PartData>();
    d->vertices.resize((size_t)ROWS * COLS * STRIDE);
    for (uint32_t r = 0; r < ROWS; ++r)
        for (uint32_t c = 0; c < COLS; ++c) {
            const size_t at = ((size_t)r * COLS + c) * STRIDE;
            const float row = (float)(p * (ROWS - 1) + r);
            const float pos[3] = {(float)c, 0, -row}, normal[3] = {0, -1, 0}, uv[2] = {c / 100.0f, row / 500.0f};
            const uint32_t group = r < ROWS / 2 ? 0 : 1;
            Put(&d->vertices, at, pos, 12);
            Put(&d->vertices, at + 12, &group, 4);
            Put(&d->vertices, at + 16, normal, 12);
            Put(&d->vertices, at + 28, uv, 8);
        }
    for (uint32_t r = 0; r + 1 < ROWS; ++r)
        for (uint32_t c = 0; c + 1 < COLS; ++c) {
            const uint16_t a = (uint16_t)(r * COLS + c), b = a + 1, e = (uint16_t)(a + COLS), f = e + 1;
            d->indices.insert(d->indices.end(), {a, b, f, a, f, e});
        }
    d->groupTransforms = {p % BONES, (p + 1) % BONES};
    for (uint32_t r : {0u, ROWS - 1})
        for (uint32_t c = 0; c < COLS; ++c) {
            const uint32_t record[3] = {r * COLS + c, c, r ? p + 1 : p};
            const size_t at = d->seams.size();
            d->seams.resize(at + 12);
            Put(&d->seams, at, record, 12);
        }
    // The seam rows: the last row's vertices are bitwise the next part's first row's.
    for (uint32_t c = 0; c < COLS; ++c) {
        const size_t at = ((size_t)(ROWS - 1) * COLS + c) * STRIDE;
        const uint32_t group = 0;
        Put(&d->vertices, at + 12, &group, 4);
    }
    d->geom = std::make_unique<ModelGeom>(u"part.mdl");
    ModelGeom* g = d->geom.get();
    g->m_modelSignature = 1;
    g->m_geoCount = 1;
    MdlGeoset* s = (MdlGeoset*)MEM_ALLOC_ZERO(sizeof(MdlGeoset));
    s->fvf = FVF;
    s->vertexCount = ROWS * COLS;
    s->vertices = d->vertices.data();
    for (int l = 0; l < 3; ++l) {
        s->indexCount[l] = (uint32_t)d->indices.size();
        s->indices[l] = d->indices.data();
    }
    s->groupCount = 2;
    s->groupTransformCount = 2;
    s->groupCounts = d->groupCounts.data();
    s->groupTransforms = d->groupTransforms.data();
    s->seamCount = 2 * COLS;
    s->seams = d->seams.data();
    g->m_geoHdrs = s;
    g->m_blocks[ModelGeom::BLOCK_GEOSETS] = s;  // freed with the geometry
    MdlLayeredMtls& l = g->m_layeredMtls;
    l.mtlCount = 1;
    l.texCount = 1;
    l.mtls = &d->mtl;
    l.texSlot = &d->slot;
    l.texFlags = &d->flags;
    l.texArray = &d->array;
    l.texTransformHash = &d->hash;
    l.texParam = &d->param;
    l.texOp = &d->op;
    l.texPath = &d->path;
    g->m_texPathCount = 1;
    g->m_texPaths = &d->texPath;
    return d;
}

ModelSkel* Skeleton() {
    ModelSkel* skel = ModelSkelCreate(u"body.mdl");
    skel->m_modelSignature = 1;
    MdlBone* bones = (MdlBone*)MEM_ALLOC_ZERO(sizeof(MdlBone) * BONES);
    skel->m_blocks[MdlSkelDesc::BLOCK_BONES] = bones;
    skel->m_bones = bones;
    skel->m_geoAnimCount = BONES;
    return skel;
}

struct Character {
    std::vector<std::unique_ptr<PartData>> parts;
    std::vector<ModelGeom*> geoms;
    Character() {
        for (uint32_t p = 0; p < PARTS; ++p) {
            parts.push_back(Part(p));
            geoms.push_back(parts.back()->geom.get());
        }
    }
};

void Destroy(ModelData* d) {
    ModelDataAcquire(d);
    ModelDataRelease(d, true);
}

void BM_Combine(benchmark::State& state) {
    Character c;
    uint32_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ModelSkel* skel = Skeleton();
        ModelGeom* dst = ModelGeomCreate(u"");
        HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
        int32_t out[PARTS];
        state.ResumeTiming();
        ModelCombineParts(dst, PARTS, c.geoms.data(), skel, blits, out);
        state.PauseTiming();
        vertices = dst->m_geoCount ? dst->m_geoHdrs[0].vertexCount : 0;
        Destroy(dst);
        Destroy(skel);
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_Combine)->Unit(benchmark::kMillisecond);

void BM_MeshoptRemap(benchmark::State& state) {
    Character c;
    // The merged stream: every part's vertices in turn, the index lists rebased.
    std::vector<uint8_t> stream;
    std::vector<uint32_t> indices;
    for (const auto& p : c.parts) {
        const uint32_t base = (uint32_t)(stream.size() / STRIDE);
        stream.insert(stream.end(), p->vertices.begin(), p->vertices.end());
        for (uint16_t i : p->indices) indices.push_back(base + i);
    }
    const size_t count = stream.size() / STRIDE;
    std::vector<unsigned int> remap(count);
    std::vector<uint32_t> remapped(indices.size());
    size_t unique = 0;
    for (auto _ : state) {
        unique = meshopt_generateVertexRemap(remap.data(), indices.data(), indices.size(), stream.data(), count, STRIDE);
        meshopt_remapIndexBuffer(remapped.data(), indices.data(), indices.size(), remap.data());
        benchmark::DoNotOptimize(remapped.data());
    }
    state.counters["vertices"] = (double)unique;
}
BENCHMARK(BM_MeshoptRemap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
