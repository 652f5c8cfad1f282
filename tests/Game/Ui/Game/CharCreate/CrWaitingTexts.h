// The creation pages' captions in UI tests: one string file their texts wait on, which nothing
// loads, so coded texts stay as set (FrameHarnessWaitingTexts.h).
#pragma once

#include "support/FrameHarnessWaitingTexts.h"

inline void CrWaitingTexts() { FrameTestWaitingTexts(); }
