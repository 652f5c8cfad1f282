// Test knobs of the pre-game screen.
#pragma once

#include <cstdint>

// The next `frames` frames move the scene, its figures and its camera on by `seconds` each,
// whatever time they took, and the frames after them by nothing: a picture of the whole
// program then shows the same scene on any machine. 0 frames: the frames' own times again.
void UiPregameTestFixFrameTime(float seconds, uint32_t frames);
