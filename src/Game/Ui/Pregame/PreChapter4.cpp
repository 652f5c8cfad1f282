/*
 * Derives straight from the environment base, so OnRender itself runs the whole frame: surface
 * texture, post-processing, wind, scene models, character, sky and the final draw. OnLoad creates
 * the models and lights and places the scaled model at the landscape's spot. The model under the
 * character is placed separately, in OnCharModel, from a point on the character's own model. Both
 * detail models stay loaded, and each frame queues one of them.
 */
#include "Engine/Gr/Gr.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"
#include "Game/Ui/Pregame/UiChModel.h"

// Chapter 4: a dry land at evening without birds or water; the character stands on a model
// placed at its own anchor point and has a light zone of its own. The detail model drawn
// follows the device's shader ability.

namespace {

constexpr uint32_t FILE_LANDSCAPE = 301007;
constexpr uint32_t FILE_CHAR_ANCHOR = 301072;
constexpr uint32_t FILE_LOW_DETAIL = 300852;
constexpr uint32_t FILE_HIGH_DETAIL = 300851;
constexpr uint32_t FILE_POST = 229360;
constexpr uint32_t FILE_CHAR_SCALED = 164377;
constexpr uint32_t FILE_SKY = 301069;
constexpr uint32_t FILE_PROP_A = 301016;
constexpr uint32_t FILE_PROP_B = 301026;
// Looked up on the character's model, unlike IPre::SPOT_KEY, which is read from the landscape.
constexpr uint32_t CHAR_ANCHOR_KEY = 0x00009A20;
constexpr uint32_t SUN_COLOUR = IPre::Rgb(70, 73, 80);
constexpr float SUN_INTENSITY = 0.8f;
constexpr uint32_t SUN_DUAL_COLOUR = IPre::Rgb(99, 77, 52);
constexpr float SUN_DUAL_INTENSITY = 0.35f;
constexpr uint32_t FOG_COLOUR = 0xFF111523;
constexpr IPre::CharLightLook CHAR_LIGHTS = {IPre::Rgb(87, 146, 183), 0.553554f, IPre::Rgb(139, 85, 43), 0.503504f,
                                              {-0.263263f, -0.801802f, -0.177177f}, SUN_COLOUR, 0.618218f};
constexpr uint32_t CAPS_HIGH_DETAIL = 0x10000;
// In radians, about 15.9 degrees up and 57.3 round. OnLoad and OnApplyLighting both use it.
const MathVec3 SUN = IPre::SunDirection(0.2783090, 1.0);

class PreChapter4 final : public PreEnvironment {
public:
    HGrLightZone GetCharLightZone() override { return m_charLights.zone; }
    int GetTextureQuality() override { return 1; }

private:
    void OnLoad() override;
    void OnUnload() override;
    void OnApplyLighting() override;
    int OnRender(float dt, const MathVec3* eye, const MathVec3* target) override;
    void OnCharModel(UiChModel* model) override;

    HModel m_sceneModel = nullptr;
    HModel m_charAnchorModel = nullptr;
    HModel m_lowDetailModel = nullptr;
    HModel m_highDetailModel = nullptr;
    HModel m_postModel = nullptr;
    HModel m_charScaledModel = nullptr;
    HModel m_skyModel = nullptr;
    HModel m_propModelA = nullptr;
    HModel m_propModelB = nullptr;
    HGrLight m_light = nullptr;
    IPre::CharLights m_charLights;
    // The surface last given to the post model; null until there is one, and the model is not
    // queued while it is null.
    HGrTexture m_postSurface = nullptr;
};

void PreChapter4::OnLoad() {
    m_sceneModel = IPre::CreateModel(FILE_LANDSCAPE, 0x22);
    m_charAnchorModel = IPre::CreateModel(FILE_CHAR_ANCHOR, 0x22);
    m_lowDetailModel = IPre::CreateModel(FILE_LOW_DETAIL, 0x22);
    m_highDetailModel = IPre::CreateModel(FILE_HIGH_DETAIL, 0x22);
    m_postModel = IPre::CreateModel(FILE_POST, 0x22);
    m_charScaledModel = IPre::CreateModel(FILE_CHAR_SCALED, 0x22);
    m_skyModel = IPre::CreateModel(FILE_SKY, 0xA2);
    m_propModelA = IPre::CreateModel(FILE_PROP_A, 0x22);
    m_propModelB = IPre::CreateModel(FILE_PROP_B, 0x22);
    m_light = IPre::CreateLight(SUN_COLOUR, SUN_INTENSITY, SUN, SUN_DUAL_COLOUR, SUN_DUAL_INTENSITY);
    m_charLights = IPre::CreateCharLights(CHAR_LIGHTS, SUN);
    // The landscape gets a zero-second update before its key is read, and the list is cleared so
    // that nothing stays queued from loading.
    AddModel(m_sceneModel, 0.0f);
    m_models.SetCount(0);
    IPre::SpotFromKey(m_sceneModel, IPre::SPOT_KEY, 0, &m_charSpotPos, &m_charSpotFacing);
    IPre::PlaceAtSpot(m_charScaledModel, m_charSpotPos, m_charSpotFacing);
}

void PreChapter4::OnApplyLighting() {
    IPre::SetFog(FOG_COLOUR, 1190.0f, 13503.0f);
    IPre::SetLight(m_light, SUN_COLOUR, SUN_INTENSITY, SUN, SUN_DUAL_COLOUR, SUN_DUAL_INTENSITY);
}

// A null model returns early and leaves the anchor model where it was; OnRender does not queue it
// without a character.
void PreChapter4::OnCharModel(UiChModel* model) {
    if (!model) return;
    Array<MathVec3> positions, directions;
    model->GetActionPoints(CHAR_ANCHOR_KEY, &positions, &directions);
    IPre::Flatten(&directions);
    // Positions and directions are tested separately, so element 0 of an empty array is never
    // read. A character without the point gets the anchor model 60 units along negative z, facing
    // along positive y.
    const MathVec3 pos = positions.Count() ? positions[0] : MathVec3{0.0f, 0.0f, -60.0f};
    const MathVec3 facing = directions.Count() ? directions[0] : MathVec3{0.0f, 1.0f, 0.0f};
    IPre::PlaceAtSpot(m_charAnchorModel, pos, facing);
}

int PreChapter4::OnRender(float dt, const MathVec3* eye, const MathVec3* target) {
    HGrTexture surface = PostProcGetSurface(POST_SURFACE_SCENE);
    // The texture is set only when the surface differs from the last one, including a change to
    // null, after which the model is skipped below.
    if (surface != m_postSurface) {
        m_postSurface = surface;
        ModelSetBlitTexture(m_postModel, IPre::POST_BLIT_TEXTURE, surface);
    }
    // OnLoad does not set the environment in this chapter; it is set on each frame, ahead of the
    // post-processing update.
    PostProcSetEnvironment(0.5f, 1);
    PostProcUpdate(dt);
    UpdateWind(dt);
    AddModel(m_sceneModel, dt);
    if (m_postSurface) ModelUpdate(m_postModel, dt, &m_overlayModels, 0);
    AddModel(m_propModelA, dt);
    AddModel(m_propModelB, dt);
    // Both conditions must hold: a device with the capability bit but a detail metric of 1 gets
    // the low model, and with a metric of 2 the high one. Since this is asked each frame, a
    // changed metric takes effect without a reload.
    const bool highDetail = (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CAPS_HIGH_DETAIL) &&
                            GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL) > 1;
    AddModel(highDetail ? m_highDetailModel : m_lowDetailModel, dt);
    if (m_charModel) {
        const float scale = m_charModel->GetScale();
        // The scaled model follows the character's current scale, and is written to only when the
        // two differ.
        if (ModelGetScale(m_charScaledModel) != scale) ModelSetScale(m_charScaledModel, scale);
        AddModel(m_charScaledModel, dt);
        AddModel(m_charAnchorModel, dt);
        // The parts are only queued here; their lighting comes from the zone that GetCharLightZone
        // hands out.
        AddCharModels();
    }
    AddSky(m_skyModel, dt, eye, target, nullptr);
    return DrawLists(FOG_COLOUR);
}

void PreChapter4::OnUnload() {
    IPre::CloseModel(&m_skyModel);
    // The list must name each model that OnLoad creates, apart from the sky closed above; one
    // added there and not here would stay open.
    for (HModel* m : {&m_sceneModel, &m_charAnchorModel, &m_lowDetailModel, &m_highDetailModel, &m_postModel,
                      &m_charScaledModel, &m_propModelA, &m_propModelB})
        IPre::CloseModel(m);
    IPre::CloseCharLights(&m_charLights);
    // The sun light is a bare handle apart from the character lights, so it is closed and cleared
    // by hand.
    HandleClose(HandleOf(m_light));
    m_light = nullptr;
}

}  // namespace

PreEnvironment* PreChapter4Create() { return new PreChapter4; }
