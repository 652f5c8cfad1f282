// What the draw cache's files share. FrameCache.cpp holds the nodes' lifecycle and the
// invalidation calls, which the frame record and the tree pull in; it calls nothing of the
// graphics engine (a program that uses frames without drawing them must not link the
// device for it): the release of the models' cache references is installed by the gather,
// the only place that takes them.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Gr/GrModel.h"

struct Frame;

namespace IFrame {

struct FrameCacheState {
    uint32_t cacheCount = 0;   // draw nodes alive
    Array<Frame*> drawList;    // empty: the order is dirty
    Array<Frame*> popups;      // scratch of the order rebuild
    Array<Frame*> overlays;
    Array<uint32_t> frameTable;  // ids, so a frame that dies mid-replay is skipped
    Array<HGrModel> models;      // each holds one cache reference while listed
    Array<Array<HGrModel>> batches;
    Array<FrameCacheCmd> commands;
    bool orderRebuilt = false;  // the commands follow an older order: gather again
    void (*releaseRefs)(uint32_t count, const HGrModel* models) = nullptr;
};
FrameCacheState& FrameCacheGetState();

}  // namespace IFrame
