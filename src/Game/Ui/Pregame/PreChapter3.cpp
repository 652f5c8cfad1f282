/*
 * Builds on the water base class, which runs the frame through RenderWater, and adds props, a
 * detail model and two models textured with the post-processing surface. OnLoad sets the sun
 * direction first, since both the sun light and the character's light zone are made from it, then
 * reads the character's spot from the landscape. AddReflected and AddMain queue different sets of
 * models, and AddMain also keeps the surface texture up to date. OnUnload closes this class's own
 * models and lights besides calling WaterClose.
 */
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"

// Chapter 3: a bay at night under a cold light, a flock, props, two models that show the
// last frame's picture, and water that mirrors the scene; the character has a light zone of
// its own, which the caller attaches it to.

namespace {

constexpr uint32_t FILE_LANDSCAPE = 164364;
constexpr uint32_t FILE_FLOCK = 164367;
constexpr uint32_t FILE_PROP = 229377;
constexpr uint32_t FILE_POST_A = 229360;
constexpr uint32_t FILE_POST_B = 229361;
constexpr uint32_t FILE_SPOT = 164374;
constexpr uint32_t FILE_CHAR_SCALED = 164377;
constexpr uint32_t FILE_SKY = 301044;
constexpr uint32_t FILE_DETAIL = 229431;
constexpr uint32_t SUN_COLOUR = IPre::Rgb(210, 220, 245);
constexpr float SUN_INTENSITY = 0.8f;
constexpr uint32_t SUN_DUAL_COLOUR = IPre::Rgb(88, 52, 98);
constexpr float SUN_DUAL_INTENSITY = 0.3f;
constexpr uint32_t FOG_COLOUR = 0xFF0E162B;
constexpr IPre::CharLightLook CHAR_LIGHTS = {IPre::Rgb(134, 164, 209), 0.25f, IPre::Rgb(80, 80, 80), 0.79f,
                                              {0.155885f, -0.935601f, 0.316783f}, SUN_COLOUR, 0.4f};
constexpr IPre::WaterLook WATER = {1.761762f, 0.736737f, 0.8008f, 0.638639f, 1.0f, 0.1001f, 0.3f, 0.992993f,
                                   219, 22};

class PreChapter3 final : public PreWaterScene {
public:
    PreChapter3() : PreWaterScene(WATER, FOG_COLOUR) {}
    // The zone is made in OnLoad and closed in OnUnload, so it is meant for use between the two.
    HGrLightZone GetCharLightZone() override { return m_charLights.zone; }
    int GetTextureQuality() override { return 1; }

private:
    void OnLoad() override;
    void OnUnload() override;
    void OnApplyLighting() override;
    int OnRender(float dt, const MathVec3* eye, const MathVec3* target) override { return RenderWater(dt, eye, target); }
    void AddReflected(float dt) override;
    void AddMain(float dt) override;

    HModel m_propModel = nullptr;
    HModel m_postModelA = nullptr;
    HModel m_postModelB = nullptr;
    HModel m_detailModel = nullptr;
    IPre::CharLights m_charLights;
    // The surface last given to both post models. It starts null, and while it is null neither
    // model is queued.
    HGrTexture m_postSurface = nullptr;
};

void PreChapter3::OnLoad() {
    // In radians, about 15.9 degrees up and 57.3 round.
    m_sun = IPre::SunDirection(0.2783090, 1.0);
    m_water = IPre::CreateWater();
    m_sceneModel = IPre::CreateModel(FILE_LANDSCAPE, 0x22);
    m_propModel = IPre::CreateModel(FILE_PROP, 0x22);
    m_spotModel = IPre::CreateModel(FILE_SPOT, 0x22);
    m_postModelA = IPre::CreateModel(FILE_POST_A, 0x22);
    m_postModelB = IPre::CreateModel(FILE_POST_B, 0x22);
    m_charScaledModel = IPre::CreateModel(FILE_CHAR_SCALED, 0x22);
    m_skyModel = IPre::CreateModel(FILE_SKY, 0xA2);
    m_detailModel = IPre::CreateModel(FILE_DETAIL, 0x22);
    BirdSetup(FILE_FLOCK, 0x22, 0x22, MODEL_PLAY_NO_BLEND, true);
    m_light = IPre::CreateLight(SUN_COLOUR, SUN_INTENSITY, m_sun, SUN_DUAL_COLOUR, SUN_DUAL_INTENSITY);
    m_charLights = IPre::CreateCharLights(CHAR_LIGHTS, m_sun);
    PostProcSetEnvironment(0.5f, 1);
    // A zero-second update of the landscape comes before its key is read; emptying the list keeps
    // this early entry out of the first frame.
    AddModel(m_sceneModel, 0.0f);
    m_models.SetCount(0);
    IPre::SpotFromKey(m_sceneModel, IPre::SPOT_KEY, 0, &m_charSpotPos, &m_charSpotFacing);
    // Both models stand at the character's spot and are placed only here, so a change of the spot
    // after loading would not move them.
    IPre::PlaceAtSpot(m_spotModel, m_charSpotPos, m_charSpotFacing);
    IPre::PlaceAtSpot(m_charScaledModel, m_charSpotPos, m_charSpotFacing);
}

// Repeats the light values given at creation, so both calls use the same constants; the fog is set
// only here, not in OnLoad.
void PreChapter3::OnApplyLighting() {
    IPre::SetFog(FOG_COLOUR, 1190.0f, 13503.0f);
    IPre::SetLight(m_light, SUN_COLOUR, SUN_INTENSITY, m_sun, SUN_DUAL_COLOUR, SUN_DUAL_INTENSITY);
}

// The post models and the character's scaled model are left out, so the water does not mirror
// them.
void PreChapter3::AddReflected(float dt) {
    AddModel(m_sceneModel, dt);
    AddModel(m_propModel, dt);
    AddModel(m_spotModel, dt);
    AddModel(m_detailModel, dt);
}

void PreChapter3::AddMain(float dt) {
    // The two post models show the last scene; the surface is given again only when
    // post-processing has made a new one.
    HGrTexture surface = PostProcGetSurface(POST_SURFACE_SCENE);
    if (surface != m_postSurface) {
        m_postSurface = surface;
        ModelSetBlitTexture(m_postModelA, IPre::POST_BLIT_TEXTURE, surface);
        ModelSetBlitTexture(m_postModelB, IPre::POST_BLIT_TEXTURE, surface);
    }
    AddModel(m_sceneModel, dt);
    AddModel(m_propModel, dt);
    AddModel(m_detailModel, dt);
    // These go to the overlay list, apart from the models that AddModel queues. Without a surface
    // they have no picture to show and are skipped.
    if (m_postSurface) {
        ModelUpdate(m_postModelA, dt, &m_overlayModels, 0);
        ModelUpdate(m_postModelB, dt, &m_overlayModels, 0);
    }
    // Queued only while there is a character.
    if (m_charModel) AddModel(m_charScaledModel, dt);
    AddModel(m_spotModel, dt);
}

// WaterClose is for what the base class holds; the models and lights declared in this class have
// to be closed one by one here, so a model added to OnLoad needs its line too.
void PreChapter3::OnUnload() {
    WaterClose();
    IPre::CloseModel(&m_propModel);
    IPre::CloseModel(&m_postModelA);
    IPre::CloseModel(&m_postModelB);
    IPre::CloseModel(&m_detailModel);
    IPre::CloseCharLights(&m_charLights);
}

}  // namespace

PreEnvironment* PreChapter3Create() { return new PreChapter3; }
