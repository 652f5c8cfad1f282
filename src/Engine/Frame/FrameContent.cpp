#include "Engine/Frame/FrameContent.h"

// Least form until frames hold content layers.

void FrameContentUpdate(float) {}
