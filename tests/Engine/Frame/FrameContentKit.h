// What the content, model and draw-cache tests share: frames given rects directly (these
// tests are about drawing, not placement, so no layout pass runs), the drawing steps of a
// frame run, and reads of what the engine holds for a model.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrModelTypes.h"
#include "support/FrameDriverHarness.h"

namespace FrameKit {

// The frame's outer, client and clip rects (frame units); the root's is the screen.
inline void Place(uint32_t frameId, MathRect rect) {
    Frame* frame = IFrame::FrameFromId(frameId);
    frame->rect.m_outer = frame->rect.m_client = frame->rect.m_clip = rect;
}
inline MathVec2 Screen() {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    return screen;
}
inline void PlaceRoot() { Place(1, {0.0f, 0.0f, Screen().x, Screen().y}); }

// The drawing half of a frame run: content update, the draw cache, the end of the frame.
inline void Draw(float seconds) {
    FrameContentUpdate(seconds);
    FrameCacheDraw(seconds);
    GrDeviceEndFrame(nullptr);
}

inline GrSubmodel* Submodel(HGrModel model) { return IGrModelGetSubmodel(IGrModelFromHandle(model), 0); }

struct Vertex {
    float x, y, z, u, v;
};
inline std::vector<Vertex> Vertices(HGrModel model) {
    uint32_t count = 0, fvf = 0;
    const uint8_t* bytes = nullptr;
    GrDeviceGetQueryTable()->DdiGeosetGetBuffers(Submodel(model)->geosetId, &count, &bytes, &fvf);
    EXPECT_EQ(fvf, FRAME_MODEL_FVF);
    const Vertex* v = (const Vertex*)bytes;
    return std::vector<Vertex>(v, v + count);
}

inline const Array<HGrModel>& Layer(uint32_t frameId, uint32_t layer) {
    return IFrame::FrameContentLayer(IFrame::FrameFromId(frameId), layer);
}
inline uint32_t Alpha(HGrModel model) { return Submodel(model)->color >> 24; }

}  // namespace FrameKit
