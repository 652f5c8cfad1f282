// The per-frame model update of 1,000 instances of one model of 30 bones (five chains of
// six; translation, rotation and scale keyed on every bone, eight keys each), against a
// plain sampler over the same tracks written with GLM: binary search, lerp, normalised
// quaternion lerp with an exact square root, 4x4 matrices composed down each chain. The
// engine's update also advances sequences, walks the world transform stack and hands every
// bone to its graphics model; the plain sampler keeps its matrices in an array. Counters:
// microseconds per bone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Prop.h"
#include "CntModel.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MODELS = 1000;
constexpr uint32_t BONES = 30;
constexpr uint32_t CHAIN = 6;
constexpr uint32_t KEYS = 8;
constexpr uint32_t SPAN = 100000;  // one second of ticks
constexpr float FRAME = 1.0f / 60;

// Five chains of six bones, each bone with eight keys of every kind, and one quad per bone.
CntModel Skinned() {
    CntModel m;
    m.texturePaths = {u"skin.tex"};
    CntLayeredMaterial material;
    material.layers = {CntLayer{0x11, 0, 0, 0, 0, 0}};
    m.geometry.layered = {material};
    m.geometry.blockFlags = 0x1;
    CntGeoset g;
    for (uint32_t b = 0; b < BONES; ++b) {
        const float x = (float)(b / CHAIN) * 30, z = -(float)(b % CHAIN) * 20;
        const uint16_t base = (uint16_t)(4 * b);
        for (uint16_t i : {0, 1, 2, 0, 2, 3}) g.indices.push_back((uint16_t)(base + i));
        g.positions.insert(g.positions.end(), {{x, 0, z}, {x + 10, 0, z}, {x + 10, 0, z - 10}, {x, 0, z - 10}});
        for (int i = 0; i < 4; ++i) g.normals.push_back({0, -1, 0});
        g.groupVertexCounts.push_back(4);
        g.groupTransformCounts.push_back(1);
        g.transformIds.push_back((uint8_t)b);
    }
    g.uvSets = {std::vector<std::array<float, 2>>(4 * BONES, {0, 0})};
    m.geometry.geosets = {g};
    for (uint32_t b = 0; b < BONES; ++b) {
        CntTrack t;
        t.pivot[0] = (float)(b / CHAIN) * 30;
        t.pivot[2] = -(float)(b % CHAIN) * 20;
        // A chain's first bone climbs back to the skeleton's first level; the others hang
        // below the bone before them.
        t.boneFlags = (b % CHAIN == 0 && b) ? CHAIN : 0;
        for (uint32_t k = 0; k < KEYS; ++k) {
            const uint32_t time = k * SPAN / (KEYS - 1);
            const float f = (float)k / (KEYS - 1);
            t.translations.push_back({time, {f * 3, 0, -f * 2}});
            t.rotations.push_back({time, {(uint16_t)(32768 + 900 * k), (uint16_t)(32768 - 500 * k), 32768}});
            t.scales.push_back({time, {1 + f * 0.1f, 1, 1 - f * 0.1f}});
        }
        m.skeleton.tracks.push_back(t);
    }
    m.skeleton.sequences = {CntSequence{0x1234, 0, (int32_t)SPAN}};
    return m;
}

struct Models {
    std::vector<HModel> models;
    Array<HGrModel> queue;
    std::string dir;
    Models() {
        static const bool s_engine = [] {
            NtRegister();  // the file layer's engine, as the program's main registers it
            PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
            return true;
        }();
        (void)s_engine;
        ModelSetKeepUnused(1);
        dir = std::filesystem::temp_directory_path() / ("tv-model-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/skinned.mdl";
        {
            const std::vector<uint8_t> bytes = CntModelExpand(Skinned()).expanded.Write();
            std::ofstream out(path, std::ios::binary);
            out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
        }
        const std::u16string name(path.begin(), path.end());
        for (uint32_t i = 0; i < MODELS; ++i) {
            const float at[3] = {(float)(i % 40) * 100, (float)(i / 40) * 100, 0};
            models.push_back(ModelCreateFromFile(name.c_str(), at, MODEL_FLAG_SILENT | MODEL_FLAG_NO_IMPOSTOR, nullptr));
            // Every instance at its own time, as models of a crowd are.
            ModelUpdate(models.back(), (float)(i % 97) * 0.01f, nullptr, 0);
        }
    }
    ~Models() {
        for (HModel m : models) HandleClose(HandleOf(m));
        ModelReleaseUnused();
        std::filesystem::remove_all(dir);
    }
};

// Microseconds per bone: the time of an iteration over the bones it posed, in millionths.
void PerBone(benchmark::State& state) {
    state.counters["us/bone"] = benchmark::Counter(
        (double)MODELS * BONES * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ModelUpdate(benchmark::State& state) {
    Models m;
    for (auto _ : state) {
        m.queue.SetCount(0);
        ModelFrameUpdate(FRAME);
        for (HModel model : m.models) ModelUpdate(model, FRAME, &m.queue, 0);
        benchmark::DoNotOptimize(m.queue.Ptr());
    }
    PerBone(state);
}
BENCHMARK(BM_ModelUpdate)->Unit(benchmark::kMillisecond);

// The plain sampler over the same tracks (read from the loaded skeleton).
struct Plain {
    const MdlBone* bones;
    std::vector<glm::mat4> out;
    std::vector<int32_t> times;
};

uint32_t Find(const MdlKeyTrack& t, int32_t time, float* f) {
    if (time <= t.times[0]) {
        *f = 0;
        return 0;
    }
    if (time >= t.times[t.count - 1]) {
        *f = 1;
        return t.count - 2;
    }
    const uint32_t hi = (uint32_t)(std::upper_bound(t.times, t.times + t.count, time) - t.times);
    const uint32_t lo = hi - 1;
    *f = (float)(time - t.times[lo]) / (float)(t.times[hi] - t.times[lo]);
    return lo;
}

glm::vec3 Vec(const MdlKeyTrack& t, int32_t time) {
    float f;
    const uint32_t lo = Find(t, time, &f);
    const glm::vec3 a(t.values[3 * lo], t.values[3 * lo + 1], t.values[3 * lo + 2]);
    const glm::vec3 b(t.values[3 * lo + 3], t.values[3 * lo + 4], t.values[3 * lo + 5]);
    return glm::mix(a, b, f);
}

glm::quat Quat(const MdlKeyTrack& t, int32_t time) {
    float f;
    const uint32_t lo = Find(t, time, &f);
    const float* v = t.values + 4 * lo;
    const glm::quat a(v[3], v[0], v[1], v[2]), b(v[7], v[4], v[5], v[6]);
    return glm::normalize(a * (1 - f) + (glm::dot(a, b) < 0 ? -b : b) * f);
}

void BM_GlmSampler(benchmark::State& state) {
    Models m;
    const CModel* first = ModelFromHandle(HandleOf(m.models[0]));
    Plain p{first->m_skel->m_bones, std::vector<glm::mat4>((size_t)MODELS * BONES), {}};
    for (HModel model : m.models) p.times.push_back(ModelFromHandle(HandleOf(model))->m_seq.time);
    const int32_t step = ModelTicksFromSeconds(FRAME);
    glm::mat4 stack[BONES + 1];
    for (auto _ : state) {
        for (uint32_t i = 0; i < MODELS; ++i) {
            p.times[i] = (p.times[i] + step) % (int32_t)SPAN;
            const int32_t time = p.times[i];
            uint32_t depth = 0;
            stack[0] = glm::mat4(1);
            for (uint32_t b = 0; b < BONES; ++b) {
                const MdlBone& bone = p.bones[b];
                depth -= bone.flags & 0xFF;
                const glm::vec3 pivot(bone.pivot[0], bone.pivot[1], bone.pivot[2]);
                glm::mat4 local = glm::translate(glm::mat4(1), pivot + Vec(bone.translate, time)) *
                                  glm::mat4_cast(Quat(bone.rotate, time));
                local = glm::scale(local, Vec(bone.scale, time));
                local = glm::translate(local, -pivot);
                stack[depth + 1] = stack[depth] * local;
                ++depth;
                p.out[(size_t)i * BONES + b] = stack[depth];
            }
        }
        benchmark::DoNotOptimize(p.out.data());
    }
    PerBone(state);
}
BENCHMARK(BM_GlmSampler)->Unit(benchmark::kMillisecond);

}  // namespace
