#include "Game/Ui/Pregame/PreSceneInternal.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiCharModel.h"
#include "Engine/Services/PostProc/PostProc.h"

// Chapter 1: a landscape at dusk seen through an animated camera of its own (the caller
// keeps a fixed aspect for it), a flock, a slow backdrop, and the character lit by the
// shared character lights.

namespace {

constexpr uint32_t FILE_LANDSCAPE = 386733;
constexpr uint32_t FILE_FLOCK = 386736;
constexpr uint32_t FILE_CAMERA = 386737;
constexpr uint32_t FILE_SPOTS = 386738;
constexpr uint32_t FILE_BACKDROP = 386743;
constexpr uint32_t CAMERA_SEQUENCE = 0x300016BD;
constexpr uint32_t SPOTS_SEQUENCE = 0x3001B0A7;
constexpr uint32_t SPOTS_KEY = 0x5F84D798;
constexpr uint32_t CHAR_SPOT_INDEX = 3;  // the fourth of the spots is the character's
constexpr uint32_t SUN_COLOUR = IPre::Rgb(134, 164, 209);
constexpr float SUN_INTENSITY = 0.347f;
constexpr uint32_t SUN_DUAL_COLOUR = IPre::Rgb(112, 98, 98);
const MathVec3 SUN = IPre::SunDirection(0.1396263, 5.480334);  // 8 degrees up, 314 round

class PreChapter1 final : public PreBirdScene {
public:
    int HasFixedAspect() override { return 1; }

private:
    void OnLoad() override;
    void OnUnload() override;
    void OnApplyLighting() override;
    int OnRender(float dt, const MathVec3* eye, const MathVec3* target) override;
    int OnGetCamera(float time, MathVec3* eye, MathVec3* target, float* fov) override;

    HModel m_sceneModel = nullptr;
    HModel m_cameraModel = nullptr;
    HModel m_spotsModel = nullptr;
    HModel m_backdropModel = nullptr;
    bool m_charLightsHeld = false;
};

void PreChapter1::OnLoad() {
    m_sceneModel = IPre::CreateModel(FILE_LANDSCAPE, 0xA2);
    m_cameraModel = IPre::CreateModel(FILE_CAMERA, 0xA2);
    m_spotsModel = IPre::CreateModel(FILE_SPOTS, 0xA2);
    m_backdropModel = IPre::CreateModel(FILE_BACKDROP, 0xA2);
    BirdSetup(FILE_FLOCK, 0xA2, 0x02, 0, false);
    ModelPlaySequenceById(m_cameraModel, CAMERA_SEQUENCE, 0);
    m_light = IPre::CreateLight(SUN_COLOUR, SUN_INTENSITY, SUN, SUN_DUAL_COLOUR, 1.0f);
    PostProcSetEnvironment(0.337f, 1);
    const uint8_t tint[3] = {247, 156, 67};
    PostProcSetBaseTint(0.0f, tint, 1.0f);
    IPre::SetFog(0xFF242A2A, 0.0f, 26000.0f);
    AddModel(m_sceneModel, 0.0f);
    m_models.SetCount(0);

    // The spots settle after their sequence has run a while; a spots file with fewer than
    // four points (or one still downloading) puts the character at the origin.
    ModelPlaySequenceById(m_spotsModel, SPOTS_SEQUENCE, MODEL_PLAY_NO_BLEND | MODEL_PLAY_ONCE);
    Array<HGrModel> dropped;
    ModelUpdate(m_spotsModel, 100.0f, &dropped, MODEL_UPDATE_NO_QUEUE);
    IPre::SpotFromKey(m_spotsModel, SPOTS_KEY, CHAR_SPOT_INDEX, &m_charSpotPos, &m_charSpotFacing);
}

void PreChapter1::OnApplyLighting() {
    IPre::SetLight(m_light, SUN_COLOUR, SUN_INTENSITY, SUN, SUN_DUAL_COLOUR, 1.0f);
    // Held once per load, so the one release on unload balances it.
    if (!m_charLightsHeld) UiCharLightsAcquire();
    m_charLightsHeld = true;
}

int PreChapter1::OnRender(float dt, const MathVec3*, const MathVec3*) {
    if (m_charModel && m_charLightsHeld) {
        AddCharModels();
        // A figure whose files are still downloading has no parts to light yet.
        if (m_models.Count()) UiCharLightsAttach(m_models.Count(), m_models.Ptr());
        m_models.SetCount(0);
    }
    PreSceneSetModelView();  // the caller set the view
    UpdateWind(dt);
    AddModel(m_sceneModel, dt);
    AddCharModels();
    BirdUpdate(dt);
    AddModel(m_backdropModel, dt * 0.05f);
    SetFrustums(0);
    if (m_overlayModels.Count()) GrModelsSetFrustum(m_overlayModels.Count(), m_overlayModels.Ptr());
    PostProcUpdate(dt);
    return DrawLists(0x00000000);
}

int PreChapter1::OnGetCamera(float time, MathVec3* eye, MathVec3* target, float* fov) {
    ModelUpdate(m_cameraModel, time, nullptr, 0);
    MathVec3 pos;
    float rotation[4];
    ModelGetCamera(m_cameraModel, 0, &pos, rotation, fov);
    *eye = {-pos.x, -pos.y, -pos.z};
    *target = {eye->x, eye->y - 1.0f, eye->z};
    return 1;
}

void PreChapter1::OnUnload() {
    IPre::CloseModel(&m_sceneModel);
    IPre::CloseModel(&m_backdropModel);
    IPre::CloseModel(&m_spotsModel);
    IPre::CloseModel(&m_cameraModel);
    BirdClose();
    if (m_light) HandleClose(HandleOf(m_light));
    m_light = nullptr;
    if (m_charLightsHeld) UiCharLightsRelease();
    m_charLightsHeld = false;
}

}  // namespace

PreEnvironment* PreChapter1Create() { return new PreChapter1; }
