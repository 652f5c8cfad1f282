// A link-time fake of the pre-game chapter scenes for UI tests that run without the model
// engine, water and post-processing: every chapter is an empty scene that loads, renders
// nothing and keeps no character spot, with the base's bookkeeping as the real one keeps it.
#include "Base/Rtl/Err.h"
#include "Game/Ui/Pregame/PreEnvironment.h"

void PreEnvironment::Destroy() {
    if (m_loaded) {
        OnUnload();
        m_loaded = 0;
    }
    delete this;
}

void PreEnvironment::Load() {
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

namespace {
class FakeEmptyScene final : public PreEnvironment {};
}  // namespace

PreEnvironment* PreChapter1Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter2Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter3Create() { return new FakeEmptyScene; }
PreEnvironment* PreChapter4Create() { return new FakeEmptyScene; }
