// The living 3-D scene behind the pre-game screens, one per chapter. The pre-game screen
// creates the scene its preference names, loads it, tells it which character stands in the
// foreground and asks it once per frame to render. A scene owns everything it shows but the
// character (landscape, props, birds, lights, fog, post-processing settings, water). Game
// thread only; at most one scene exists, and the process-wide state it sets (wind, model
// view, post-processing, fog) belongs to it while it does.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"

class UiChModel;
struct MapWaterSurface;

class PreEnvironment {
public:
    // The public entry points, in the order the scenes' callers rely on. Load, then
    // ApplyLighting once (fatal "m_loaded" before Load), then any number of frames; Destroy
    // unloads and frees. Before every Render the caller has set the view (look-at from eye
    // to target, up (0, 0, -1)); Render returns the post-processing's end-of-frame status.
    virtual void Destroy();
    virtual void Load();
    virtual void ApplyLighting();
    virtual int Render(float dt, const MathVec3* eye, const MathVec3* target);
    virtual void SetCharModel(UiChModel* model);  // not owned; null: no character
    virtual HGrLightZone GetCharLightZone();      // null: the shared character lights
    virtual void GetCharSpot(MathVec3* pos, MathVec3* facing);  // either may be null
    virtual int HasFixedAspect();
    virtual int GetTextureQuality();
    // 1 with the scene's own camera at that time (chapter 1); 0, writing nothing, otherwise.
    virtual int GetCamera(float time, MathVec3* eye, MathVec3* target, float* fov);
    // The passes that draw into targets of the scene's own (the water's reflection), run
    // before the frame's drawing pass opens, since a target cannot change inside it; the
    // next Render then draws only the main pass. A Render without it runs them itself.
    virtual void PrepareFrame(float dt, const MathVec3* eye, const MathVec3* target);

protected:
    virtual ~PreEnvironment() = default;
    // What each chapter supplies.
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    virtual void OnApplyLighting() {}
    virtual int OnRender(float, const MathVec3*, const MathVec3*) { return 0; }
    virtual void OnCharModel(UiChModel*) {}
    virtual int OnGetCamera(float, MathVec3*, MathVec3*, float*) { return 0; }

    // The wind every chapter blows before its landscape moves: strength 5.6, turning slowly
    // in the horizontal plane with the seconds accumulated here.
    void UpdateWind(float dt);
    // Advances a model into the frame's list.
    void AddModel(HModel model, float dt) { ModelUpdate(model, dt, &m_models, 0); }
    void AddCharModels();  // the character's part models, when one is set
    // Models from `from` on are drawn with the camera moved onto the vertical axis.
    void SetFrustums(uint32_t from);
    // Closes the near part of the frame's lists (their frustums), then adds the sky and the
    // water (may be null) and gives them the camera moved onto the vertical axis.
    void AddSky(HModel sky, float dt, const MathVec3* eye, const MathVec3* target, MapWaterSurface* water);
    // Draws both lists through post-processing, clearing to `clear` first, and empties them.
    int DrawLists(uint32_t clear);
    void EmptyLists();

    UiChModel* m_charModel = nullptr;
    int32_t m_active = 0;
    int32_t m_loaded = 0;
    // The frame's two render lists: filled in drawing order, handed to post-processing and
    // emptied again, keeping their storage so steady frames allocate nothing.
    Array<HGrModel> m_models{64};
    Array<HGrModel> m_overlayModels{64};
    float m_windTime = 0.0f;
    MathVec3 m_charSpotPos{};
    MathVec3 m_charSpotFacing{};
};

PreEnvironment* PreChapter1Create();
PreEnvironment* PreChapter2Create();
PreEnvironment* PreChapter3Create();
PreEnvironment* PreChapter4Create();

// The view from eye to target; centred moves the camera onto the vertical axis (its height
// kept), mirror reflects it in the plane z = 0.
void PreSceneSetView(const MathVec3* eye, const MathVec3* target, const MathVec3* up, bool mirror, bool centred);
// Tells the models where the current view looks (the point under the screen's centre and the
// ray through it), so level of detail and billboards follow the camera.
void PreSceneSetModelView();

constexpr uint32_t PRE_BIRD_MODELS = 10;
