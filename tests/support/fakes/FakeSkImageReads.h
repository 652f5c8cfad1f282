// Knobs for what the skill image reads of the clients below it (FakeSkImageReads.cpp, linked in
// place of the image's GmCtlSkImageReads.cpp): the skills the table holds, the agents the views
// know, the current target, the observer flag, the equipped weapon and the device's word.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

struct FakeSkImageKnobs {
    std::map<uint32_t, IGmCtlSkImage::SkillInfo> skills;  // ReadSkill: others are unknown
    std::map<uint32_t, uint32_t> icons;                   // ReadIconFileId (default 0x60000 + skill)
    uint32_t controlled = 0;
    std::map<uint32_t, bool> agents;     // ReadAgentKnown (the controlled agent always)
    IGmCtlSkImage::TargetState target{};
    bool observer = false;
    uint32_t inventory = 0;              // ReadAgentInventory of every agent
    uint32_t equippedItemType = 0;       // ReadEquippedItemType of that inventory
    bool filesExist = true;
    uint32_t deviceCaps = 0x07F7C1F1;    // the OpenGL ES 3 back end's word
    std::map<uint32_t, IGmCtlSkImage::KeyGlyph> keyGlyphs;  // ReadKeyGlyph: other actions have none
};
extern FakeSkImageKnobs g_fakeSkImage;
void FakeSkImageReset();
