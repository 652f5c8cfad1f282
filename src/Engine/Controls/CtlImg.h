// The image control: a textured quad in content layer 5 showing a window of a material,
// stretched over the frame, fitted inside it or cropped to fill it, with mappings between
// points of the frame and texture coordinates of the picture, and texture matrices given
// to the drawn model. It keeps its own handle of the material. Pointer presses, hovering
// and drag ends are reported to the parent (CTL_IMAGE_NOTIFY_*, CtlImageList.h). It names
// no base class and passes no message on. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrMat.h"

// The class procedure; its create parameter is null or a CtlImgImage.
void CtlImgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Shows material (or nothing, when null) with its texture window and the picture's natural
// size (what the frame measures and how fit and crop keep the aspect).
void CtlImgSetImage(uint32_t frameId, HGrMaterial material, const MathVec2* naturalSize, FrameUv uvSize, FrameUv uvPos);

// How a picture of another aspect fills the frame: FIT shows all of it, centred; the crops
// fill the frame and cut the rest, keeping the centre or the window's start (ORIGIN wins
// over CENTER). Without any, the picture is stretched.
constexpr uint32_t CTL_IMG_STYLE_CROP_CENTER = 0x2000;
constexpr uint32_t CTL_IMG_STYLE_CROP_ORIGIN = 0x4000;
constexpr uint32_t CTL_IMG_STYLE_FIT = 0x8000;

// Message 87's record and the create parameter. The window starts at uvPos and spans uvSize.
struct CtlImgImage {
    HGrMaterial material;
    FrameUv uvSize;
    FrameUv uvPos;
    MathVec2 naturalSize;
};
// A texture matrix of the drawn model: three rows of the 3 x 4 matrix.
struct CtlImgMatrix {
    uint32_t index;
    float rows[3][4];
};
struct CtlImgMatrices {
    uint32_t count;
    const CtlImgMatrix* records;
};
// The mappings over the whole picture's rectangle as last drawn: u, v in 0..1 (v = 0 at the
// picture's top) to a point of the frame, and back.
struct CtlImgUvToPointMsg {
    float u, v;
    MathVec2* point;
};
struct CtlImgPointToUvMsg {
    float x, y;
    FrameUv* uv;  // {0, 0} while the rectangle has no width or no height
};

enum : uint32_t {
    CTL_IMG_MSG_UV_TO_POINT = 85,   // CtlImgUvToPointMsg*, -
    CTL_IMG_MSG_POINT_TO_UV = 86,   // CtlImgPointToUvMsg*, -
    CTL_IMG_MSG_SET_IMAGE = 87,     // const CtlImgImage*, -
    CTL_IMG_MSG_SET_MATRICES = 88,  // const CtlImgMatrices*, -
};
