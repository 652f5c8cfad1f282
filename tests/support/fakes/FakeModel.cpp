#include "support/fakes/FakeModel.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

namespace {

std::string s_log;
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
    for (const char16_t* c = fileName; *c; ++c) s_log += (char)*c;
    s_log += " " + std::to_string(flags) + "\n";
    return (HModel)HandleCreate(new CFakeModel, "HModel", FAKE_MODEL_KEY, nullptr, nullptr);
}

void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t) {
    CFakeModel* fake = FakeModelGet(model);
    char text[32];
    snprintf(text, sizeof(text), "update %g\n", seconds);
    s_log += text;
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
    for (const auto& [key, index] : s_sequences)
        if (key == sequenceId) {
            *count = 1;
            *first = index;
        }
}

uint32_t ModelGetTextureQuality() { return s_textureQuality; }

void FakeModelSetSequences(std::initializer_list<std::pair<uint32_t, uint32_t>> keys) { s_sequences = keys; }

void FakeModelSetTextureQuality(uint32_t quality) { s_textureQuality = quality; }

std::string FakeModelTake() {
    std::string log;
    log.swap(s_log);
    return log;
}

uint32_t FakeModelLiveCount() { return s_live; }
