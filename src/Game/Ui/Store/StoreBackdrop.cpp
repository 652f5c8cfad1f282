#include "Game/Ui/Store/StoreBackdrop.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreSound.h"

namespace {

constexpr float COLOR_SMOOTH_SECONDS = 1.0f, ALPHA_SMOOTH_SECONDS = 0.25f;
constexpr uint32_t MODEL_CREATE_FLAGS = 130;

// By page state.
constexpr StoreBackdropPreset STATE_PRESETS[STORE_STATES] = {
    {0, 4, 16, 97},   {4, 95, 66, 22}, {0, 42, 41, 71}, {0, 4, 16, 97},  {0, 0, 51, 153},  {0, 37, 75, 43},
    {0, 0, 51, 153},  {2, 60, 25, 39}, {0, 77, 37, 26}, {1, 95, 66, 22}, {4, 37, 75, 43},
};

struct ProductGroup {
    uint64_t products;  // bit n: product n
    StoreBackdropPreset preset;
    uint32_t track;
};

constexpr uint64_t Bits(uint32_t first, uint32_t last) {
    uint64_t bits = 0;
    for (uint32_t n = first; n <= last; ++n) bits |= uint64_t{1} << n;
    return bits;
}

constexpr ProductGroup PRODUCT_GROUPS[] = {
    {Bits(0, 6) | Bits(27, 27) | Bits(31, 36) | Bits(43, 48), {0, 4, 16, 97}, 0xA916DEDA},
    {Bits(7, 13) | Bits(28, 28), {1, 95, 66, 22}, 0x41BDBC26},
    {Bits(14, 15) | Bits(29, 29), {3, 113, 63, 106}, 0x6838B489},
    {Bits(16, 17), {2, 60, 25, 39}, 0xF1145736},
};

}  // namespace

const StoreBackdropPreset& StoreBackdropStatePreset(uint32_t state) {
    ASSERT_TEXT(state < STORE_STATES, "m_state.ValidateState(state)");
    return STATE_PRESETS[state];
}

bool StoreBackdropProductPreset(uint32_t product, StoreBackdropPreset* preset, uint32_t* track) {
    if (product >= 64) return false;
    for (const ProductGroup& group : PRODUCT_GROUPS) {
        if (!(group.products >> product & 1)) continue;
        *preset = group.preset;
        *track = group.track;
        return true;
    }
    return false;
}

CStoreBackdrop::CStoreBackdrop() {
    const float start[3] = {1.0f, 0.0f, 0.0f};
    for (uint32_t c = 0; c < 3; ++c) m_color[c] = {COLOR_SMOOTH_SECONDS, start[c], start[c], 0.0f};
    for (MathSmoothState& alpha : m_alpha) alpha = {ALPHA_SMOOTH_SECONDS, 0.0f, 0.0f, 0.0f};
}

CStoreBackdrop::~CStoreBackdrop() {
    for (HModel& model : m_models) {
        if (model) HandleClose(HandleOf(model));
        model = nullptr;
    }
}

void CStoreBackdrop::LoadModels() {
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i) {
        if (m_models[i]) continue;
        char16_t path[3];
        MakeArchiveFilePath(STORE_BACKDROP_MODEL_FILES[i], path);
        m_models[i] = ModelCreateFromFile(path, nullptr, MODEL_CREATE_FLAGS, nullptr);
    }
}

void CStoreBackdrop::Apply(uint32_t state, uint32_t shownProduct) {
    StoreBackdropPreset preset = StoreBackdropStatePreset(state);
    uint32_t track = 0;
    if (state != STORE_STATE_DISPLAY && StoreBackdropProductPreset(shownProduct, &preset, &track))
        StorePlayMusic(STORE_MUSIC_MODE, track);
    const uint8_t rgb[3] = {preset.r, preset.g, preset.b};
    for (uint32_t c = 0; c < 3; ++c) m_color[c].target = rgb[c];
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i) m_alpha[i].target = i == preset.model ? 1.0f : 0.0f;
}

void CStoreBackdrop::Step(float dt) {
    if (dt <= 0.0f) return;
    for (MathSmoothState& c : m_color) MathSmoothDamp(&c, dt);
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i) {
        MathSmoothDamp(&m_alpha[i], dt);
        // The pages stay readable: a model shows at most 40% through them.
        if (m_models[i]) ModelSetOpacity(m_models[i], (uint32_t)(MathMax(m_alpha[i].value, 0.0f) * 0.4f * 255.0f));
    }
}
