// The props' models: made on the first frame a prop is seen, with its look, its filing and
// its visualisation; the frame's animation of both lists; and the fade driven by the drawn
// models' ray test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Model/Model.h"
#include "support/fakes/FakePropModels.h"

namespace {

// Holds one props set and the two model lists that the frame passes fill. Tests add props, run
// frames and then read the fake models' records, or the text log of the texture work done on them.
class PropsModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakePropModelsReset();
        MapParams params{};
        params.rect = {-12288, -12288, 12288, 12288};
        m_props = PropsCreate(&params);
    }
    void TearDown() override {
        m_models.Free();
        m_second.Free();
        PropsDestroy(m_props);
        // Checked after both lists and the set are gone, so a model handle that a test forgot to
        // close fails here.
        EXPECT_EQ(FakePropModelsLive(), 0u);
        FakePropModelsReset();
    }

    IProps::Prop* Add(const char16_t* name, float x, float y, uint32_t flags = 0, float radius = 50) {
        IProps::Prop* prop = new IProps::Prop;
        // The index must equal the prop's place in propArray, because the calls by index look it
        // up there. It is therefore taken just before the push.
        prop->index = (uint32_t)m_props->propArray.size();
        prop->position[0] = x, prop->position[1] = y;
        m_props->propArray.push_back(prop);
        // PropsPlace gets no coordinates of its own, so the position has to be set before this
        // call.
        PropsPlace(m_props, name, radius, flags, prop);
        return prop;
    }
    // A camera at (x, y) looking along +x at a target 100 away, every cell visible.
    void Frame(float x, float y, uint32_t stamp, float seconds = 0.125f) {
        const float eye[3] = {x, y, 0}, target[3] = {x + 100, y, 0};
        PropsUpdateView(m_props, eye, target, 3000, m_all.data(), m_all.data());
        m_models.SetCount(0);
        m_second.SetCount(0);
        // Pass 1, the reflection, runs before the main pass 0 with the same stamp. The list is
        // emptied between them, so after Frame m_models holds the main pass alone. m_second is
        // filled by the main pass only.
        PropsAnimate(m_props, 1, seconds, stamp, &m_models, nullptr);
        m_models.SetCount(0);
        PropsAnimate(m_props, 0, seconds, stamp, &m_models, &m_second);
    }
    // Valid only once the prop has a model, which is made on the first frame that sees it.
    static const FakePropModelState& State(const IProps::Prop* prop) { return FakePropModelGet(prop->model); }

    PropsSet* m_props = nullptr;
    Array<HGrModel> m_models, m_second;
    std::vector<uint32_t> m_all = std::vector<uint32_t>(400 * 16, 0xFFFFFFFF);
};

TEST_F(PropsModelTest, FirstSightMakesTheModelWithItsFlagsAndCylinder) {
    FakePropModelFile tower;
    tower.cylinder[0] = 40, tower.cylinder[1] = 300, tower.cylinder[2] = 5;
    tower.fileFlags = 0x40;
    FakePropModelsDeclare(u"tower", tower);
    IProps::Prop* plain = Add(u"tower", 10, 10, PROPS_FLAG_MODEL_40);
    // Set after the prop is placed but before its first frame, which is early enough for the model
    // to take it.
    plain->scale = 2.0f;
    IProps::Prop* keyed = Add(u"tower", 20, 10, PROPS_FLAG_KEYED);
    // Far outside the view distance of 3000 that Frame uses, so this prop stays without a model.
    IProps::Prop* unseen = Add(u"tower", 11000, 11000);
    EXPECT_EQ(plain->model, nullptr);
    Frame(0, 0, 1);
    ASSERT_NE(plain->model, nullptr);
    EXPECT_EQ(unseen->model, nullptr);
    EXPECT_EQ(FakePropModelsCreated(), 2u);
    EXPECT_EQ(State(plain).flags, 0x40u);
    EXPECT_EQ(State(plain).layer, 3u);
    EXPECT_EQ(State(plain).scale, 2.0f);
    EXPECT_EQ(State(plain).viewDistSq, 0.0f);
    // A keyed prop's model gets an unlimited view distance, while the plain one has 0.
    EXPECT_TRUE(std::isinf(State(keyed).viewDistSq));
    const IProps::ModelData* data = plain->modelData;
    // The radius is the 40 read from the model file, not the 50 that Add passed to PropsPlace.
    EXPECT_EQ(data->radius, 40.0f);
    EXPECT_EQ(data->top, 300.0f);
    EXPECT_EQ(data->bottom, 5.0f);
    EXPECT_EQ(data->flags, PROPS_MODEL_CYLINDER_READ | PROPS_MODEL_NO_FADE);
    // A later frame makes nothing new.
    Frame(0, 0, 2);
    EXPECT_EQ(FakePropModelsCreated(), 2u);
    // The handle returned belongs to the caller and has to be closed, or the live count in
    // TearDown would not reach zero.
    HModel second = PropsGetModel(m_props, plain->index);
    EXPECT_EQ(&FakePropModelGet(second), &State(plain));  // the same instance
    HandleClose(HandleOf(second));
    // Asking for the model of a prop not yet seen gives null and does not create one.
    EXPECT_EQ(PropsGetModel(m_props, unseen->index), nullptr);
    EXPECT_EQ(PropsGetModelName(m_props, unseen->index), nullptr);
    EXPECT_EQ(std::u16string(PropsGetModelName(m_props, plain->index)), u"tower");
}

TEST_F(PropsModelTest, AnAlwaysVisiblePropIsListedOnceAfterItsModelExists) {
    IProps::Prop* always = Add(u"lamp", 0, 0, PROPS_FLAG_ALWAYS_VISIBLE);
    Frame(0, 0, 1);
    ASSERT_NE(always->model, nullptr);
    EXPECT_TRUE(std::isinf(State(always).viewDistSq));
    // The second frame would show a duplicate if the prop were entered in the lists again once its
    // model exists.
    Frame(0, 0, 2);
    for (const auto* list : {&m_props->view.visible, &m_props->view.secondPass})
        EXPECT_EQ(std::count(list->begin(), list->end(), always), 1);
    EXPECT_EQ(m_models.Count(), 1u);
}

TEST_F(PropsModelTest, OneAdvancePerStampStaggeredByTheFactors) {
    IProps::Prop* a = Add(u"barrel", 10, 0);
    IProps::Prop* b = Add(u"barrel", 20, 0);
    IProps::Prop* c = Add(u"barrel", 30, 0);
    // Frame stamp 5: the factors of a, b and c are entries 5, 6 and 0.
    const float eye[3] = {0, 0, 0}, target[3] = {100, 0, 0};
    // Calls the view update and the passes directly, because Frame would run the reflection pass
    // first and this test needs the main pass to do the advancing.
    PropsUpdateView(m_props, eye, target, 3000, m_all.data(), m_all.data());
    PropsAnimate(m_props, 0, 1.0f, 5, &m_models, nullptr);
    ASSERT_EQ(m_props->view.visible, (std::vector<IProps::Prop*>{a, b, c}));
    // The factors are 1.06, 1.03 and 1.0 on a step of one second. The table wraps after entry 6:
    // (5 + 2) mod 7 is 0 for the third prop.
    EXPECT_FLOAT_EQ(State(a).seconds, 1.06f);
    EXPECT_FLOAT_EQ(State(b).seconds, 1.03f);
    EXPECT_FLOAT_EQ(State(c).seconds, 1.0f);
    EXPECT_EQ(m_models.Count(), 3u);
    // b is the second entry of the drawn list and fills one slot there.
    EXPECT_EQ(b->grIndex, 1u);
    EXPECT_EQ(b->grCount, 1u);
    // The reflection pass of the same stamp draws them without advancing them again.
    Array<HGrModel> reflection;
    PropsAnimate(m_props, 1, 1.0f, 5, &reflection, nullptr);
    EXPECT_EQ(reflection.Count(), 3u);
    EXPECT_FLOAT_EQ(State(a).seconds, 1.06f);
    // The model is updated once per pass although its time moved only once.
    EXPECT_EQ(State(a).updates, 2u);
    EXPECT_EQ(State(a).updateFlags, 2u);
    reflection.Free();
}

TEST_F(PropsModelTest, VisModeReachesModelsMadeBeforeAndAfter) {
    // The flag gives this prop the value 2 in mode 0. In modes 6 and 1 it has 0.
    IProps::Prop* early = Add(u"barrel", 10, 0, PROPS_FLAG_NO_SIGHT);
    Frame(0, 0, 1);
    EXPECT_EQ(State(early).visValue, 0u);  // mode 6
    PropsCycleVisMode(m_props);            // 0
    EXPECT_EQ(State(early).visValue, 2u);
    PropsCycleVisMode(m_props);  // 1
    EXPECT_EQ(State(early).visValue, 0u);
    // Four steps from mode 1 reach mode 5, the one that changes the texture mode. The cycle has
    // seven modes, 0 to 6.
    for (uint32_t i = 0; i < 4; ++i) PropsCycleVisMode(m_props);  // 5
    EXPECT_EQ(State(early).textureMode, 2u);
    IProps::Prop* late = Add(u"barrel", 20, 0);
    // The late model is made while mode 5 is on and has to pick it up at creation, with no further
    // call to the cycle.
    Frame(0, 0, 2);
    EXPECT_EQ(State(late).textureMode, 2u);
    EXPECT_EQ(State(late).visValue, 0u);
    PropsCycleVisMode(m_props);  // 6
    EXPECT_EQ(State(early).textureMode, 0u);
    EXPECT_EQ(State(late).textureMode, 0u);
}

// 99 is neither of the flags expected below, so it shows whether the callback ran.
uint32_t s_effectFlag = 99, s_effectUser = 0;
void Effect(HGrTexture texture, uint32_t userData, uint32_t flag) {
    EXPECT_NE(texture, nullptr);
    s_effectUser = userData;
    s_effectFlag = flag;
}

TEST_F(PropsModelTest, ColourAndEffectGoToTheLookTexture) {
    FakePropModelFile both, first, none;
    both.lookTexture[0] = both.lookTexture[1] = true;
    first.lookTexture[0] = true;
    FakePropModelsDeclare(u"both", both);
    FakePropModelsDeclare(u"first", first);
    FakePropModelsDeclare(u"none", none);
    IProps::Prop* a = Add(u"both", 10, 0);
    IProps::Prop* b = Add(u"first", 20, 0);
    IProps::Prop* c = Add(u"none", 30, 0);
    const float red[5] = {1, 0.5f, 0, 1, 1};
    // The colour is kept with the prop and applied when the frame makes its model, which is why
    // the log stays empty until then.
    PropsSetColour(m_props, a->index, red);  // no model yet: stored only
    EXPECT_EQ(FakePropModelsTake(), "");
    Frame(0, 0, 1);
    EXPECT_EQ(FakePropModelsTake(), "blit 2\nadjust\n");
    PropsSetColour(m_props, a->index, red);  // the same entry: the model is left alone
    EXPECT_EQ(FakePropModelsTake(), "");
    PropsSetColour(m_props, b->index, red);
    EXPECT_EQ(FakePropModelsTake(), "blit 1\nadjust\n");
    // Equal colours share one entry, so both props hold the same index. That is also how setting
    // the same colour twice is recognised.
    EXPECT_EQ(a->colour, b->colour);
    PropsSetColour(m_props, c->index, red);  // no texture to adjust
    EXPECT_EQ(FakePropModelsTake(), "");
    PropsSetEffect(m_props, b->index, 7, Effect);
    // There is a blit but no adjust, although this prop was tinted before: with an effect set, the
    // callback works on the fresh texture instead.
    EXPECT_EQ(FakePropModelsTake(), "blit 1\n");
    EXPECT_EQ(s_effectUser, 7u);
    // The flag tells the two look textures apart: 0 for the model that has only the first, 1 for
    // the one that has both.
    EXPECT_EQ(s_effectFlag, 0u);
    PropsSetEffect(m_props, a->index, 7, Effect);
    EXPECT_EQ(s_effectFlag, 1u);
    FakePropModelsTake();
}

TEST_F(PropsModelTest, APropHidingTheTargetFadesAfterItsDelay) {
    FakePropModelFile tall;
    tall.cylinder[0] = 10, tall.cylinder[1] = 100;
    tall.rayHit = 50;
    FakePropModelsDeclare(u"tall", tall);
    FakePropModelFile missed = tall;
    // Same cylinder as the other prop, so only the ray test separates them. The target is 100
    // away: a hit at 50 hides it, one at 150 does not.
    missed.rayHit = 150;  // beyond the target
    FakePropModelsDeclare(u"missed", missed);
    IProps::Prop* prop = Add(u"tall", 50, 0);
    IProps::Prop* beyond = Add(u"missed", 60, 0);
    uint32_t stamp = 1;
    // 12 frames of 0.125 s make exactly 1.5 s, and the prop is still fully opaque at that point.
    // The stamp goes up each time because models advance once per stamp.
    for (uint32_t i = 0; i < 12; ++i) Frame(0, 0, stamp++);  // 1.5 s of delay
    EXPECT_EQ(State(prop).opacity, 255u);
    Frame(0, 0, stamp++);
    // The first frame after the delay takes off 0.25. The model gets 0.75 * 255 = 191.25, cut to
    // 191.
    EXPECT_EQ(prop->opacity, 0.75f);
    EXPECT_EQ(State(prop).opacity, 191u);
    EXPECT_EQ(State(beyond).opacity, 255u);
    // A camera whose view passes beside the prop brings it back.
    for (uint32_t i = 0; i < 5; ++i) Frame(0, 20, stamp++);
    EXPECT_EQ(State(prop).opacity, 255u);
    // With fading off it never starts.
    PropsSetFade(m_props, 0);
    // 20 frames are 2.5 s, well past the delay that started the fade before.
    for (uint32_t i = 0; i < 20; ++i) Frame(0, 0, stamp++);
    EXPECT_EQ(State(prop).opacity, 255u);
}

TEST_F(PropsModelTest, ThePostSurfaceFollowsIntoModelsAndTheSecondList) {
    // The surface has to exist before the frame that makes the models, since slot 5 is set as they
    // are made.
    FakePropModelsNewSurface();
    IProps::Prop* glass = Add(u"glass", 10, 0, PROPS_FLAG_POST_SURFACE);
    IProps::Prop* plain = Add(u"barrel", 20, 0);
    Frame(0, 0, 1);
    EXPECT_TRUE(State(glass).slots[5]);
    EXPECT_FALSE(State(plain).slots[5]);
    // Only the prop with the post-surface flag goes into the second list.
    EXPECT_EQ(m_second.Count(), 1u);
    FakePropModelsTake();
    FakePropModelsClearSurface();
    Frame(0, 0, 2);
    // One line: the glass model is told that the surface is gone, and the barrel, which did not
    // use it, is left alone.
    EXPECT_EQ(FakePropModelsTake(), "surface 5\n");
    EXPECT_FALSE(State(glass).slots[5]);
}

TEST_F(PropsModelTest, PickTakesTheNearestDrawnPropAndAltitudeItsLayer) {
    FakePropModelFile nearFile, farFile;
    // The hit distances run against the names: the model called near is hit at 30 and the one
    // called far at 20.
    nearFile.layerHit = 30, nearFile.layer = 2, nearFile.height = -40;
    farFile.layerHit = 20, farFile.layer = 1;
    FakePropModelsDeclare(u"near", nearFile);
    FakePropModelsDeclare(u"far", farFile);
    IProps::Prop* farProp = Add(u"far", 10, 0);
    IProps::Prop* nearProp = Add(u"near", 20, 0);
    const MathVec3 origin = {0, 0, 0}, direction = {1, 0, 0};
    const MathVec3 point = {20, 0, -10};
    // On entry this is the farthest distance that counts, and on a hit it becomes the distance of
    // that hit.
    float distance = 100, altitude = 0;
    int32_t index = -1, layer = -1;
    EXPECT_EQ(PropsQueryAltitude(m_props, nearProp->index, 1, &point, 5, &altitude), 0);  // no model yet
    EXPECT_EQ(PropsPick(m_props, &origin, &direction, &distance, &index, &layer), 0);
    // A pick that finds nothing still writes index and layer, replacing the -1 in both with 0.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(layer, 0);
    Frame(0, 0, 1);
    EXPECT_EQ(PropsPick(m_props, &origin, &direction, &distance, &index, &layer), 1);
    EXPECT_EQ(distance, 20.0f);  // the first listed is met nearer; the later one does not replace it
    EXPECT_EQ(index, (int32_t)farProp->index);
    EXPECT_EQ(layer, 1);
    // Shorter than both hits at 20 and 30, so the same ray now finds nothing.
    distance = 10;
    EXPECT_EQ(PropsPick(m_props, &origin, &direction, &distance, &index, &layer), 0);
    // Layer 1 here is the file's layer 2.
    EXPECT_EQ(PropsQueryAltitude(m_props, nearProp->index, 1, &point, 5, &altitude), 1);
    EXPECT_EQ(altitude, -40.0f);
    // The caller's radius of 5 reaches the model's height test unchanged.
    EXPECT_EQ(State(nearProp).heightRadius, 5.0f);
    EXPECT_EQ(PropsQueryAltitude(m_props, nearProp->index, 0, &point, 5, &altitude), 0);
}

// The map's cube map reaches the models of props flagged 0x20 only, asked at the prop.
float s_cubeAskedAt[3] = {};
HGrTexture s_cube = nullptr;
// Records where it was asked, and checks that the user pointer given with the source comes back.
// It returns the current s_cube, so a test can change the answer without setting the source again.
HGrTexture CubeAt(void* user, const float point[3]) {
    EXPECT_EQ(user, &s_cube);
    for (int i = 0; i < 3; ++i) s_cubeAskedAt[i] = point[i];
    return s_cube;
}

TEST_F(PropsModelTest, CubeMapPropsTakeTheMapsCubeAtTheirPosition) {
    IProps::Prop* shiny = Add(u"shiny", 10, 20, PROPS_FLAG_CUBE_MAP);
    shiny->position[2] = -5;
    IProps::Prop* plain = Add(u"barrel", 40, 20);
    IProps::Prop* unsourced = Add(u"shiny", 50, 20, PROPS_FLAG_CUBE_MAP);
    IProps::Prop* uncovered = Add(u"shiny", 60, 20, PROPS_FLAG_CUBE_MAP);
    // Made before the source is set. The check at the end shows that setting it later does not
    // reach back to this model.
    PropsCreateModel(m_props, unsourced);  // no source yet: its own texture
    s_cube = FakePropModelsNewSurface();
    PropsSetCubeMapSource(m_props, CubeAt, &s_cube);
    PropsCreateModel(m_props, shiny);
    EXPECT_EQ(s_cubeAskedAt[0], 10.0f);
    EXPECT_EQ(s_cubeAskedAt[1], 20.0f);
    EXPECT_EQ(s_cubeAskedAt[2], -5.0f);
    PropsCreateModel(m_props, plain);
    // Still 10 from the first prop: the barrel stands at x = 40 and would have changed it.
    EXPECT_EQ(s_cubeAskedAt[0], 10.0f);  // not asked for a prop without the flag
    s_cube = nullptr;                     // a map without cube maps
    PropsCreateModel(m_props, uncovered);
    // The source was asked at x = 60, but its null answer leaves slot 4 unset.
    EXPECT_EQ(s_cubeAskedAt[0], 60.0f);
    EXPECT_TRUE(State(shiny).slots[4]);
    EXPECT_FALSE(State(plain).slots[4]);
    EXPECT_FALSE(State(unsourced).slots[4]);
    EXPECT_FALSE(State(uncovered).slots[4]);
}

// The setters by index the map forwards: the state switches the registered effect with the
// value as its user data, the colour record is five floats bit for bit, and clearing a layer
// blits it afresh.
uint32_t s_stateUser = 0, s_stateCalls = 0;
// The call count separates an effect that ran again with the same value from one that did not run.
void StateEffect(HGrTexture, uint32_t userData, uint32_t) {
    s_stateUser = userData;
    ++s_stateCalls;
}

TEST_F(PropsModelTest, StateColourAndValueSettersByIndex) {
    FakePropModelFile look;
    look.lookTexture[0] = true;
    FakePropModelsDeclare(u"flag", look);
    IProps::Prop* prop = Add(u"flag", 10, 0);
    Frame(0, 0, 1);
    FakePropModelsTake();
    const int32_t index = (int32_t)prop->index;

    // No effect registered: no state is on.
    PrSetStateEffect(nullptr);
    PrSetPropState(m_props, index, 0x55);
    EXPECT_EQ(prop->effect, 0u);
    // Entry 0 stands for no effect, so a size of 1 means that nothing was added.
    EXPECT_EQ(m_props->effects.size(), 1u);

    PrSetStateEffect(StateEffect);
    PrSetPropState(m_props, index, 0x55);
    // The first real entry has a non-zero index, which keeps it distinct from no effect.
    EXPECT_NE(prop->effect, 0u);
    EXPECT_EQ(s_stateUser, 0x55u);
    EXPECT_EQ(s_stateCalls, 1u);
    EXPECT_EQ(FakePropModelsTake(), "blit 1\n");
    PrSetPropState(m_props, index, 0);  // off: the painted texture is blitted afresh
    EXPECT_EQ(prop->effect, 0u);
    EXPECT_EQ(FakePropModelsTake(), "blit 1\n");
    // Switching the state off blits the texture but does not call the effect.
    EXPECT_EQ(s_stateCalls, 1u);
    PrSetPropState(m_props, -1, 0x55);  // an unknown prop
    EXPECT_EQ(s_stateCalls, 1u);

    // Values above 1 and below 0 are included, so clamping or conversion on the way to the stored
    // colour would show.
    const float tint[5] = {0.25f, 1.5f, -0.125f, 1, 0.75f};
    uint32_t record[5];
    std::memcpy(record, tint, sizeof(record));
    PrSetPropColor(m_props, index, record);
    ASSERT_NE(prop->colour, 0u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m_props->colours[prop->colour].values[i], tint[i]);
    EXPECT_EQ(FakePropModelsTake(), "blit 1\nadjust\n");

    // Values other than a cleared layer 1 or 2 do nothing.
    const uint32_t ignored[][2] = {{1, 7}, {3, 0}, {0, 0}};
    // Each call has to leave both the tint and the model untouched: a non-zero value for layer 1,
    // and layers 3 and 0.
    for (const auto& call : ignored) {
        PrSetPropValue(m_props, index, call[0], call[1]);
        EXPECT_NE(prop->colour, 0u);
    }
    EXPECT_EQ(FakePropModelsTake(), "");
    PrSetPropValue(m_props, index, 2, 0);
    EXPECT_EQ(prop->colour, 0u);
    EXPECT_EQ(FakePropModelsTake(), "blit 2\n");
    // A cleared tint keeps the state's effect on the texture.
    PrSetPropColor(m_props, index, record);
    PrSetPropState(m_props, index, 0x66);
    FakePropModelsTake();
    PrSetPropValue(m_props, index, 1, 0);
    // One blit comes from removing the tint and one from applying the effect again. That second
    // step is the third call of the effect, after those for 0x55 and 0x66.
    EXPECT_EQ(FakePropModelsTake(), "blit 1\nblit 1\n");
    EXPECT_EQ(s_stateUser, 0x66u);
    EXPECT_EQ(s_stateCalls, 3u);
    PrSetStateEffect(nullptr);
}

}  // namespace
