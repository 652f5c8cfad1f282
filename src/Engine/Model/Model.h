// The model layer's process-wide switches and its end. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"

HANDLE_TYPE(HModel);  // access key 'modl'; the caller closes it with HandleClose

void ModelForceAnimate(int push);     // 1 push, 0 pop: every update recomputes its animation
void ModelForceFullDetail(int push);  // 1 push, 0 pop: always full detail
void ModelSetKeepCache(bool on);      // models stay cached after their last use
void ModelShutdown();

// Converts a downloaded model chunk file (chunk-file types 2 and 5) into its stored form,
// optionally in slices: *state stays non-zero until it is finished. False on failure.
// The download store's thread.
bool MdlBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* state);

// Model instances. Interactive thread. Until the model layer reads its files an instance
// holds no drawable models: it updates, plays and closes, and hands out nothing.
// Loads the model file and builds an instance at position with the model flags and up to
// six blit textures (or null). fileName must be given ("fileName").
HModel ModelCreateFromFile(const char16_t* fileName, const float position[3], uint32_t flags,
                           const HGrTexture* blits);
// Advances the animation by seconds, takes the world transform from the current matrix of
// the world transform slot, and appends the instance's drawable graphics models to models
// (when given; the instance keeps owning them). A null model is fatal ("iModel").
void ModelUpdate(HModel model, float seconds, Array<HGrModel>* models, uint32_t flags);
// Starts the sequence with that id; nothing happens when the model has no sequences. A null
// model is fatal ("iModel").
void ModelPlaySequenceById(HModel model, uint32_t sequenceId, uint32_t flags);
