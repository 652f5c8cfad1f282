// Content layers as far as the driver needs them: the per-frame step of fades and
// animations. Nothing fades in this form.
#pragma once

void FrameContentUpdate(float seconds);
