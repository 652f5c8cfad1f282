#include "Game/Ui/Pregame/PreEnvironment.h"

#include "Base/Rtl/Err.h"
#include "Engine/Services/PostProc/PostProc.h"

// The scenes' lifecycle and the answers every chapter gives alike.

void PreEnvironment::Destroy() {
    if (m_loaded) {
        OnUnload();
        m_loaded = 0;
    }
    delete this;
}

void PreEnvironment::Load() {
    ModelViewSet(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    PostProcReset();
    OnLoad();
    m_active = 1;
    m_loaded = 1;
}

void PreEnvironment::ApplyLighting() {
    ASSERT_TEXT(m_loaded, "m_loaded");
    OnApplyLighting();
}

int PreEnvironment::Render(float dt, const MathVec3* eye, const MathVec3* target) { return OnRender(dt, eye, target); }

void PreEnvironment::SetCharModel(UiChModel* model) {
    m_charModel = model;
    OnCharModel(model);
}

HGrLightZone PreEnvironment::GetCharLightZone() { return {}; }

void PreEnvironment::GetCharSpot(MathVec3* pos, MathVec3* facing) {
    if (pos) *pos = m_charSpotPos;
    if (facing) *facing = m_charSpotFacing;
}

int PreEnvironment::HasFixedAspect() { return 0; }
int PreEnvironment::GetTextureQuality() { return 0; }

int PreEnvironment::GetCamera(float time, MathVec3* eye, MathVec3* target, float* fov) {
    return OnGetCamera(time, eye, target, fov);
}

// A scene without targets of its own (no water) has nothing to draw ahead of the frame.
void PreEnvironment::PrepareFrame(float, const MathVec3*, const MathVec3*) {}
