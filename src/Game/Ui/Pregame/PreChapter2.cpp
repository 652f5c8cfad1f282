/*
 * Supplies the models, sun and character lighting for a scene whose frame is run by the water base
 * class. OnLoad creates the models and finds the character's spot, OnRender lights the character's
 * parts and hands over to RenderWater, and the two Add overrides queue the models for the mirrored
 * and the direct picture. The shared character lights are acquired on load and released on unload.
 */
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/Ui/Pregame/PreSceneInternal.h"
#include "Game/Ui/Pregame/UiCharModel.h"

// Chapter 2: a shore under a low sun, a flock, the character on a stone by water that
// mirrors it all, lit by the shared character lights.

namespace {

constexpr uint32_t FILE_LANDSCAPE = 386797;
constexpr uint32_t FILE_FLOCK = 164367;
constexpr uint32_t FILE_SPOT = 164374;
constexpr uint32_t FILE_CHAR_SCALED = 386747;
constexpr uint32_t FILE_SKY = 386815;
constexpr uint32_t SUN_COLOUR = IPre::Rgb(134, 164, 209);
constexpr uint32_t SUN_DUAL_COLOUR = IPre::Rgb(112, 98, 98);
constexpr uint32_t FOG_COLOUR = 0xFF242A2A;
constexpr IPre::WaterLook WATER = {4.084084f, 1.69f, 1.409409f, 0.802803f, 0.802803f, 0.01f, 0.3f, 0.992993f,
                                   255, 30};

class PreChapter2 final : public PreWaterScene {
public:
    PreChapter2() : PreWaterScene(WATER, FOG_COLOUR) {}

private:
    void OnLoad() override;
    void OnUnload() override;
    void OnApplyLighting() override;
    int OnRender(float dt, const MathVec3* eye, const MathVec3* target) override;
    void AddReflected(float dt) override;
    void AddMain(float dt) override;
};

void PreChapter2::OnLoad() {
    // In radians, about 5.9 degrees up and 118.2 round. Set before the light is created, which
    // reads it.
    m_sun = IPre::SunDirection(0.1032120, 2.063604);
    m_water = IPre::CreateWater();
    m_sceneModel = IPre::CreateModel(FILE_LANDSCAPE, 0x22);
    m_spotModel = IPre::CreateModel(FILE_SPOT, 0x22);
    m_charScaledModel = IPre::CreateModel(FILE_CHAR_SCALED, 0x22);
    m_skyModel = IPre::CreateModel(FILE_SKY, 0xA2);
    // The last argument reserves the position and direction arrays for the whole flock up front.
    BirdSetup(FILE_FLOCK, 0x22, 0x22, MODEL_PLAY_NO_BLEND, true);
    m_light = IPre::CreateLight(SUN_COLOUR, 1.0f, m_sun, SUN_DUAL_COLOUR, 1.0f);
    UiCharLightsAcquire();
    PostProcSetEnvironment(0.48f, 1);
    const uint8_t tint[3] = {247, 156, 67};
    PostProcSetBaseTint(0.0f, tint, 1.0f);
    // The landscape is updated by zero seconds before its key is read for the spot; the list is
    // then emptied so that loading leaves nothing queued.
    AddModel(m_sceneModel, 0.0f);
    m_models.SetCount(0);
    IPre::SpotFromKey(m_sceneModel, IPre::SPOT_KEY, 0, &m_charSpotPos, &m_charSpotFacing);
    IPre::PlaceAtSpot(m_spotModel, m_charSpotPos, m_charSpotFacing);
    IPre::PlaceAtSpot(m_charScaledModel, m_charSpotPos, m_charSpotFacing);
}

void PreChapter2::OnApplyLighting() {
    IPre::SetFog(FOG_COLOUR, 0.0f, 26000.0f);
    IPre::SetLight(m_light, SUN_COLOUR, 1.0f, m_sun, SUN_DUAL_COLOUR, 1.0f);
}

int PreChapter2::OnRender(float dt, const MathVec3* eye, const MathVec3* target) {
    if (m_charModel) {
        // Queued here only to collect the parts for the lights; the list must be empty again
        // before RenderWater.
        AddCharModels();
        // A figure whose files are still downloading has no parts to light yet.
        if (m_models.Count()) UiCharLightsAttach(m_models.Count(), m_models.Ptr());
        m_models.SetCount(0);
    }
    return RenderWater(dt, eye, target);
}

void PreChapter2::AddReflected(float dt) {
    AddModel(m_sceneModel, dt);
    AddModel(m_spotModel, dt);
}

void PreChapter2::AddMain(float dt) {
    AddModel(m_sceneModel, dt);
    // Follows the character's presence, and is not among the reflected models.
    if (m_charModel) AddModel(m_charScaledModel, dt);
    AddModel(m_spotModel, dt);
}

void PreChapter2::OnUnload() {
    WaterClose();
    // Balances the one acquire in OnLoad.
    UiCharLightsRelease();
}

}  // namespace

PreEnvironment* PreChapter2Create() { return new PreChapter2; }
