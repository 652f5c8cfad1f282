// Knob of the fake of the UI's skill icon lists (FakeUiIcon.cpp), for the tests that take the
// texts over agents without the icon caches below them: UiIconCreateList makes a real, empty
// list of 56 x 56 cells; UiIconSetSkill notes the skill put into each cell and draws nothing.
#pragma once

#include <cstdint>
#include <map>

extern std::map<uint32_t, uint32_t> g_fakeUiIconSkills;  // cell -> skill last put into it
