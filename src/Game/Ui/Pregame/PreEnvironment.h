// The living 3-D scene behind the pre-game screens, one per chapter. The pre-game screen
// creates the scene its preference names, loads it, tells it which character stands in the
// foreground and asks it once per frame to render. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrLight.h"

class UiChModel;

class PreEnvironment {
public:
    // The public entry points, in the order the scenes' callers rely on.
    virtual void Destroy();
    virtual void Load();
    virtual void ApplyLighting();
    virtual int Render(float dt, const MathVec3* eye, const MathVec3* target);
    virtual void SetCharModel(UiChModel* model);
    virtual HGrLightZone GetCharLightZone();
    virtual void GetCharSpot(MathVec3* pos, MathVec3* facing);
    virtual int HasFixedAspect();
    virtual int GetTextureQuality();
    virtual int GetCamera(float time, MathVec3* eye, MathVec3* target, float* fov);

protected:
    virtual ~PreEnvironment() = default;
    // What each chapter supplies.
    virtual void OnLoad() {}
    virtual void OnUnload() {}
    virtual void OnApplyLighting() {}
    virtual int OnRender(float, const MathVec3*, const MathVec3*) { return 0; }
    virtual void OnCharModel(UiChModel*) {}
    virtual int OnGetCamera(float, MathVec3*, MathVec3*, float*) { return 0; }

    UiChModel* m_charModel = nullptr;
    int32_t m_active = 0;
    int32_t m_loaded = 0;
    MathVec3 m_charSpotPos{};
    MathVec3 m_charSpotFacing{};
};

PreEnvironment* PreChapter1Create();
PreEnvironment* PreChapter2Create();
PreEnvironment* PreChapter3Create();
PreEnvironment* PreChapter4Create();
