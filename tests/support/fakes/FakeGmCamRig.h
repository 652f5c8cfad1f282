// Knobs of the fake camera context and rig under the camera mode controllers
// (FakeGmCamRig.cpp): the solver records what each controller hands it and moves nothing;
// the target steps are the real ones (GmCamRigTargets.cpp). The switches are logged
// ("SetSwitch(n,on)"). It also stands in for the services the view's UI fakes give otherwise:
// the client feature switches (FakeGmCamRigKnobs::features), the chat line
// ("Chat(type) <readable text>") and the key registration ("RegisterKey(frame,key,flags)").
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Base/Rtl/Math.h"

struct FakeGmCamSolve {
    float rate;
    MathVec3 lookAt;
    MathVec2 direction;
    float fov;
};

struct FakeGmCamRigKnobs {
    float fov = 1.3089970f;      // GmCamGetFovSetting
    float sensitivity = 1.0f;    // GmCamGetSensitivitySetting
    std::set<uint32_t> features;  // FeatureIsEnabled
    std::vector<FakeGmCamSolve> solves;
};

extern FakeGmCamRigKnobs g_fakeGmCamRig;
