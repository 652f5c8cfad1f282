// Model drawing: GrDeviceDrawModels over 1k, 10k and 50k queued submodels into a back-end
// entry that only records, and the draw batches' sort on its own against std::sort of the
// same items by the same three keys (it used to sort the first 64-bit keys alone: a third
// of the data and one compare, which flattered the peer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrBatch.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"

namespace {

uint64_t s_bytes;

// Seeded, so every run draws the same scene.
struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

uint32_t Record(uint32_t, uint32_t bytes, const uint8_t*) {
    s_bytes += bytes;
    return DDI_RESULT_OK;
}

HGrDevice Device() {
    static HGrDevice s_device = [] {
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceValidate(device);
        GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 1000, 1, GR_PERSPECTIVE_HORIZONTAL);
        return device;
    }();
    return s_device;
}

constexpr uint32_t SUBMODELS_PER_MODEL = 10;

// Models of ten triangles each, spread over opaque (by class and by state) and translucent
// (back to front) groups with 24 materials, at depths 5 to 500 in front of the camera.
struct Scene {
    std::vector<HGrModel> models;

    explicit Scene(uint32_t submodels) {
        Device();
        static const MathVec3 TRIANGLE[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
        static const uint16_t INDICES[3] = {0, 2, 1};
        HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION, TRIANGLE, 3, INDICES, 0);
        static const uint32_t SORTS[] = {2, 4, 12, 5};
        HGrMaterial materials[24];
        for (uint32_t i = 0; i < 24; ++i) {
            uint32_t color = 0xFF000000 | i * 0x0A0A0A;
            HGrTexture texture = GrTextureCreateColor(&color);
            uint32_t sort = SORTS[i % 4];
            uint32_t op = (sort == 4 || sort == 5) ? 7 : 0;
            materials[i] = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, sort);
            HandleClose(HandleOf(texture));
        }
        Lcg rand{7};
        for (uint32_t m = 0; m * SUBMODELS_PER_MODEL < submodels; ++m) {
            HGrGeoset geosets[SUBMODELS_PER_MODEL];
            HGrMaterial mats[SUBMODELS_PER_MODEL];
            for (uint32_t s = 0; s < SUBMODELS_PER_MODEL; ++s) {
                geosets[s] = geoset;
                mats[s] = materials[rand.Next() % 24];
            }
            HGrModel model = GrModelCreate(SUBMODELS_PER_MODEL, geosets, mats, nullptr, nullptr);
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            MathVec3 t = {(float)(rand.Next() % 9) - 4.0f, (float)(rand.Next() % 9) - 4.0f,
                          5.0f + (float)(rand.Next() % 496)};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
            GrModelSetTransform(model, 0);
            GrModelSetFrustum(model);
            models.push_back(model);
        }
        for (HGrMaterial material : materials) HandleClose(HandleOf(material));
        HandleClose(HandleOf(geoset));
    }
    ~Scene() {
        for (HGrModel model : models) HandleClose(HandleOf(model));
    }
};

void BM_GrDeviceDrawModels(benchmark::State& state) {
    Scene scene((uint32_t)state.range(0));
    HGrDevice device = Device();
    s_bytes = 0;
    for (auto _ : state) {
        GrDeviceDrawModels(device, (uint32_t)scene.models.size(), scene.models.data(), 0);
        GrDeviceEndSubFrame(device);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes/call"] = (double)s_bytes / (double)state.iterations();
}
BENCHMARK(BM_GrDeviceDrawModels)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The batches' sort of back-to-front items (distance, shader, material, frustum) against
// std::sort of the same items in the same order.
std::vector<GrBatchItem> Items(uint32_t count) {
    std::vector<GrBatchItem> items(count);
    Lcg rand{11};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t distance = 0x40000000u + (rand.Next() << 8);  // positive floats
        items[i] = {{(uint64_t)~distance << 32 | rand.Next() % 64, (uint64_t)(rand.Next() % 256) << 32}, 0, i};
    }
    return items;
}

void BM_BatchSort(benchmark::State& state) {
    std::vector<GrBatchItem> source = Items((uint32_t)state.range(0));
    std::vector<GrBatchItem> items;
    for (auto _ : state) {
        items = source;
        GrBatchSortItems(items.data(), (uint32_t)items.size());
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BatchSort)->Arg(1000)->Arg(10000)->Arg(50000);

void BM_StdSortItems(benchmark::State& state) {
    std::vector<GrBatchItem> source = Items((uint32_t)state.range(0));
    std::vector<GrBatchItem> items;
    for (auto _ : state) {
        items = source;
        std::sort(items.begin(), items.end(), [](const GrBatchItem& a, const GrBatchItem& b) {
            if (a.key[0] != b.key[0]) return a.key[0] < b.key[0];
            if (a.key[1] != b.key[1]) return a.key[1] < b.key[1];
            return a.key2 < b.key2;
        });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSortItems)->Arg(1000)->Arg(10000)->Arg(50000);

}  // namespace

uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
