// Test knob of the frame driver. Tests only; while the frame system is stopped.
#pragma once

// Puts the driver's timing (the average frame time, the carry, the current frame's times,
// the time gathered while minimised, a pending clear) back to what a process starts with.
// The program starts the frame system once per process; a test that starts it after another
// test's frames would otherwise be handed, or owe, time those frames left behind.
void FrameDriverTestResetTiming();
