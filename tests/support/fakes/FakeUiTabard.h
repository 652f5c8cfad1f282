// Knob of the call-log tabard frame (FakeUiTabard.cpp): the team colour of the last cape it
// was given, for windows whose plain tabards differ by colour alone.
#pragma once

#include <cstdint>

extern uint32_t g_fakeUiTabardLastColor;
