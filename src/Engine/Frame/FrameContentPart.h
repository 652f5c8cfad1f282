// The content part of a frame record: its ten layers of models, which of them wait for a
// rebuild, its opacity and fade, its modal shade; and the draw node the draw cache keeps
// per frame. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrModel.h"

namespace IFrame {

// The darkening behind a modal frame, fading in over its first quarter second.
struct FrameShade {
    float time = 0.0f;  // seconds since the frame was created
    HGrModel m_model = nullptr;
    CLink link;  // in the shade list while it still fades in
};

class CContent {
public:
    CContent();
    ~CContent();
    CContent(const CContent&) = delete;
    CContent& operator=(const CContent&) = delete;

    struct Fade {
        float seconds = 0.0f;  // duration
        float elapsed = 0.0f;
        uint32_t flags = 0;  // FRAME_FADE_*
        float source = 0.0f;
        float target = 0.0f;
    } m_fade;
    uint32_t m_invalid = 0xFFFFFFFFu;  // bit n: layer n waits for a rebuild
    FrameShade* m_shade = nullptr;     // only for modal frames
    Array<Array<HGrModel>> m_layers{16};  // layer n exists once something was added at n or above
    float m_opacity = 1.0f;
    CLink m_dirtyLink;  // in the content dirty list (FIFO)
    CLink m_fadeLink;   // in the fade list while a fade runs
    // Builds in the current update: a part that keeps queueing itself is left for the next.
    uint32_t m_buildSerial = 0;
    uint32_t m_buildCount = 0;
    // Where the layers' models were last given their frusta and drawn from (see
    // FrameContentBuild.cpp), and the layers whose models hold frusta of that placement.
    struct Place {
        MathRect clip;          // the frame's own clip, as it stands
        MathRect parentClip;    // the clip its parent imposes, snapped
        MathVec2 screen;        // the screen's size
        float clientX, clientY;  // the client rect's top-left corner
        float unit;             // the pixel unit
        uint32_t render3d;      // FRAME_STYLE_RENDER_3D or 0
        uint32_t screenClipped;  // 1: the parent's clip is the screen (no parent, a popup or overlay)
    } m_place = {};
    uint32_t m_placedLayers = 0;
};

// The draw cache's node: the frame's draw group in the current order (0: the root's).
struct CDrawNode {
    uint32_t m_group = 0;
};

}  // namespace IFrame
