// The scene behind the store's pages: a clear colour gliding between the pages' colours and
// five theme models of which one at a time fades in, all moved by critically damped springs.
// The page state, or the product whose details show, picks the colour and the model, and a
// product's group picks the music too. Owned by the store frame. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

constexpr uint32_t STORE_BACKDROP_MODELS = 5;
// The models' archive files, in model index order.
constexpr uint32_t STORE_BACKDROP_MODEL_FILES[STORE_BACKDROP_MODELS] = {193159, 193156, 296983, 272066, 200569};
// The music the store leaves behind (mode 4 with this track).
// The quad's texture (an archive file) and the band it leaves out on the category pages.
constexpr uint32_t STORE_BACKDROP_QUAD_ART = 200556;
constexpr float STORE_BACKDROP_QUAD_INSET = 105.0f;
constexpr uint32_t STORE_MUSIC_MODE = 4, STORE_MUSIC_TRACK_DEFAULT = 0xF1145736;

struct StoreBackdropPreset {
    uint32_t model;
    uint8_t r, g, b;
};

class CStoreBackdrop {
public:
    CStoreBackdrop();
    ~CStoreBackdrop();
    CStoreBackdrop(const CStoreBackdrop&) = delete;
    CStoreBackdrop& operator=(const CStoreBackdrop&) = delete;

    void LoadModels();
    // The start page always takes its own preset; other pages take the shown product's group
    // (and start its music) when it has one.
    void Apply(uint32_t state, uint32_t shownProduct);
    // One spring step of dt seconds; 0 changes nothing.
    void Step(float dt);
    // The textured quad over the frame's content rect, built again on each rebuild of the
    // store's layer 0: none on the promotion and start pages; on the category pages its
    // texture stops short of the categories' band of STORE_BACKDROP_QUAD_INSET units.
    void BuildQuad(uint32_t state, const MathRect& client);
    // Draws the scene into the frame's 3-D view: the clear colour, then the models at their
    // alphas, advanced to `seconds`, then the quad.
    void Render(uint32_t frameId, float seconds);

    MathSmoothState m_color[3];
    MathSmoothState m_alpha[STORE_BACKDROP_MODELS];
    HModel m_models[STORE_BACKDROP_MODELS] = {};

    HGrModel m_quad = nullptr;

private:
    Array<HGrModel> m_drawList;
    MathRect m_quadRect = {};
};

// The preset of a page state (fatal outside the states).
const StoreBackdropPreset& StoreBackdropStatePreset(uint32_t state);
// A product's group preset and music track; false for a product outside every group.
bool StoreBackdropProductPreset(uint32_t product, StoreBackdropPreset* preset, uint32_t* track);
