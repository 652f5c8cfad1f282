// The model layer's process-wide switches and its end. Game thread.
#pragma once

#include <cstdint>

void ModelForceAnimate(int push);     // 1 push, 0 pop: every update recomputes its animation
void ModelForceFullDetail(int push);  // 1 push, 0 pop: always full detail
void ModelSetKeepCache(bool on);      // models stay cached after their last use
void ModelShutdown();

// Converts a downloaded model chunk file (chunk-file types 2 and 5) into its stored form,
// optionally in slices: *state stays non-zero until it is finished. False on failure.
// The download store's thread.
bool MdlBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* state);
