// The queued modifications of 2-D textures: the op records, which sit on the lists of both
// textures they touch, and the calls the data objects make into the queue. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexInternal.h"

// --- Modifications -------------------------------------------------------------------------

enum : uint32_t {
    GR_TEXMOD_ADJUST_COLOR = 1,
    GR_TEXMOD_BLT = 3,
    GR_TEXMOD_COPY = 4,
    GR_TEXMOD_REMOVE_LEVEL = 7,
    GR_TEXMOD_UNPACK = 8,
};

struct GrTextureModLink {
    CIGrTexture2dData* data = nullptr;
    GrTextureMod* prev = nullptr;
    GrTextureMod* next = nullptr;
};

struct GrTextureMod {
    CIGrTexture2dData* source = nullptr;  // counted
    GrTextureModLink m_linkSource;
    GrTextureModLink m_linkTarget;
    uint32_t m_modType = 0;
    float adjust[5] = {};  // brightness, contrast, hue, saturation, value
    Coord2u destPos = {0, 0};
    ImgRect rect = {0, 0, 0, 0};
    uint32_t level = 0;
    uint32_t flags = 0;  // blit flags, the remove-level device-update flag, the unpack flag
};

// Queues an op on its target (and source); the texture gets a full device update.
void IGrTextureModQueue(CIGrTexture2dData* target, CIGrTexture2dData* source, const GrTextureMod& op);
// Applies the ops of a texture that can go now (all of them with force, waiting for the
// files they need; without, within the frame's budget).
void IGrTextureModProcess(CIGrTexture2dData* data, bool force);
// The last owner is gone: ops nobody can see any more are dropped.
void IGrTextureModDiscardOnLastOwner(CIGrTexture2dData* data);
void IGrTextureModDiscardAll(CIGrTexture2dData* data);
void IGrTextureModFrameReset();
void IGrTextureModFrameUpdate();
