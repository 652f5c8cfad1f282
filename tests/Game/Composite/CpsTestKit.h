// What the composite tests share: the interactive context texture creators run on (one for
// the whole binary), a frame of their own for tests that paint, and a texture's size and
// level count as the back ends learn them.
#pragma once

#include <cstdint>
#include <ostream>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTexture.h"

inline void CpsBeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

// No frame runs between tests, so the modification units earlier tests spent would still
// count against this one and queue its paint: a test that paints starts a frame.
inline void CpsNewFrame() { GrTextureFrameReset(); }

// Frames that apply what was queued past a frame's budget; enough frames for any test's
// paint (each applies at least one modification).
inline void CpsRunFrames(uint32_t frames) {
    for (uint32_t i = 0; i < frames; ++i) {
        GrTextureFrameReset();
        GrTextureFrameUpdate();
    }
}

struct CpsShape {
    uint32_t width, height, levels;
    bool operator==(const CpsShape&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const CpsShape& s) {
    return out << s.width << "x" << s.height << " levels " << s.levels;
}

// Waits for the texture's file and modifications first.
inline CpsShape CpsShapeOf(HGrTexture texture) {
    CIGrTexture* object = IGrTextureFromHandle(texture);
    IGrTextureResolve(object);
    Coord2u dims = {};
    uint32_t levels = 0, flags = 0;
    DdiTextureGetInfo(IGrTextureGetId(object), &dims, &levels, &flags);
    return {dims.x, dims.y, levels};
}
