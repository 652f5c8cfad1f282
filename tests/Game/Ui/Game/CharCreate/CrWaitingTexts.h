// The creation pages' captions in UI tests: one string file their texts wait on, which nothing
// loads, so coded texts stay as set (FrameHarnessText.h).
#pragma once

#include "support/FrameHarnessText.h"

inline void CrWaitingTexts() { FrameTestWaitingTexts(); }
