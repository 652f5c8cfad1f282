#include "Engine/Frame/FrameCache.h"

// Least form until frames have content to draw.

void FrameCacheInvalidateOrder() {}

void FrameCacheDraw(float) {}
