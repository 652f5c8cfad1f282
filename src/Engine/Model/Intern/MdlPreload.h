// The preload list: model files requested ahead of use and kept for reuse. Game thread only.
#pragma once

// The per-frame step of the model tick, and the end at quit (closing the instances the
// list keeps alive).
void ModelPreloadUpdate();
void ModelPreloadShutdown();
