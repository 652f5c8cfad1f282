/*
 * Exercises two picture controls, one showing an image of an image list and one showing a material
 * with its own size and uv window, by creating frames and reading back what they draw. A drawing
 * test places the root, creates and places the control, calls Draw and then inspects the models in
 * layer 5. Vertex uvs tell which part of the texture is shown, while messages and desired-size
 * queries tell where it lands and how large it wants to be. Tests that just measure or send
 * records use the plain frame harness and skip the draw.
 */
#include "Engine/Controls/CtlImageList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTransform.h"

using namespace FrameKit;

namespace {

constexpr uint32_t IMAGE_LAYER = 5;

struct UvRange {
    // The range starts inverted so that the first vertex replaces both ends; a model without
    // vertices leaves u0 above u1.
    float u0 = 1e9f, u1 = -1e9f, v0 = 1e9f, v1 = -1e9f;
};
// Takes the extremes over the vertices, so the result does not depend on the order in which the
// quad lists its corners.
UvRange Uvs(HGrModel model) {
    UvRange r;
    for (const Vertex& v : Vertices(model)) {
        r.u0 = std::min(r.u0, v.u), r.u1 = std::max(r.u1, v.u);
        r.v0 = std::min(r.v0, v.v), r.v1 = std::max(r.v1, v.v);
    }
    return r;
}

uint32_t ImageModels(uint32_t frameId) {
    // The layer count must be at least 6 before layer 5 may be indexed; a frame with fewer layers
    // counts as having no image.
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= IMAGE_LAYER) return 0;
    return Layer(frameId, IMAGE_LAYER).Count();
}

MathVec2 Measure(uint32_t frameId, MathVec2 max) {
    MathVec2 size;
    FrameGetDesiredSize(&size, frameId, &max);
    return size;
}

// A list of 16 x 16 images with two in use.
struct ImageList {
    // Must stay declared before the two indices: members initialise in declaration order, and both
    // allocate from this list.
    HFrameImageList list = FrameImageListCreateEmpty(0, 0, 0, {16, 16});
    uint32_t first = FrameImageListAllocImage(list);
    uint32_t second = FrameImageListAllocImage(list);
    // Closes the handle this struct owns, so a copy of the struct would close it a second time.
    ~ImageList() { HandleClose(HandleOf(list)); }
};

}  // namespace

// The image-list image keeps its own handle of the list, draws its image's cell over the
// frame in layer 5 and measures one image; with no image it draws and measures nothing.
TEST(CtlImageList, ShowsOneImageOfItsList) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t f;
    // Held on the heap so that the test can give up its own list handle halfway through, while the
    // frame is still in use.
    ImageList* images = new ImageList;
    // Copied out because the checks still need the index after the struct is deleted.
    uint32_t second = images->second;
    CtlImageListImage start = {images->list, images->first};
    f = FrameCreate(0, 0, 0, CtlImageListProc, &start, nullptr);
    Place(f, {10, 10, 42, 42});
    // This switches the shown image: the frame was created with the first index, and the checks
    // below expect the second.
    VnQuantitySetMax(f, second);
    delete images;  // the control's own handle keeps the list alive

    Draw(0.016f);
    // An assertion that stops the test, because element 0 of the layer is read further down.
    ASSERT_EQ(ImageModels(f), 1u);
    HFrameImageList list = nullptr;
    uint32_t index = 0;
    CtlImageListGetImage(f, &list, &index);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(index, second);
    EXPECT_EQ(CtlImageListGetIndex(f), second);
    MathVec2 cellSize, cellPos;
    HGrMaterial cell = FrameImageListGetImage(list, second, &cellSize, &cellPos);
    // Just the cell's size and position are needed for the comparison, so the material handle is
    // closed at once.
    HandleClose(HandleOf(cell));
    UvRange uv = Uvs(Layer(f, IMAGE_LAYER)[0]);
    EXPECT_FLOAT_EQ(uv.u0, cellPos.x);
    EXPECT_FLOAT_EQ(uv.u1, cellPos.x + cellSize.x);
    // A rebuild of another layer leaves the image alone (and must not draw into layer 5).
    HGrModel shown = Layer(f, IMAGE_LAYER)[0];
    FrameInvalidateFlags(f, 1u << FRAME_LAYER_TEXT);
    Draw(0.016f);
    EXPECT_EQ(Layer(f, IMAGE_LAYER)[0], shown);
    // The frame is 32 x 32, so an answer of 16 x 16 shows that the size comes from the list's
    // image and not from the placement.
    MathVec2 size = Measure(f, {100.0f, 100.0f});
    EXPECT_EQ(size.x, 16.0f);
    EXPECT_EQ(size.y, 16.0f);

    CtlImageListSetImage(f, (uintptr_t)list, CTL_IMAGE_LIST_NONE);
    // The handle that CtlImageListGetImage filled in is the test's to close, which waits until the
    // call above has used it.
    HandleClose(HandleOf(list));
    Draw(0.016f);
    EXPECT_EQ(ImageModels(f), 0u);
    size = Measure(f, {100.0f, 100.0f});
    EXPECT_EQ(size.x, 0.0f);
    EXPECT_EQ(size.y, 0.0f);

    uint32_t empty = FrameCreate(0, 0, 0, CtlImageListProc, nullptr, nullptr);
    // Death tests run the statement in a child process, so this frame is still intact for the
    // second one.
    EXPECT_DEATH(VnQuantitySetMax(empty, 0), "m_imageList");
    EXPECT_DEATH(CtlImageListSetImage(empty, 0, 0), "image.imageList");
}

// Pointer presses, hovering and drag ends reach the parent as notifications 8, 7 and 9 with
// the pointer record; the image control does the same.
TEST(CtlImageList, ReportsThePointerToItsParent) {
    CFrameHarness h;
    std::string heard;
    h.On(0, FRAME_MSG_NOTIFY, [&heard](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Lower ids are left out of the record. The sign tells whether a record came along: "8+ "
        // is notification 8 with a non-null p1.
        if (n->notifyId >= FRAME_NOTIFY_EX) heard += std::to_string(n->notifyId) + (n->p1 ? "+ " : "- ");
    });
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    for (FrameProc proc : {CtlImageListProc, CtlImgProc}) {
        heard.clear();
        uint32_t f = FrameCreate(parent, 0, 0, proc, nullptr, nullptr);
        EXPECT_EQ(FrameGetMouseFlags(f), 0u) << "no pointer input until a window asks for it";
        FrameMouseMsg mouse = {};
        // The records go straight to the frame, so they arrive although its mouse flags are 0. The
        // expected text follows this order: press 8, focus 7, drag end 9.
        for (uint32_t msg : {FRAME_MSG_MOUSE_DOWN, FRAME_MSG_MOUSE_FOCUS, FRAME_MSG_DRAG_END})
            IFrame::FrameSendRecord(IFrame::FrameFromId(f), msg, &mouse, nullptr);
        EXPECT_EQ(heard, "8+ 7+ 9+ ");
    }
}

// How a 100 x 50 picture (or another) fills a frame: stretched, fitted or cropped. The
// drawn rectangle is read back through the point mapping, the window from the quad's uv.
TEST(CtlImg, FitsAndCropsByItsStyle) {
    struct Case {
        const char* name;
        uint32_t style;
        // Fitting takes the smaller scale: 100 x 50 in 50 x 50 gives min(0.5, 1) = 0.5, so 50 x
        // 25, centred from y 12.5 to 37.5. Cropping takes the larger, 1, so the picture stays 100
        // wide and centred runs from x -25 to 75.
        MathVec2 natural, frame;
        FrameUv uvSize, uvPos;
        // Relative to the frame's own corner, not to the {100, 100} it is placed at, and including
        // the parts that cropping cuts off.
        MathRect drawn;
        // The part of the texture left visible, inside the given uv window. In "crop a window"
        // half the height shows: v size 0.5 * 0.5 = 0.25, starting at 0.25 + 0.25 * 0.5 = 0.375.
        FrameUv windowSize, windowPos;
    } const cases[] = {
        {"stretch", 0, {100, 50}, {50, 50}, {1, 1}, {0, 0}, {0, 0, 50, 50}, {1, 1}, {0, 0}},
        {"fit wide", CTL_IMG_STYLE_FIT, {100, 50}, {50, 50}, {1, 1}, {0, 0}, {0, 12.5f, 50, 37.5f}, {1, 1}, {0, 0}},
        {"fit tall frame",
         CTL_IMG_STYLE_FIT,
         {100, 50},
         {50, 100},
         {1, 1},
         {0, 0},
         {0, 37.5f, 50, 62.5f},
         {1, 1},
         {0, 0}},
        {"fit tall", CTL_IMG_STYLE_FIT, {50, 100}, {50, 50}, {1, 1}, {0, 0}, {12.5f, 0, 37.5f, 50}, {1, 1}, {0, 0}},
        {"crop centre",
         CTL_IMG_STYLE_CROP_CENTER,
         {100, 50},
         {50, 50},
         {1, 1},
         {0, 0},
         {-25, 0, 75, 50},
         {0.5f, 1},
         {0.25f, 0}},
        {"crop origin",
         CTL_IMG_STYLE_CROP_ORIGIN,
         {100, 50},
         {50, 50},
         {1, 1},
         {0, 0},
         {0, 0, 100, 50},
         {0.5f, 1},
         {0, 0}},
        {"origin wins",
         CTL_IMG_STYLE_CROP_ORIGIN | CTL_IMG_STYLE_CROP_CENTER,
         {100, 50},
         {50, 50},
         {1, 1},
         {0, 0},
         {0, 0, 100, 50},
         {0.5f, 1},
         {0, 0}},
        {"crop a window",
         CTL_IMG_STYLE_CROP_CENTER,
         {50, 100},
         {50, 50},
         {0.5f, 0.5f},
         {0.25f, 0.25f},
         {0, -25, 50, 75},
         {0.5f, 0.25f},
         {0.25f, 0.375f}},
        {"no natural size", CTL_IMG_STYLE_FIT, {0, 0}, {50, 50}, {1, 1}, {0, 0}, {0, 0, 50, 50}, {1, 1}, {0, 0}},
    };
    CFrameDriverHarness h;
    PlaceRoot();
    ImageList images;
    MathVec2 cellSize, cellPos;
    // One material serves every case, so its handle is closed after the loop.
    HGrMaterial material = FrameImageListGetImage(images.list, images.first, &cellSize, &cellPos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t f = FrameCreate(0, c.style, 0, CtlImgProc, nullptr, nullptr);
        Place(f, {100, 100, 100 + c.frame.x, 100 + c.frame.y});
        CtlImgSetImage(f, material, &c.natural, c.uvSize, c.uvPos);
        Draw(0.016f);
        ASSERT_EQ(ImageModels(f), 1u);

        MathVec2 low, high;
        // Frame y grows upwards while v grows downwards, so the low corner is u 0, v 1 and the
        // high corner u 1, v 0. These uvs span the whole picture, not the visible window.
        CtlImgUvToPointMsg toLow = {0, 1, &low}, toHigh = {1, 0, &high};
        FrameSendMsg(f, CTL_IMG_MSG_UV_TO_POINT, &toLow, nullptr);
        FrameSendMsg(f, CTL_IMG_MSG_UV_TO_POINT, &toHigh, nullptr);
        EXPECT_FLOAT_EQ(low.x, c.drawn.x0);
        EXPECT_FLOAT_EQ(low.y, c.drawn.y0);
        EXPECT_FLOAT_EQ(high.x, c.drawn.x1);
        EXPECT_FLOAT_EQ(high.y, c.drawn.y1);

        UvRange uv = Uvs(Layer(f, IMAGE_LAYER)[0]);
        EXPECT_FLOAT_EQ(uv.u0, c.windowPos.u);
        EXPECT_FLOAT_EQ(uv.u1, c.windowPos.u + c.windowSize.u);
        EXPECT_FLOAT_EQ(uv.v0, c.windowPos.v);
        EXPECT_FLOAT_EQ(uv.v1, c.windowPos.v + c.windowSize.v);
        FrameDestroy(f);
    }
    HandleClose(HandleOf(material));
}

// The smaller of the two ratios limits both axes, which keeps the proportions: 64 x 32 within 32 x
// 100 gives min(0.5, 3.125) = 0.5, so 32 x 16.
TEST(CtlImg, MeasuresItsNaturalSizeWithinTheMaxima) {
    struct Case {
        MathVec2 natural, max, size;
    } const cases[] = {
        {{64, 32}, {32, 100}, {32, 16}},
        {{64, 32}, {100, 8}, {16, 8}},
        {{64, 32}, {100, 100}, {64, 32}},  // never enlarged
    };
    CFrameHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max.x);
        // No material is needed here, since measuring goes by the natural size.
        CtlImgImage image = {nullptr, {1, 1}, {0, 0}, c.natural};
        uint32_t f = FrameCreate(0, 0, 0, CtlImgProc, &image, nullptr);
        MathVec2 size = Measure(f, c.max);
        EXPECT_FLOAT_EQ(size.x, c.size.x);
        EXPECT_FLOAT_EQ(size.y, c.size.y);
    }
}

// Point mapping undoes texture mapping; a picture not drawn yet maps every point to {0, 0}.
// Attached matrices reach the drawn model without disturbing the texture transform.
TEST(CtlImg, MapsPointsBothWaysAndCarriesItsMatrices) {
    CFrameDriverHarness h;
    PlaceRoot();
    ImageList images;
    MathVec2 cellSize, cellPos, natural = {100, 50};
    HGrMaterial material = FrameImageListGetImage(images.list, images.first, &cellSize, &cellPos);
    uint32_t f = FrameCreate(0, CTL_IMG_STYLE_CROP_CENTER, 0, CtlImgProc, nullptr, nullptr);
    Place(f, {0, 0, 50, 50});
    CtlImgSetImage(f, material, &natural, {1, 1}, {0, 0});
    // Closed before the first draw, which must still produce a model, so the control cannot depend
    // on the test's handle.
    HandleClose(HandleOf(material));

    // Starts at a value other than the expected one, so the zeros below must have been written by
    // the message.
    FrameUv uv = {9, 9};
    CtlImgPointToUvMsg before = {10, 10, &uv};
    FrameSendMsg(f, CTL_IMG_MSG_POINT_TO_UV, &before, nullptr);
    EXPECT_EQ(uv.u, 0.0f);
    EXPECT_EQ(uv.v, 0.0f);

    // The two offsets differ so that swapped axes would show.
    CtlImgMatrix matrix = {1, {{1, 0, 0, 0.25f}, {0, 1, 0, 0.5f}, {0, 0, 1, 0}}};
    CtlImgMatrices matrices = {1, &matrix};
    FrameSendMsg(f, CTL_IMG_MSG_SET_MATRICES, &matrices, nullptr);
    // Copied by value, so that the comparison after the draw is against the earlier state and not
    // the current matrix with itself.
    GrMatrix texture = *GrTransformGetCurrent(GR_TRANSFORM_TEXTURE);
    Draw(0.016f);
    ASSERT_EQ(ImageModels(f), 1u);
    EXPECT_EQ(memcmp(GrTransformGetCurrent(GR_TRANSFORM_TEXTURE)->m, texture.m, sizeof(texture.m)), 0);
    const Array<GrMatrix>& kept = IGrModelFromHandle(Layer(f, IMAGE_LAYER)[0])->m_texMatrices;
    // Guards the reads of element 1 below.
    ASSERT_GT(kept.Count(), 1u);
    EXPECT_EQ(kept[1].m[0][3], 0.25f);
    EXPECT_EQ(kept[1].m[1][3], 0.5f);

    // The picture is drawn from x -25 to 75, so {0.3, 0.6} maps to the point {5, 20}, while the
    // corners {0, 0} and {1, 1} land outside the 50 wide frame and must still map back.
    for (FrameUv want : {FrameUv{0.3f, 0.6f}, FrameUv{0, 0}, FrameUv{1, 1}}) {
        MathVec2 point;
        CtlImgUvToPointMsg to = {want.u, want.v, &point};
        FrameSendMsg(f, CTL_IMG_MSG_UV_TO_POINT, &to, nullptr);
        CtlImgPointToUvMsg back = {point.x, point.y, &uv};
        FrameSendMsg(f, CTL_IMG_MSG_POINT_TO_UV, &back, nullptr);
        // The tolerance allows for float rounding across the two mappings.
        EXPECT_NEAR(uv.u, want.u, 1e-6f);
        EXPECT_NEAR(uv.v, want.v, 1e-6f);
    }
}
