/*
 * Gives callers model handles that draw as a plain quad, without opening the named file.
 * ModelCreateFromFile wraps a CFakeModel in a handle, and the calls on a model resolve that handle
 * through FakeModelGet even where they need nothing from it, so that a null model asserts. Many of
 * them add a line to the one log that FakeModelTake empties. Answers come from g_fakeModel and the
 * sequence and texture quality settings, which all the models share.
 */
#include "support/fakes/FakeModel.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

namespace {

std::string s_log;
// Counts objects from constructor to destructor, so a model counts until its last reference is
// gone.
uint32_t s_live = 0;
std::vector<std::pair<uint32_t, uint32_t>> s_sequences;
uint32_t s_textureQuality = 0;
constexpr uint32_t FAKE_MODEL_KEY = HandleKey('m', 'o', 'd', 'l');

class CFakeModel : public CRefObj {
public:
    CFakeModel() {
        uint32_t color = 0xFF808080;
        HGrMaterial material = GrMaterialCreateColorSimple(&color);
        MathRect rect = {-1.0f, -1.0f, 1.0f, 1.0f};
        quad = GrModelCreateQuad(&rect, 0.0f, 0, material);
        // The material's handle is closed as soon as the quad is built from it, which leaves the
        // quad as the one handle the destructor has to close.
        HandleClose(HandleOf(material));
        ++s_live;
    }
    ~CFakeModel() override {
        HandleClose(HandleOf(quad));
        --s_live;
    }
    HGrModel quad;
};

CFakeModel* FakeModelGet(HModel model) {
    ASSERT_TEXT(model, "iModel");
    return (CFakeModel*)HandleGet(HandleOf(model), FAKE_MODEL_KEY);
}

}  // namespace

HModel ModelCreateFromFile(const char16_t* fileName, const float*, uint32_t flags, const HGrTexture*) {
    ASSERT_TEXT(fileName, "fileName");
    s_log += "create ";
    // Each UTF-16 unit is cut to its low byte, so only plain ASCII names read back unchanged in
    // the log.
    for (const char16_t* c = fileName; *c; ++c) s_log += (char)*c;
    s_log += " " + std::to_string(flags) + "\n";
    return (HModel)HandleCreate(new CFakeModel, "HModel", FAKE_MODEL_KEY, nullptr, nullptr);
}

void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t) {
    CFakeModel* fake = FakeModelGet(model);
    char text[32];
    snprintf(text, sizeof(text), "update %g\n", seconds);
    s_log += text;
    // The list gets the fake's own quad handle, with no extra one opened for it; the fake closes
    // it when it is destroyed. A caller may pass null to update without drawing.
    if (models) models->Add(fake->quad);
}

void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags) {
    FakeModelGet(model);
    s_log += "play " + std::to_string(sequenceId) + " " + std::to_string(flags) + "\n";
}

void ModelPlaySequence(HModel model, uint32_t index, uint32_t flags) {
    FakeModelGet(model);
    s_log += "sequence " + std::to_string(index) + " " + std::to_string(flags) + "\n";
}

void ModelGetSequenceRange(HModel model, uint32_t sequenceId, uint32_t* count, uint32_t* first) {
    FakeModelGet(model);
    *count = *first = 0;
    // With the pair {7, 3} set, id 7 gives count 1 and first 3, and an id not in the list keeps
    // count 0 and first 0. If an id is listed twice the later pair wins, still with count 1.
    for (const auto& [key, index] : s_sequences)
        if (key == sequenceId) {
            *count = 1;
            *first = index;
        }
}

uint32_t ModelGetTextureQuality() { return s_textureQuality; }

FakeModelKnobs g_fakeModel;

int32_t ModelQuerySequence(HModel model, uint32_t index, ModelSequenceInfo* data) {
    FakeModelGet(model);
    *data = {index, g_fakeModel.sequenceSeconds, 0.0f};
    // The same length goes out twice: in seconds in the data and in whole milliseconds as the
    // result, so 2.0 gives 2000. The index is echoed without a range check.
    return (int32_t)(g_fakeModel.sequenceSeconds * 1000.0f);
}

// The handle is checked, but the move leaves no line in the log.
void ModelSetPosition(HModel model, const float*, const float*) { FakeModelGet(model); }

void ModelSetOpacity(HModel model, uint32_t opacity) {
    FakeModelGet(model);
    s_log += "opacity " + std::to_string(opacity) + "\n";
}

float ModelGetScale(HModel model) {
    FakeModelGet(model);
    return g_fakeModel.scale;
}

bool ModelIsReady(HModel model) {
    FakeModelGet(model);
    return g_fakeModel.ready;
}

void ModelEffectAdd(HModel model, uint32_t id) {
    FakeModelGet(model);
    s_log += "effect +" + std::to_string(id) + "\n";
}

void ModelEffectRemove(HModel model, uint32_t id) {
    FakeModelGet(model);
    s_log += "effect -" + std::to_string(id) + "\n";
}

void ModelGetActionPoints(HModel model, uint32_t, Array<MathVec3>* positions, Array<MathVec3>*) {
    FakeModelGet(model);
    // A model that is not ready adds no point and leaves the list as the caller passed it; a ready
    // one adds a single point, one unit up the z axis.
    if (g_fakeModel.ready) positions->Add(MathVec3{0.0f, 0.0f, 1.0f});
}

// The level-of-detail viewpoint: the fake keeps one level.
void ModelViewSet(float, float, float, float, float, float) {}
void ModelViewPush() {}
void ModelViewPop() {}

bool ModelIsPosed(HModel model) {
    FakeModelGet(model);
    return g_fakeModel.ready;
}

// The skeleton file's default cylinder: radius 36, from 72 down to 0.
void ModelGetCylinder(HModel model, uint32_t, float* radius, float* top, float* bottom) {
    FakeModelGet(model);
    *radius = 36.0f;
    *top = 72.0f;
    *bottom = 0.0f;
}

// The fake's models carry no anchor point, so no bounds: callers frame by attach points.
bool ModelGetBoundPoint(HModel model, uint32_t, MathVec3*, float*) {
    FakeModelGet(model);
    return false;
}

void ModelSetScale(HModel model, float scale) {
    FakeModelGet(model);
    char text[32];
    snprintf(text, sizeof(text), "scale %g\n", scale);
    s_log += text;
}

uint32_t ModelGetLinkPoint(HModel model) {
    FakeModelGet(model);
    return g_fakeModel.linkPoint;
}

// Linking always succeeds and both handles must be valid. ModelUnlink resolves only the parent.
bool ModelLink(HModel parent, uint32_t key, HModel child, uint32_t) {
    FakeModelGet(parent);
    FakeModelGet(child);
    s_log += "link " + std::to_string(key) + "\n";
    return true;
}

void ModelUnlink(HModel parent, uint32_t key, HModel) {
    FakeModelGet(parent);
    s_log += "unlink " + std::to_string(key) + "\n";
}

void FakeModelSetSequences(std::initializer_list<std::pair<uint32_t, uint32_t>> keys) { s_sequences = keys; }

void FakeModelSetTextureQuality(uint32_t quality) { s_textureQuality = quality; }
// Writes the same value as the test's setter, so a quality set by the code under test is what
// ModelGetTextureQuality answers next.
void ModelSetTextureQuality(uint32_t value) { s_textureQuality = value; }
void ModelFrameUpdate(float) {}

std::string FakeModelTake() {
    std::string log;
    // The swap empties the log as it is taken, so the next call returns only what came after this
    // one.
    log.swap(s_log);
    return log;
}

uint32_t FakeModelLiveCount() { return s_live; }
