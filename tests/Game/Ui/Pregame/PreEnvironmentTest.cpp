#include "Game/Ui/Pregame/PreEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "Base/Rtl/Rand.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Game/Ui/Pregame/PreEnvironmentTestHooks.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "TvContentIds.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// The four chapter scenes on the real model engine, water and post-processing, drawn on the
// OpenGL ES 3 back end, headless, with the test archive's stand-in files under the scenes'
// ids and the context's generator seeded. Each test is a process of its own (EGL and SDL
// keep state); the pictures are checked against goldens/README.md's images.

namespace {

constexpr uint32_t W = 160, H = 120;
using Create = PreEnvironment* (*)();
constexpr Create CHAPTERS[] = {PreChapter1Create, PreChapter2Create, PreChapter3Create, PreChapter4Create};
const MathVec3 EYE = {0.0f, 700.0f, -260.0f}, TARGET = {0.0f, 0.0f, -40.0f};

// The wind the scenes blow after `seconds` of it.
MathVec3 WindAt(float seconds) {
    const double t = seconds;
    const float s1 = (float)std::sin(3.223 * t + 0.1243123), s2 = (float)std::sin(2.223 * t);
    const float r = 1.0f / std::sqrt(s1 * s1 + s2 * s2);
    return {5.6f * r * s2, 5.6f * r * s1, 0.0f};
}

// A device, the archive (with files laid over others first) and the seeded generator; body
// runs with them and the device is ended after it.
void WithScene(const std::function<void(CTestArchive&)>& body) {
    HGrDevice device = Golden::NewGlDevice(W, H);
    {
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        RandSeed(1234, 5678);
        body(archive);
        ModelReleaseUnused();
    }
    HandleClose(HandleOf(device));
}

// Lays one archive file's streams over another's, as a different file at that id would be.
void LayOver(CTestArchive& archive, uint32_t from, uint32_t to) {
    for (uint32_t stream : {0u, 2u, 11u})
        if (archive.Has(from, stream)) archive.Write(to, stream, archive.Read(from, stream));
}

PreEnvironment* Loaded(Create create) {
    PreEnvironment* scene = create();
    scene->Load();
    scene->ApplyLighting();
    GrTextureTestFinishFiles();
    return scene;
}

// One frame as the pre-game screen draws it: the caller's view, the scene, the present.
int Frame(PreEnvironment* scene, float dt, const MathVec3& eye, const MathVec3& target, float fov = 0.9f) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, 30000, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
    const MathVec3 up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
    const int result = scene->Render(dt, &eye, &target);
    GrDeviceEndFrame(nullptr);
    return result;
}

// How many of the scene's birds the last reflection drew.
uint32_t BirdsReflected(PreEnvironment* scene) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < PRE_BIRD_MODELS; ++i) {
        const CModel* bird = ModelFromHandle(HandleOf(PreEnvironmentTestBird(scene, i)));
        for (HGrModel g : MapWaterTestReflections().lastModels) count += bird->m_grModel && g == bird->m_grModel;
    }
    return count;
}

// The character spot a scene falls back to when its file has no point for it.
void ExpectSpotAtOriginFacingY(PreEnvironment* scene) {
    MathVec3 pos = {1, 1, 1}, facing = {};
    scene->GetCharSpot(&pos, &facing);
    EXPECT_EQ(pos.x, 0.0f);
    EXPECT_EQ(pos.y, 0.0f);
    EXPECT_EQ(pos.z, 0.0f);
    EXPECT_EQ(facing.x, 0.0f);
    EXPECT_EQ(facing.y, 1.0f);
    EXPECT_EQ(facing.z, 0.0f);
}

}  // namespace

// Every bird is 0.75 to 1.25 in steps of 0.01, and a second scene of the same chapter draws
// other sizes.
TEST(PreEnvironment, BirdsTakeRandomSizesInHundredths) {
    EXPECT_IN_CHILD(WithScene([](CTestArchive&) {
        float first[PRE_BIRD_MODELS];
        for (int round = 0; round < 2; ++round) {
            PreEnvironment* scene = Loaded(PreChapter2Create);
            bool differs = false;
            for (uint32_t i = 0; i < PRE_BIRD_MODELS; ++i) {
                const float scale = ModelGetScale(PreEnvironmentTestBird(scene, i));
                EXPECT_GE(scale, 0.75f);
                EXPECT_LE(scale, 1.25f);
                const float hundredths = (scale - 0.75f) * 100.0f;
                EXPECT_NEAR(hundredths, std::round(hundredths), 1e-3f) << scale;
                if (round == 0) first[i] = scale;
                differs |= round == 1 && scale != first[i];
            }
            if (round == 1) {
                EXPECT_TRUE(differs);
            }
            EXPECT_EQ(PreEnvironmentTestBird(scene, PRE_BIRD_MODELS), nullptr);
            scene->Destroy();
        }
    }));
}

// The wind has strength 5.6 in the horizontal plane and turns with the seconds it has blown;
// in the water chapters the reflection pass moves it by the frame's time and the main pass
// by 0, so a frame never moves it twice; on a device whose water refuses the reflection (no
// layered techniques) the main pass alone moves it by the frame's time.
TEST(PreEnvironment, WindBlowsOncePerFrameEvenWithAReflection) {
    struct Case {
        Create create;
        bool layers;           // the device offers the water's layered techniques
        uint32_t reflections;  // passes per frame
    };
    const Case cases[] = {{PreChapter1Create, true, 0},  {PreChapter2Create, true, 1},
                          {PreChapter3Create, true, 1},  {PreChapter4Create, true, 0},
                          {PreChapter2Create, false, 0}, {PreChapter3Create, false, 0}};
    for (const Case& c : cases) {
        EXPECT_IN_CHILD(WithScene([&](CTestArchive&) {
            if (!c.layers) {
                const uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & ~MAP_WATER_CAP_LAYERS;
                for (uint32_t mode = 0; mode < GR_MODES; ++mode)
                    GrDeviceSetModeMetric(nullptr, mode, GR_METRIC_CAPS, caps);
            }
            PreEnvironment* scene = Loaded(c.create);
            const uint32_t before = MapWaterTestReflections().passes;
            Frame(scene, 0.5f, EYE, TARGET);
            Frame(scene, 0.25f, EYE, TARGET);
            EXPECT_EQ(MapWaterTestReflections().passes - before, 2 * c.reflections);
            const float* wind = ModelGetWind();
            const MathVec3 want = WindAt(0.75f);
            EXPECT_NEAR(wind[0], want.x, 0.03f);
            EXPECT_NEAR(wind[1], want.y, 0.03f);
            EXPECT_EQ(wind[2], 0.0f);
            EXPECT_NEAR(std::hypot(wind[0], wind[1]), 5.6f, 0.03f);
            scene->Destroy();
        }));
    }
}

// The reflection gathers the water chapters' models above the surface, birds and sky
// included, before the main pass draws.
TEST(PreEnvironment, TheReflectionHoldsTheBirds) {
    for (Create create : {PreChapter2Create, PreChapter3Create}) {
        EXPECT_IN_CHILD(WithScene([&](CTestArchive&) {
            PreEnvironment* scene = Loaded(create);
            Frame(scene, 0.1f, EYE, TARGET);
            EXPECT_EQ(BirdsReflected(scene), PRE_BIRD_MODELS);
            scene->Destroy();
        }));
    }
}

// A flock of fewer than ten points flies as many birds as it has, and a spots file of fewer
// than four puts the character at the origin facing +y; neither stops the scene.
TEST(PreEnvironment, ShortFlocksAndSpotsLoadAndRender) {
    EXPECT_IN_CHILD(WithScene([](CTestArchive& archive) {
        LayOver(archive, TvContent::MODEL_PRE_FLOCK_SHORT, TvContent::MODEL_PRE_FLOCK1);
        LayOver(archive, TvContent::MODEL_PRE_SPOTS_SHORT, TvContent::MODEL_PRE_SPOTS1);
        PreEnvironment* scene = Loaded(PreChapter1Create);
        ExpectSpotAtOriginFacingY(scene);
        EXPECT_EQ(Frame(scene, 0.1f, EYE, TARGET), 1);
        scene->Destroy();
    }));
    EXPECT_IN_CHILD(WithScene([](CTestArchive& archive) {
        LayOver(archive, TvContent::MODEL_PRE_FLOCK_SHORT, TvContent::MODEL_PRE_FLOCK2);
        PreEnvironment* scene = Loaded(PreChapter2Create);
        EXPECT_EQ(Frame(scene, 0.1f, EYE, TARGET), 1);
        EXPECT_EQ(BirdsReflected(scene), 6u);
        scene->Destroy();
    }));
}

// A landscape without the spot key (here one still downloading would do the same) puts the
// character at the origin facing +y, never with a zero facing.
TEST(PreEnvironment, ALandscapeWithoutTheSpotKeyFacesTheCharacterAlongY) {
    EXPECT_IN_CHILD(WithScene([](CTestArchive& archive) {
        LayOver(archive, TvContent::MODEL_CRATE, TvContent::MODEL_PRE_LAND2);
        PreEnvironment* scene = Loaded(PreChapter2Create);
        ExpectSpotAtOriginFacingY(scene);
        EXPECT_EQ(Frame(scene, 0.1f, EYE, TARGET), 1);
        scene->Destroy();
    }));
}

// A figure whose files have not arrived yet has no parts: every chapter takes it as its
// character, lights nothing for it and draws on.
TEST(PreEnvironment, AFigureWithoutPartsStandsInEveryScene) {
    for (uint32_t chapter = 0; chapter < 4; ++chapter) {
        EXPECT_IN_CHILD(WithScene([&](CTestArchive&) {
            UiChModel* figure = UiChModel::Create();
            figure->AddRef();
            PreEnvironment* scene = Loaded(CHAPTERS[chapter]);
            scene->SetCharModel(figure);
            EXPECT_EQ(Frame(scene, 0.1f, EYE, TARGET), 1);
            scene->SetCharModel(nullptr);
            EXPECT_EQ(Frame(scene, 0.1f, EYE, TARGET), 1);
            scene->Destroy();
            figure->Release();
        }));
    }
}

// The full spots file puts the character on its fourth point.
TEST(PreEnvironment, ChapterOneStandsOnTheFourthSpot) {
    EXPECT_IN_CHILD(WithScene([](CTestArchive&) {
        PreEnvironment* scene = Loaded(PreChapter1Create);
        MathVec3 pos = {}, facing = {};
        scene->GetCharSpot(&pos, &facing);
        EXPECT_GE(pos.x, 20.0f);
        EXPECT_LE(pos.x, 30.0f);
        EXPECT_NEAR(pos.y, -10.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(facing.x, facing.y), 1.0f, 1e-3f);
        EXPECT_EQ(facing.z, 0.0f);
        scene->GetCharSpot(nullptr, nullptr);
        scene->Destroy();
    }));
}

// Chapter 1 answers with its camera: the eye at the negated camera position, the target one
// unit along -y, the camera's scalar as the field of view; the others answer 0 and write
// nothing.
TEST(PreEnvironment, OnlyChapterOneHasACamera) {
    EXPECT_IN_CHILD(WithScene([](CTestArchive&) {
        for (uint32_t chapter = 0; chapter < 4; ++chapter) {
            SCOPED_TRACE(chapter + 1);
            PreEnvironment* scene = Loaded(CHAPTERS[chapter]);
            MathVec3 eye = {7, 7, 7}, target = {7, 7, 7};
            float fov = 7;
            const int has = scene->GetCamera(0.0f, &eye, &target, &fov);
            EXPECT_EQ(scene->HasFixedAspect(), chapter == 0 ? 1 : 0);
            EXPECT_EQ(scene->GetTextureQuality(), chapter >= 2 ? 1 : 0);
            EXPECT_EQ(scene->GetCharLightZone() != nullptr, chapter >= 2);
            if (chapter == 0) {
                EXPECT_EQ(has, 1);
                EXPECT_NEAR(eye.x, 0.0f, 1e-3f);
                EXPECT_NEAR(eye.y, 700.0f, 1e-3f);
                EXPECT_NEAR(eye.z, -200.0f, 1e-3f);
                EXPECT_NEAR(target.y, eye.y - 1.0f, 1e-3f);
                EXPECT_NEAR(fov, 0.9f, 1e-4f);
            } else {
                EXPECT_EQ(has, 0);
                EXPECT_EQ(eye.x, 7.0f);
                EXPECT_EQ(fov, 7.0f);
            }
            scene->Destroy();
        }
    }));
}

// Each chapter's picture at a fixed time from a fixed camera (chapter 1 from its own).
TEST(PreEnvironment, EachChapterMatchesItsImage) {
    for (uint32_t chapter = 0; chapter < 4; ++chapter) {
        EXPECT_IN_CHILD(WithScene([&](CTestArchive&) {
            PreEnvironment* scene = Loaded(CHAPTERS[chapter]);
            MathVec3 eye = EYE, target = TARGET;
            float fov = 0.9f;
            scene->GetCamera(0.0f, &eye, &target, &fov);
            Frame(scene, 0.0f, eye, target, fov);  // the post-processing surface, once made
            GrTextureTestFinishFiles();
            Frame(scene, 0.5f, eye, target, fov);
            const std::string golden = "PreChapter" + std::to_string(chapter + 1) + ".png";
            Golden::ExpectMatches(Golden::ReadBack(nullptr, W, H), W, H, std::string(TV_GOLDEN_DIR) + "/" + golden,
                                  {3, 1, 48});
            scene->Destroy();
        }));
    }
}
