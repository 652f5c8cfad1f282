/*
 * Turns the store's page state and shown product into the coloured, animated scene behind the
 * pages. Apply only sets spring targets, Step moves the springs towards them, and Render draws
 * whatever values the springs hold, so a new preset becomes visible only as steps follow.
 * LoadModels fills the model slots that Render draws and skips while they are null. BuildQuad
 * works apart from the springs: it replaces the quad and its rectangle, which Render draws last,
 * over the models.
 */
#include "Game/Ui/Store/StoreBackdrop.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreSound.h"

namespace {

// The colour springs get a smoothing time four times that of the alpha springs, so a model has
// faded before the clear colour settles.
constexpr float COLOR_SMOOTH_SECONDS = 1.0f, ALPHA_SMOOTH_SECONDS = 0.25f;
constexpr uint32_t MODEL_CREATE_FLAGS = 130;
constexpr float MODEL_ALPHA_MAX = 0.4f;
// The camera: 75 degrees, looking along +x at the models, z down.
constexpr float VIEW_FOV = 1.309f, VIEW_FAR = 1000.0f;
// The quad's texture and its one-layer material.
constexpr uint32_t QUAD_TEXTURE_FLAGS = 48, QUAD_TEX_OP = 7, QUAD_LAYER_VALUE = 402, QUAD_MATERIAL_FLAGS = 0x20003E0;
// The eye stands 60 units back on the x axis from the origin it looks at; up is -z.
constexpr MathVec3 VIEW_EYE = {-60.0f, 0.0f, 0.0f}, VIEW_TARGET = {0.0f, 0.0f, 0.0f}, VIEW_UP = {0.0f, 0.0f, -1.0f};

// By page state.
constexpr StoreBackdropPreset STATE_PRESETS[STORE_STATES] = {
    {0, 4, 16, 97},  {4, 95, 66, 22}, {0, 42, 41, 71}, {0, 4, 16, 97},  {0, 0, 51, 153}, {0, 37, 75, 43},
    {0, 0, 51, 153}, {2, 60, 25, 39}, {0, 77, 37, 26}, {1, 95, 66, 22}, {4, 37, 75, 43},
};

// One theme shared by a set of products: the preset and music track that Apply uses while one of
// them is shown.
struct ProductGroup {
    uint64_t products;  // bit n: product n
    StoreBackdropPreset preset;
    uint32_t track;
};

// Sets the bits first to last, both ends included: Bits(14, 15) gives 0xC000. last must stay below
// 64, because a wider shift of a 64-bit value is undefined.
constexpr uint64_t Bits(uint32_t first, uint32_t last) {
    uint64_t bits = 0;
    for (uint32_t n = first; n <= last; ++n) bits |= uint64_t{1} << n;
    return bits;
}

// The masks share no bit, so the order of the rows does not matter. If two rows named the same
// product, the earlier one would win. Products such as 18 or 30 are in no row and keep the page's
// preset.
constexpr ProductGroup PRODUCT_GROUPS[] = {
    {Bits(0, 6) | Bits(27, 27) | Bits(31, 36) | Bits(43, 48), {0, 4, 16, 97}, 0xA916DEDA},
    {Bits(7, 13) | Bits(28, 28), {1, 95, 66, 22}, 0x41BDBC26},
    {Bits(14, 15) | Bits(29, 29), {3, 113, 63, 106}, 0x6838B489},
    {Bits(16, 17), {2, 60, 25, 39}, 0xF1145736},
};

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run.
const StoreBackdropPreset& StoreBackdropStatePreset(uint32_t state) {
    ASSERT_TEXT(state < STORE_STATES, "m_state.ValidateState(state)");
    return STATE_PRESETS[state];
}

// Writes both outputs only on a match. Apply relies on that: on false, its page preset is still in
// place.
bool StoreBackdropProductPreset(uint32_t product, StoreBackdropPreset* preset, uint32_t* track) {
    // The mask has 64 bits, and shifting by 64 or more would be undefined.
    if (product >= 64) return false;
    for (const ProductGroup& group : PRODUCT_GROUPS) {
        if (!(group.products >> product & 1)) continue;
        *preset = group.preset;
        *track = group.track;
        return true;
    }
    return false;
}

// Value and target start out equal with zero velocity, so nothing moves before the first Apply.
// The colour starts at 1, 0, 0 on the 0 to 255 scale, which is almost black.
CStoreBackdrop::CStoreBackdrop() {
    const float start[3] = {1.0f, 0.0f, 0.0f};
    for (uint32_t c = 0; c < 3; ++c) m_color[c] = {COLOR_SMOOTH_SECONDS, start[c], start[c], 0.0f};
    for (MathSmoothState& alpha : m_alpha) alpha = {ALPHA_SMOOTH_SECONDS, 0.0f, 0.0f, 0.0f};
}

CStoreBackdrop::~CStoreBackdrop() {
    if (m_quad) HandleClose(HandleOf(m_quad));
    for (HModel& model : m_models) {
        if (model) HandleClose(HandleOf(model));
        model = nullptr;
    }
}

// Fills only the empty slots, so a repeated call keeps the loaded models and tries again where a
// slot is still null.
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
    // The state is tested first, so the start page neither looks up the product nor starts its
    // music. On a match the lookup has overwritten the page's preset.
    if (state != STORE_STATE_DISPLAY && StoreBackdropProductPreset(shownProduct, &preset, &track))
        StorePlayMusic(STORE_MUSIC_MODE, track);
    const uint8_t rgb[3] = {preset.r, preset.g, preset.b};
    // Colour targets are in byte units, 0 to 255, as Render rounds them straight into the clear
    // colour.
    for (uint32_t c = 0; c < 3; ++c) m_color[c].target = rgb[c];
    // One model heads for 1 and the other four for 0, so a change of theme crossfades the two
    // models involved.
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i) m_alpha[i].target = i == preset.model ? 1.0f : 0.0f;
}

void CStoreBackdrop::Step(float dt) {
    if (dt <= 0.0f) return;
    for (MathSmoothState& c : m_color) MathSmoothDamp(&c, dt);
    for (MathSmoothState& alpha : m_alpha) MathSmoothDamp(&alpha, dt);
}

// The old quad goes first, so the early returns below leave the page without one.
void CStoreBackdrop::BuildQuad(uint32_t state, const MathRect& client) {
    if (m_quad) HandleClose(HandleOf(m_quad));
    m_quad = nullptr;
    const float h = client.y1 - client.y0;
    // The height test also protects the division by h below.
    if (state == STORE_STATE_PROMO || state == STORE_STATE_DISPLAY || h <= 0.0f || client.x1 <= client.x0) return;
    const bool category = state == STORE_STATE_STORE_CAMPAIGN || state == STORE_STATE_STORE_UPGRADE;
    // On a category page 700 units high, vMax is 1 - 105 / 700 = 0.85, so the quad shows 85% of
    // the texture's height. On other pages it is 1.
    const float vMax = 1.0f - (category ? STORE_BACKDROP_QUAD_INSET : 0.0f) / h;
    struct Vertex {
        float x, y, z, u, v;
    };
    // The texture's top at the frame's top edge.
    const Vertex vertices[4] = {{client.x0, client.y0, 0.0f, 0.0f, vMax},
                                {client.x0, client.y1, 0.0f, 0.0f, 0.0f},
                                {client.x1, client.y0, 0.0f, 1.0f, vMax},
                                {client.x1, client.y1, 0.0f, 1.0f, 0.0f}};
    // Two triangles share the edge between vertices 1 and 2 and wind the same way.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 6, indices, 0);
    if (!geoset) return;
    char16_t path[3];
    MakeArchiveFilePath(STORE_BACKDROP_QUAD_ART, path);
    HGrTexture texture = GrTextureCreateFromFile(path, QUAD_TEXTURE_FLAGS);
    HGrMaterial material = nullptr;
    // Without a texture m_quad stays null, and Render leaves the quad out.
    if (texture) {
        const uint32_t op = QUAD_TEX_OP, layer = QUAD_LAYER_VALUE;
        material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, QUAD_MATERIAL_FLAGS, 0);
        m_quad = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    }
    m_quadRect = client;
    // Only m_quad is held beyond this call; the handles used to build it are closed here whether
    // or not it was made.
    if (material) HandleClose(HandleOf(material));
    if (texture) HandleClose(HandleOf(texture));
    HandleClose(HandleOf(geoset));
}

void CStoreBackdrop::Render(uint32_t frameId, float seconds) {
    FrameSet3dView(frameId, VIEW_FOV, VIEW_FAR, 0);
    // Saves the caller's view transform; the pop at the end restores it, so an early return
    // between the two would leave the stack unbalanced.
    GrTransformPush(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &VIEW_EYE, &VIEW_TARGET, &VIEW_UP);
    uint32_t color = 0xFF000000;
    for (uint32_t c = 0; c < 3; ++c) {
        const int32_t v = MathRoundToInt(m_color[c].value);
        // The clamp keeps a value outside 0 to 255 from spilling into the neighbouring channel.
        // Shifts of 16, 8 and 0 place red, green and blue: 95, 66, 22 becomes 0xFF5F4216.
        color |= (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v) << (16 - 8 * c);
    }
    GrDeviceClear(nullptr, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &color);
    m_drawList.SetCount(0);
    for (uint32_t i = 0; i < STORE_BACKDROP_MODELS; ++i) {
        if (!m_models[i]) continue;
        // ModelUpdate appends to the shared list, so the entries from here on belong to this model
        // and the loop below gives its alpha to them alone.
        const uint32_t first = m_drawList.Count();
        // The pages stay readable: a model shows at most 40% through them. The opacity gives
        // the model its translucent materials, without which the alpha byte blends nothing.
        const uint32_t alpha = (uint32_t)(MathMin(MathMax(m_alpha[i].value, 0.0f), 1.0f) * MODEL_ALPHA_MAX * 255.0f);
        // A spring value of 1 gives 0.4 x 255 = 102, and 0.5 gives 51. A model at 0 is still
        // updated, so its animation keeps time while it is hidden.
        ModelSetOpacity(m_models[i], alpha);
        ModelUpdate(m_models[i], seconds, &m_drawList, 0);
        for (uint32_t m = first; m < m_drawList.Count(); ++m) GrModelSetAlpha(m_drawList[m], alpha);
    }
    if (m_drawList.Count()) {
        GrModelsSetFrustum(m_drawList.Count(), m_drawList.Ptr());
        GrDeviceDrawModels(nullptr, m_drawList.Count(), m_drawList.Ptr(), 0);
    }
    if (m_quad) {
        // Flat over the frame: an orthographic view of its content rect.
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        // This overwrites the camera's look-at, which is no longer needed because the models are
        // already drawn.
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &m_quadRect, 1.0f);
        GrModelSetFrustum(m_quad);
        GrDeviceDrawModels(nullptr, 1, &m_quad, 0);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    GrTransformPop(GR_TRANSFORM_VIEW, 1);
}
