// The draw cache as far as the tree and the driver need it: the drawing order is dropped
// when the tree changes, and drawn once per frame run. In this form there is no order to
// keep and nothing to draw.
#pragma once

// Empties the draw list so the next draw rebuilds the order.
void FrameCacheInvalidateOrder();
// The per-frame entry: draws the interface with the frame run's elapsed seconds.
void FrameCacheDraw(float elapsed);
