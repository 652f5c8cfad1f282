#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "CntRiff.h"
#include "Engine/Gr/GrClothInternal.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrLightningInternal.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Model/Intern/MdlData.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "MdlTestKit.h"
#include "support/FrameHarnessSound.h"

using namespace MdlTest;

namespace {

void Put32(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

void Append(Bytes* to, const Bytes& from) { to->insert(to->end(), from.begin(), from.end()); }

// One of every component: a cloud of one emitter, a cloth, a lightning system of one source
// and one target, a streak system of one emitter.
Effects AllKinds() {
    Effects e;
    e.emitters = EmitterGroup(0, 1, 0);
    Append(&e.emitters, Emitter(0));
    e.groups = e.emitterCount = 1;
    e.cloths = Cloth(0);
    e.clothCount = 1;
    e.lightning = LightningSystem(0, 1, 1);
    Append(&e.lightning, LightningSource());
    Append(&e.lightning, LightningTarget());
    e.lightningCount = 1;
    e.streaks = StreakSystem(0, -1);
    Append(&e.streaks, StreakEmitter(0, 0));
    e.streakSystems = e.streakEmitters = 1;
    return e;
}

Bytes WithGeometry(const CntModel& model, const Bytes& geometry) {
    CntRiff riff = Expanded(model);
    riff.Add(4000, geometry);
    return riff.Write();
}

GrIdObject* Submodel(const CModel* m, uint32_t i) {
    return IGrModelGetSubmodelGeometry(IGrModelFromHandle(m->m_grModel), i);
}

// Holds an object of a handle so that a test can see whether its owner let it go.
struct Held {
    CRefObj* object;
    explicit Held(CRefObj* o) : object(o) { object->AddRef(); }
    int32_t OthersHolding() const { return object->m_refCount.load() - 1; }
};

class MdlBuild : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override { ModelReleaseUnused(); }
    HModel Create(const std::string& name, const Bytes& file, uint32_t flags = 0) {
        return ModelCreateFromFile(WriteFile(m_dir, name, file).c_str(), nullptr, flags, nullptr);
    }
    CTempDir m_dir;
};

// Submodels in their order (geosets, clouds, cloths, lightning, streaks), each coloured
// with the applied opacity and model parameter 3: (102, 102, 127).
TEST_F(MdlBuild, ComponentsAreSubmodelsInTheirOrderAndColour) {
    const CntModel quad = Quad();
    HModel model = Create("all.mdl", WithGeometry(quad, Lay(quad, AllKinds())));
    const CModel* m = Object(model);
    ASSERT_TRUE(m->m_flags & MODEL_FLAG_READY);
    GrModel* gr = IGrModelFromHandle(m->m_grModel);
    ASSERT_EQ(IGrModelGetSubmodelCount(gr), 5u);
    EXPECT_EQ(Submodel(m, 0), IGrGeosetFromHandle(m->m_geom->m_geosets[0]));
    ASSERT_EQ(m->m_emitters.Count(), 1u);
    EXPECT_EQ(Submodel(m, 1), IGrCloudFromHandle(m->m_emitters[0].cloud));
    EXPECT_EQ(m->m_emitters[0].active, 1u);
    EXPECT_EQ(IGrCloudFromHandle(m->m_emitters[0].cloud)->m_emitters.Count(), 1u);
    ASSERT_EQ(m->m_iCloths.Count(), 1u);
    EXPECT_EQ(Submodel(m, 2), IGrClothFromHandle(m->m_iCloths[0]));
    ASSERT_EQ(m->m_iLightnings.Count(), 1u);
    CIGrLightning* lightning = IGrLightningFromHandle(m->m_iLightnings[0]);
    EXPECT_EQ(Submodel(m, 3), lightning);
    EXPECT_EQ(lightning->m_sources.Count(), 1u);
    EXPECT_EQ(lightning->m_targets.Count(), 1u);
    ASSERT_EQ(m->m_streaks.Count(), 1u);
    EXPECT_EQ(Submodel(m, 4), IGrStreakFromHandle(m->m_streaks[0]));
    EXPECT_EQ(IGrStreakFromHandle(m->m_streaks[0])->m_emitters.Count(), 1u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(IGrModelGetSubmodel(gr, i)->color, 0xFF66667Fu) << i;
    HandleClose(HandleOf(model));
}

// Detail levels: a reduced list equal in count to the one before shares that level's
// geoset through a second handle; a different one has a geoset of its own.
TEST_F(MdlBuild, EqualDetailListsShareTheirGeoset) {
    HModel same = Create("same.mdl", Expanded(Quad()).Write());
    const HGrGeoset* s = Object(same)->m_geom->m_geosets;
    EXPECT_NE(s[0], s[1]);
    EXPECT_EQ(IGrGeosetFromHandle(s[0]), IGrGeosetFromHandle(s[1]));
    EXPECT_EQ(IGrGeosetFromHandle(s[1]), IGrGeosetFromHandle(s[2]));

    CntRiff riff = Expanded(Quad());
    Bytes* g = riff.Find(4000);
    constexpr size_t GEOSET = 84 + 8 + 9;
    Put32(g, GEOSET + 8, 3);   // first reduced list: one triangle, stored
    Put32(g, GEOSET + 12, 3);  // second: equal to the first, not stored again
    const uint8_t reduced[] = {0, 0, 1, 0, 2, 0};
    g->insert(g->begin() + GEOSET + 36 + 12, reduced, reduced + 6);
    HModel two = Create("two.mdl", riff.Write());
    const HGrGeoset* t = Object(two)->m_geom->m_geosets;
    EXPECT_NE(IGrGeosetFromHandle(t[0]), IGrGeosetFromHandle(t[1]));
    EXPECT_EQ(IGrGeosetFromHandle(t[1]), IGrGeosetFromHandle(t[2]));
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(t[0])), 6u);
    EXPECT_EQ(IGrGeosetGetIndexCount(IGrGeosetFromHandle(t[1])), 3u);
    HandleClose(HandleOf(two));
    HandleClose(HandleOf(same));
}

// The reserved texture matrices follow the T texture animations: the identity at T and the
// projection at T + 1, or the projection at T alone.
TEST_F(MdlBuild, ReservedTextureMatricesFollowTheAnimations) {
    struct Case {
        uint32_t classFlags;
        uint32_t animations;
        int32_t identityAt, projectionAt;  // -1: none
    };
    const Case cases[] = {
        {0x8000 | 0x10000, 1, 1, 2},
        {0x10000, 1, -1, 1},
        {0x8000, 0, 0, -1},
        {0x8000 | 0x10000, 0, 0, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CntModel quad = Quad();
        quad.geometry.classFlags = c.classFlags;
        for (uint32_t i = 0; i < c.animations; ++i) quad.skeleton.textureAnims.push_back(CntTextureAnim{});
        HModel model = Create("m" + std::to_string(n++) + ".mdl", Expanded(quad).Write());
        uint32_t count = 0;
        const GrMatrix* matrices = nullptr;
        IGrModelGetTextureMatrices(IGrModelFromHandle(Object(model)->m_grModel), &count, &matrices);
        if (c.identityAt >= 0) {
            ASSERT_GT(count, (uint32_t)c.identityAt);
            const GrMatrix& m = matrices[c.identityAt];
            EXPECT_EQ(m.m[0][0], 1);
            EXPECT_EQ(m.m[1][1], 1);
            EXPECT_EQ(m.m[0][3], 0);
        }
        if (c.projectionAt >= 0) {
            ASSERT_GT(count, (uint32_t)c.projectionAt);
            const GrMatrix& m = matrices[c.projectionAt];
            EXPECT_EQ(m.m[0][0], 0.5f);
            EXPECT_EQ(m.m[1][1], -0.5f);
            EXPECT_EQ(m.m[2][2], 1.0f);
            EXPECT_EQ(m.m[0][3], 0.5f);
            EXPECT_EQ(m.m[1][3], 0.5f);
        }
        EXPECT_EQ(count, (uint32_t)std::max(c.identityAt, c.projectionAt) + 1);
        HandleClose(HandleOf(model));
    }
}

// Lights: file type 0 an omni light with its range, 1 a directional light, which has none.
TEST_F(MdlBuild, LightsTakeTheirTypesAndRanges) {
    CntModel quad = Quad();
    CntLight omni, directional;
    omni.farRange = 300;
    directional.type = 1;
    directional.farRange = 300;
    quad.geometry.lights = {omni, directional};
    HModel model = Create("lights.mdl", Expanded(quad).Write());
    ASSERT_EQ(Object(model)->m_lights.Count(), 2u);
    EXPECT_TRUE(Object(model)->m_flags & MODEL_FLAG_ANIMATED);
    HandleClose(HandleOf(model));
}

// A light's tracks, sampled at the sequence's time: each colour channel trunc(f (b - a) + a)
// between its keys, the intensity, near and far ranges likewise; the light takes the colour
// at that intensity and, its far range not 0, the range. Half-way through the second:
// (100, 50, 25) at intensity 2, range 20 to 200.
TEST_F(MdlBuild, LightTracksDriveColourIntensityAndRange) {
    CntModel quad = Quad();
    CntLight omni;
    omni.rgb[0] = 9, omni.rgb[1] = 9, omni.rgb[2] = 9;
    omni.farRange = 50;
    quad.geometry.lights = {omni};
    CntLightAnim anim;
    anim.light = 1;
    anim.colors = {{0.0f, {0, 0, 0}}, {1.0f, {200, 100, 50}}};
    anim.intensity = {{0.0f, {1.0f}}, {1.0f, {3.0f}}};
    anim.nearRange = {{0.0f, {10.0f}}, {1.0f, {30.0f}}};
    anim.farRange = {{0.0f, {100.0f}}, {1.0f, {300.0f}}};
    quad.geometry.lightAnims = {anim};
    HModel model = Create("lighttracks.mdl", Expanded(quad).Write());
    ASSERT_EQ(Object(model)->m_lights.Count(), 1u);
    Array<HGrModel> queue;
    ModelUpdate(model, 0.5f, &queue, 0);
    const CIGrLight* light =
        static_cast<const CIGrLight*>(HandleGet(HandleOf(Object(model)->m_lights[0]), GR_LIGHT_KEY));
    ASSERT_NE(light, nullptr);
    // Blue, green, red, each a byte over 255 times the intensity.
    EXPECT_NEAR(light->m_color[0], 2.0f * 25 / 255, 1e-4f);
    EXPECT_NEAR(light->m_color[1], 2.0f * 50 / 255, 1e-4f);
    EXPECT_NEAR(light->m_color[2], 2.0f * 100 / 255, 1e-4f);
    EXPECT_NEAR(light->m_nearDist, 20.0f, 1e-3f);
    EXPECT_NEAR(light->m_farDist, 200.0f, 1e-3f);
    HandleClose(HandleOf(model));
}

// A two-key track {hash, 2, times 0 and 100, the same value twice}: the value at any time.
Bytes ConstantTrack(const Bytes& value) {
    Bytes t(16, 0);
    Put32(&t, 4, 2);
    Put32(&t, 12, 100);
    Append(&t, value);
    Append(&t, value);
    return t;
}

Bytes Floats(std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(bits >> (8 * i)));
    }
    return b;
}

// Animated material constants: each constant's track by its flags (2 scalar, 2|4 byte over
// 255, 4 colour stored blue, green, red, alpha, else vector), all four floats set, none
// without a track; each goes to the submodels whose material's range lists it, under its
// registered key.
TEST_F(MdlBuild, MaterialConstantsTakeTheirTracksByTheirFlags) {
    HModel model = Create("mtlconst.mdl", Expanded(Quad()).Write());
    CModel* m = Object(model);
    ASSERT_TRUE(m->m_flags & MODEL_FLAG_READY);
    ASSERT_NE(m->m_iOpaqueMtls, nullptr);
    ASSERT_GE(m->m_iOpaqueMtls->mtlCount, 1u);
    const Bytes scalar = ConstantTrack(Floats({0.25f})), vector = ConstantTrack(Floats({1, 2, 3, 4}));
    const Bytes color = ConstantTrack({10, 20, 30, 40});
    Bytes byte(16, 0);
    Put32(&byte, 4, 2);
    Put32(&byte, 12, 100);
    byte.push_back(51);
    byte.push_back(51);
    const uint8_t* scalars[] = {scalar.data()};
    const uint8_t* vectors[] = {vector.data()};
    const uint8_t* colors[] = {color.data()};
    const uint8_t* bytes[] = {byte.data()};
    MdlMtlConst consts[] = {
        {0x2, 0, 1, 101, "s"}, {0x6, 0, 1, 102, "b"}, {0x4, 0, 1, 103, "c"}, {0x0, 0, 1, 104, "v"},
        {0x2, 0, 0, 105, "none"}, {0x0, 0, 1, 106, "unlisted"},
    };
    // The one geoset's material lists the first five constants; the sixth is in no range.
    uint32_t first[1] = {0}, last[1] = {5};
    ModelSkel* skel = m->m_skel;
    MdlBinaryMtls& b = m->m_geom->m_binaryMtls;
    ModelMtls* set = m->m_iOpaqueMtls;
    const MdlBinaryMtls savedB = b;
    // The loaded model's own tables go back before it is released.
    const uint8_t* const* savedTracks[4] = {skel->m_scalarAnims, skel->m_vectorAnims, skel->m_mtlAnims,
                                            skel->m_byteAnims};
    const uint32_t savedCounts[4] = {skel->m_scalarAnimCount, skel->m_vectorAnimCount, skel->m_mtlAnimCount,
                                     skel->m_byteAnimCount};
    uint32_t* savedFirst = set->animFirst;
    uint32_t* savedLast = set->animLast;
    std::vector<uint32_t> savedIndices;
    for (uint32_t i = 0; i < set->animIndices.Count(); ++i) savedIndices.push_back(set->animIndices[i]);
    b.consts = consts;
    b.constCount = (uint32_t)std::size(consts);
    skel->m_scalarAnims = scalars, skel->m_scalarAnimCount = 1;
    skel->m_vectorAnims = vectors, skel->m_vectorAnimCount = 1;
    skel->m_mtlAnims = colors, skel->m_mtlAnimCount = 1;
    skel->m_byteAnims = bytes, skel->m_byteAnimCount = 1;
    set->animFirst = first, set->animLast = last;
    set->animIndices.SetCount(0);
    for (uint32_t c = 0; c < 5; ++c) set->animIndices.Add(c);
    m->m_flags |= MODEL_FLAG_MTL_CONST_ANIM;

    ModelUpdateMtlConstants(m);
    GrSubmodel* sub = IGrModelGetSubmodel(IGrModelFromHandle(m->m_grModel), 0);
    struct Want {
        uint32_t key;
        float v[4];
    };
    const Want wants[] = {
        {101, {0.25f, 0.25f, 0.25f, 0.25f}},
        {102, {0.2f, 0.2f, 0.2f, 0.2f}},
        {103, {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 40 / 255.0f}},
        {104, {1, 2, 3, 4}},
        {105, {0, 0, 0, 0}},
    };
    ASSERT_EQ(sub->constants.Count(), std::size(wants));  // 106 is in no material's range
    for (uint32_t i = 0; i < std::size(wants); ++i) {
        SCOPED_TRACE(wants[i].key);
        EXPECT_EQ(sub->constants[i].key, wants[i].key);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(sub->constants[i].value[k], wants[i].v[k], 1e-6f);
    }

    set->animIndices.SetCount(0);
    for (uint32_t index : savedIndices) set->animIndices.Add(index);
    set->animFirst = savedFirst, set->animLast = savedLast;
    skel->m_scalarAnims = savedTracks[0], skel->m_scalarAnimCount = savedCounts[0];
    skel->m_vectorAnims = savedTracks[1], skel->m_vectorAnimCount = savedCounts[1];
    skel->m_mtlAnims = savedTracks[2], skel->m_mtlAnimCount = savedCounts[2];
    skel->m_byteAnims = savedTracks[3], skel->m_byteAnimCount = savedCounts[3];
    b = savedB;
    HandleClose(HandleOf(model));
}

// Emitter life: the longest life left over the model's clouds and, recursively, over those
// of the children at its action points; hiding marks every model visited as dying.
TEST_F(MdlBuild, EmitterLifeIsTheLongestLeftOverTheModelAndItsChildren) {
    Effects e;
    e.emitters = EmitterGroup(0, 1, 0);
    Append(&e.emitters, Emitter(0));
    e.groups = e.emitterCount = 1;
    constexpr uint32_t KEY = 7;
    CntModel parentDesc = Quad();
    parentDesc.skeleton.actionPoints = {CntActionPoint{KEY, {0, 0, -10}, 0, 0}};
    parentDesc.skeleton.tracks[0].boneFlags = 1u << 8;
    const CntModel childDesc = Quad();
    HModel parent = Create("lifeparent.mdl", WithGeometry(parentDesc, Lay(parentDesc, e)));
    HModel child = Create("lifechild.mdl", WithGeometry(childDesc, Lay(childDesc, e)));
    ASSERT_EQ(Object(parent)->m_emitters.Count(), 1u);
    ASSERT_EQ(Object(child)->m_emitters.Count(), 1u);
    ASSERT_TRUE(ModelLink(parent, KEY, child, 0));
    // Particles of {age, lifetime} in a model's cloud.
    auto add = [](HModel m, std::initializer_list<std::pair<float, float>> particles) {
        CIGrCloud* cloud = IGrCloudFromHandle(Object(m)->m_emitters[0].cloud);
        for (const auto& [age, lifetime] : particles) {
            GrCloudParticle p{};
            p.age = age;
            p.lifetime = lifetime;
            cloud->m_particleArray.Add(p);
        }
    };
    EXPECT_EQ(ModelGetEmitterLife(parent, 0), 0.0f);  // no particle anywhere
    add(parent, {{1.0f, 3.0f}, {4.5f, 5.0f}});
    EXPECT_FLOAT_EQ(ModelGetEmitterLife(parent, 0), 2.0f);
    add(child, {{3.0f, 10.0f}});
    EXPECT_FLOAT_EQ(ModelGetEmitterLife(parent, 0), 7.0f);
    EXPECT_FLOAT_EQ(ModelGetEmitterLife(child, 0), 7.0f);
    EXPECT_FALSE(Object(parent)->m_flags & MODEL_FLAG_DYING);
    EXPECT_FALSE(Object(child)->m_flags & MODEL_FLAG_DYING);
    EXPECT_FLOAT_EQ(ModelGetEmitterLife(parent, 1), 7.0f);
    EXPECT_TRUE(Object(parent)->m_flags & MODEL_FLAG_DYING);
    EXPECT_TRUE(Object(child)->m_flags & MODEL_FLAG_DYING);
    ModelUnlink(parent, KEY, child);
    HandleClose(HandleOf(child));
    HandleClose(HandleOf(parent));
}

// A skeleton without sequences makes even a whole geometry the placeholder.
TEST_F(MdlBuild, NoSequencesMeansThePlaceholder) {
    CntRiff riff = Expanded(Quad());
    riff.Remove(4001);
    HModel model = Create("noskel.mdl", riff.Write());
    EXPECT_TRUE(IsPlaceholder(model));
    EXPECT_EQ(Object(model)->m_geom->m_geoCount, 1u);
    HandleClose(HandleOf(model));
}

// A second instance of a geometry finds its references resolved and its geosets made.
TEST_F(MdlBuild, ASecondInstanceReusesWhatTheFirstBuildMade) {
    const Bytes file = Expanded(Quad()).Write();
    HModel first = Create("quad.mdl", file);
    ModelGeom* geom = Object(first)->m_geom;
    const HGrGeoset* geosets = geom->m_geosets;
    const HGrGeoset level0 = geosets[0];
    geom->m_layeredMtls.texParam[0] = 77;  // what a second resolution would overwrite
    HModel second = Create("quad.mdl", file);
    EXPECT_EQ(Object(second)->m_geom, geom);
    EXPECT_EQ(geom->m_geosets, geosets);
    EXPECT_EQ(geom->m_geosets[0], level0);
    EXPECT_EQ(geom->m_layeredMtls.texParam[0], 77u);
    HandleClose(HandleOf(second));
    HandleClose(HandleOf(first));
}

// Sound events bound to no sequence start ambient sounds at their place, unless silent.
TEST_F(MdlBuild, AmbientSoundsStartUnlessSilent) {
    CFrameSound sound;
    CntModel quad = Quad();
    quad.soundPaths = {u"ambient.wav"};
    CntSoundEvent ambient;
    ambient.time = 0;
    ambient.sequenceId = 0xD3BDF2C9;  // any sequence
    ambient.distance = 400;
    ambient.position[0] = 10;
    ambient.position[1] = -20;
    ambient.position[2] = 30;
    quad.skeleton.soundEvents = {ambient};
    const Bytes file = Expanded(quad).Write();
    HModel loud = Create("loud.mdl", file);
    ASSERT_EQ(Object(loud)->m_sounds.Count(), 1u);
    EXPECT_EQ(Object(loud)->m_sounds[0].position[0], 10);
    EXPECT_EQ(Object(loud)->m_sounds[0].position[1], -20);
    EXPECT_TRUE(Object(loud)->m_flags & MODEL_FLAG_SOUNDS_PLAYING);
    HModel silent = Create("loud.mdl", file, MODEL_FLAG_SILENT);
    EXPECT_EQ(Object(silent)->m_sounds.Count(), 0u);
    EXPECT_FALSE(Object(silent)->m_flags & MODEL_FLAG_SOUNDS_PLAYING);
    HandleClose(HandleOf(silent));
    HandleClose(HandleOf(loud));
}

// Every combined rebuild lets go of everything the build before it made: clouds, cloths,
// lights, lightning and streaks (with its graphics model, which holds the components too).
TEST_F(MdlBuild, ACombinedRebuildReleasesEveryComponentOfTheBuildBefore) {
    CntModel skeleton = Quad();
    skeleton.skeleton.flags = 0x1;  // composited
    const std::u16string skelPath = WriteFile(m_dir, "skel.mdl", Expanded(skeleton).Write());
    CntModel part = Quad();
    part.geometry.lights = {CntLight{}};
    const std::u16string partPath = WriteFile(m_dir, "part.mdl", WithGeometry(part, Lay(part, AllKinds())));
    const char16_t* names[] = {partPath.c_str()};

    HModel model = ModelCreateFromSkeleton(skelPath.c_str(), nullptr, 0, nullptr);
    EXPECT_TRUE(IsPlaceholder(model));
    std::vector<Held> held;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ModelCreateCombinedFromNames(model, 1, names, nullptr);
        const CModel* m = Object(model);
        ASSERT_TRUE(m->m_flags & MODEL_FLAG_READY);
        for (const Held& h : held) EXPECT_EQ(h.OthersHolding(), 0);
        for (Held& h : held) h.object->Release();
        held.clear();
        held.emplace_back(IGrCloudFromHandle(m->m_emitters[0].cloud));
        held.emplace_back(IGrClothFromHandle(m->m_iCloths[0]));
        held.emplace_back(IGrLightningFromHandle(m->m_iLightnings[0]));
        held.emplace_back(IGrStreakFromHandle(m->m_streaks[0]));
        held.emplace_back(HandleGet(HandleOf(m->m_lights[0]), GR_LIGHT_KEY));
    }
    HandleClose(HandleOf(model));
    for (const Held& h : held) EXPECT_EQ(h.OthersHolding(), 0);
    for (Held& h : held) h.object->Release();
}

}  // namespace
