#include "Engine/Frame/FrameContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameCacheInternal.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameText.h"
#include "FrameContentKit.h"
#include "support/LogCapture.h"

using namespace FrameKit;

namespace {

constexpr uint32_t SOLID = 0xFFFFFFFF;

// A frame of class `index` that draws a solid outline in each layer of `layers` whenever it
// is built.
uint32_t Drawn(CFrameDriverHarness& h, int index, uint32_t layers, MathRect rect, uint32_t parent = 0,
               uint32_t style = 0) {
    h.Frames().On(index, FRAME_MSG_CONTENT_BUILD, [layers](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        for (uint32_t n = 0; n < FRAME_CONTENT_LAYERS; ++n)
            if (layers & msg->layers & 1u << n) FrameContentAddPattern(hdr->frameId, &msg->client, 0xFF00FF00, SOLID, n, nullptr);
    });
    uint32_t f = FrameCreate(parent, style, 0, CFrameHarness::Proc(index), nullptr, nullptr);
    Place(f, rect);
    return f;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Joined(const CLogCapture& log) {
    std::string all;
    for (const std::string& line : log.Lines()) all += line + "\n";
    return all;
}

}  // namespace

TEST(FrameContent, BuildsInvalidLayersOnceAndKeepsTheOthers) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t f = Drawn(h, 0, 0x24, {10, 10, 60, 40});  // layers 2 and 5
    h.Frames().LogOnly({FRAME_MSG_CONTENT_BUILD});
    Draw(0.016f);
    EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), 1u);
    ASSERT_EQ(IFrame::FrameContentLayerCount(IFrame::FrameFromId(f)), 6u);
    HGrModel kept = Layer(f, 5)[0];
    Draw(0.016f);
    EXPECT_EQ(h.Frames().Take(), "");  // nothing invalid, nothing built
    FrameInvalidateFlags(f, 0x4);
    Draw(0.016f);
    EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), 1u);
    EXPECT_EQ(Layer(f, 2).Count(), 1u);
    EXPECT_EQ(Layer(f, 5)[0], kept);
    EXPECT_DEATH(FrameContentAddPattern(f, nullptr, 0, SOLID, 2, nullptr), "s_layerInvalid & 1 << layer");
}

// Images and text go through the image lists and the text part: an image quad samples its
// cell, and text lands in its layer one model a line.
TEST(FrameContent, ImagesShowTheirCellAndTextGivesAModelALine) {
    CFrameDriverHarness h;
    PlaceRoot();
    HFrameImageList list = FrameImageListCreateEmpty(0, 0, 0, {16, 16});
    FrameImageListAllocImage(list);
    uint32_t index = FrameImageListAllocImage(list);
    MathVec2 cellSize, cellPos;
    HGrMaterial cell = FrameImageListGetImage(list, index, &cellSize, &cellPos);
    HandleClose(HandleOf(cell));
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [list, index](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        MathRect icon = {0, 0, 16, 16};
        if (msg->layers & 1u << 3) FrameContentAddImage(hdr->frameId, &icon, list, index, 3, nullptr);
        if (msg->layers & 1u << FRAME_LAYER_TEXT)
            FrameContentAddText(hdr->frameId, u"ab\ncd", -1, &msg->client, 0, FRAME_TEXT_STYLE_DEFAULT, 0, SOLID,
                                nullptr, nullptr, FRAME_LAYER_TEXT);
    });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(f, {10, 10, 210, 110});
    Draw(0.016f);

    ASSERT_EQ(Layer(f, 3).Count(), 1u);
    float u0 = 1, u1 = 0, v0 = 1, v1 = 0;
    for (const Vertex& v : Vertices(Layer(f, 3)[0])) {
        u0 = std::min(u0, v.u), u1 = std::max(u1, v.u);
        v0 = std::min(v0, v.v), v1 = std::max(v1, v.v);
    }
    EXPECT_FLOAT_EQ(u0, cellPos.x);
    EXPECT_FLOAT_EQ(u1, cellPos.x + cellSize.x);
    EXPECT_FLOAT_EQ(std::min(v0, v1), std::min(cellPos.y, cellPos.y + cellSize.y));
    EXPECT_FLOAT_EQ(std::max(v0, v1), std::max(cellPos.y, cellPos.y + cellSize.y));
    EXPECT_EQ(Layer(f, FRAME_LAYER_TEXT).Count(), 2u) << "two lines";
    FrameDestroy(f);
    HandleClose(HandleOf(list));
}

// A frame that invalidates itself while building is built again in the same update; one
// that does so on every build is left for the next update instead of stalling this one.
TEST(FrameContent, SelfInvalidationIsLoggedAndTerminates) {
    struct Case {
        int rounds;  // builds that invalidate again; -1: every build
        size_t buildsFirstUpdate;
        size_t cyclicalLogs;
        bool deferred;
    } const cases[] = {{1, 2, 1, false}, {-1, 2, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounds);
        CFrameDriverHarness h;
        PlaceRoot();
        int left = c.rounds;
        h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [&](const FrameMsgHdr* hdr, void*, void*) {
            if (left && left--) FrameInvalidateFlags(hdr->frameId, 0x8);
        });
        uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        Place(f, {0, 0, 10, 10});
        h.Frames().LogOnly({FRAME_MSG_CONTENT_BUILD});
        CLogCapture log;
        FrameContentUpdate(0.016f);
        EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), c.buildsFirstUpdate);
        EXPECT_EQ(Count(Joined(log), "Frame: Cyclical model invalidation detected (layers:8)"), c.cyclicalLogs);
        EXPECT_EQ(Joined(log).find("left for the next update") != std::string::npos, c.deferred);
        FrameContentUpdate(0.016f);
        EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), c.deferred ? 2u : 0u);
        left = 0;
    }
}

// A fade runs from the current opacity over what remains of the whole way from source; with
// FRAME_FADE_FROM_SOURCE it starts again at the source.
TEST(FrameContent, FadesContinueFromTheCurrentOpacity) {
    struct Case {
        uint32_t flags;
        float after1s, after2s;
    } const cases[] = {{0, 1.0f, 1.0f}, {FRAME_FADE_FROM_SOURCE, 0.5f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CFrameDriverHarness h;
        uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSetOpacity(f, 0.5f);
        FrameFadeOpacity(f, 0.0f, 1.0f, 2.0f, c.flags);
        FrameContentUpdate(0.5f);
        FrameContentUpdate(0.5f);
        EXPECT_FLOAT_EQ(FrameGetOpacity(f), c.after1s);
        FrameContentUpdate(1.0f);
        EXPECT_FLOAT_EQ(FrameGetOpacity(f), c.after2s);
        // Ended: setting it now stays.
        FrameSetOpacity(f, 0.25f);
        FrameContentUpdate(1.0f);
        EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0.25f);
    }
}

// Alpha is round(opacity x 255) of the product down the tree; alpha 0 makes the frame
// transparent, which counts as invisible; a popup keeps its own opacity.
TEST(FrameContent, OpacityMultipliesDownTheTreeAndZeroAlphaHidesTheFrame) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t parent = Drawn(h, 0, 0x1, {0, 0, 100, 100});
    uint32_t child = Drawn(h, 1, 0x1, {10, 10, 50, 50}, parent);
    uint32_t popup = Drawn(h, 2, 0x1, {10, 10, 50, 50}, parent, FRAME_STYLE_POPUP);
    Draw(0.016f);
    FrameSetOpacity(parent, 0.5f);
    FrameSetOpacity(child, 0.5f);
    EXPECT_EQ(Alpha(Layer(parent, 0)[0]), 128u);
    EXPECT_EQ(Alpha(Layer(child, 0)[0]), 64u);
    EXPECT_EQ(Alpha(Layer(popup, 0)[0]), 255u);

    struct Case {
        float opacity;
        bool visible;
    } const cases[] = {{0.001f, false}, {0.003f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        FrameSetOpacity(child, c.opacity * 2);  // times the parent's 0.5
        EXPECT_EQ(FrameIsVisible(child), c.visible);
    }
    // Shown again, the child is rebuilt at its alpha of 1.
    Draw(0.016f);
    EXPECT_EQ(Alpha(Layer(child, 0)[0]), 1u);
}

// Turning a frame's visibility rebuilds (or, hidden, releases) the content of its subtree, but
// a descendant hidden by its own state keeps waiting for its own showing, whichever of the two
// was hidden first: no layer of it shows while it is hidden, and all of it is built once it
// is shown.
TEST(FrameContent, ADescendantHiddenByItsOwnStateIsBuiltWhenItIsShownItself) {
    for (const bool childFirst : {true, false}) {
        SCOPED_TRACE(childFirst ? "the child hidden first" : "the parent hidden first");
        CFrameDriverHarness h;
        PlaceRoot();
        uint32_t parent = Drawn(h, 0, 0x1, {0, 0, 100, 100});
        uint32_t child = Drawn(h, 1, 0x21, {10, 10, 50, 50}, parent);  // layers 0 and 5
        uint32_t grandchild = Drawn(h, 2, 0x1, {20, 20, 40, 40}, child);
        Draw(0.016f);
        ASSERT_EQ(Layer(child, 5).Count(), 1u);
        ASSERT_EQ(Layer(grandchild, 0).Count(), 1u);

        FrameShow(childFirst ? child : parent, false);
        FrameShow(childFirst ? parent : child, false);
        Draw(0.016f);
        for (uint32_t f : {parent, child, grandchild}) EXPECT_EQ(Layer(f, 0).Count(), 0u);
        EXPECT_EQ(Layer(child, 5).Count(), 0u);

        // The parent shows again; its hidden child and the grandchild stay empty.
        h.Frames().LogOnly({FRAME_MSG_CONTENT_BUILD});
        FrameShow(parent, true);
        Draw(0.016f);
        EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), 1u);
        EXPECT_EQ(Layer(parent, 0).Count(), 1u);
        EXPECT_EQ(Layer(child, 0).Count(), 0u);
        EXPECT_EQ(Layer(grandchild, 0).Count(), 0u);

        // Shown itself, the child is built whole, and its subtree with it.
        FrameShow(child, true);
        Draw(0.016f);
        EXPECT_EQ(Count(h.Frames().Take(), "FRAME_MSG_CONTENT_BUILD"), 2u);
        EXPECT_EQ(Layer(child, 0).Count(), 1u);
        EXPECT_EQ(Layer(child, 5).Count(), 1u);
        EXPECT_EQ(Layer(grandchild, 0).Count(), 1u);
    }
}

// A rebuild whose content is unchanged takes the frame's own models back instead of making
// new ones, as built (what the layer's holders set on them undone); what no build of the
// update takes back is closed when the update ends.
TEST(FrameContent, AnUnchangedRebuildTakesItsModelsBackAsBuilt) {
    CFrameDriverHarness h;
    PlaceRoot();
    bool outline = true;
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [&outline](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        if (outline && (msg->layers & 1))
            FrameContentAddPattern(hdr->frameId, &msg->client, 0xFF00FF00, SOLID, 0, nullptr);
    });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(f, {10, 10, 60, 40});
    Draw(0.016f);
    ASSERT_EQ(Layer(f, 0).Count(), 1u);
    // Held here as well, the model cannot be freed and made again at the same place.
    HGrModel held = (HGrModel)(void*)HandleDup(HandleOf(Layer(f, 0)[0]));
    GrModelSetAlpha(held, 7);
    GrModelSetVisible(held, 0);
    FrameInvalidate(f);
    Draw(0.016f);
    ASSERT_EQ(Layer(f, 0).Count(), 1u);
    EXPECT_EQ(IGrModelFromHandle(Layer(f, 0)[0]), IGrModelFromHandle(held));
    EXPECT_EQ(Alpha(held), 255u);
    EXPECT_EQ(Submodel(held)->visible, 1u);

    // Built no more: the model goes with the update (only the reference held here is left).
    outline = false;
    FrameInvalidate(f);
    Draw(0.016f);
    EXPECT_EQ(Layer(f, 0).Count(), 0u);
    EXPECT_EQ(IGrModelFromHandle(held)->m_refCount.load(), 1);
    HandleClose(HandleOf(held));
}

// Hundreds of frames at once, each with an outline of its own colour: every rebuild gives
// each frame its own model back, while the models of the frames that stopped building go
// (a third more each round, the last round all of them).
TEST(FrameContent, ManyFramesTakeTheirOwnModelsBackWhileOthersGo) {
    CFrameDriverHarness h;
    PlaceRoot();
    std::vector<uint32_t> frames;
    std::vector<bool> quiet;
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [&](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        size_t i = std::find(frames.begin(), frames.end(), hdr->frameId) - frames.begin();
        if ((msg->layers & 1) && i < frames.size() && !quiet[i])
            FrameContentAddPattern(hdr->frameId, &msg->client, 0xFF000000 | (uint32_t)i, SOLID, 0, nullptr);
    });
    constexpr uint32_t COUNT = 300;
    quiet.assign(COUNT, false);
    for (uint32_t i = 0; i < COUNT; ++i) frames.push_back(FrameCreate(0, 0, i, CFrameHarness::Proc(0), nullptr, nullptr));
    for (uint32_t i = 0; i < COUNT; ++i) {
        float x = (float)(i % 20) * 25, y = (float)(i / 20) * 12;
        Place(frames[i], {x, y, x + 20, y + 10});
    }
    Draw(0.016f);
    // Held here as well, no model can be freed and made again at the same place.
    std::vector<HGrModel> held;
    for (uint32_t f : frames) {
        ASSERT_EQ(Layer(f, 0).Count(), 1u);
        held.push_back((HGrModel)(void*)HandleDup(HandleOf(Layer(f, 0)[0])));
    }
    for (uint32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (uint32_t i = round; i < COUNT; i += 3) quiet[i] = true;
        for (uint32_t f : frames) FrameInvalidate(f);
        Draw(0.016f);
        for (uint32_t i = 0; i < COUNT; ++i) {
            if (quiet[i]) {
                ASSERT_EQ(Layer(frames[i], 0).Count(), 0u);
                EXPECT_EQ(IGrModelFromHandle(held[i])->m_refCount.load(), 1);
            } else {
                ASSERT_EQ(Layer(frames[i], 0).Count(), 1u);
                EXPECT_EQ(IGrModelFromHandle(Layer(frames[i], 0)[0]), IGrModelFromHandle(held[i]));
            }
        }
    }
    for (HGrModel model : held) HandleClose(HandleOf(model));
}

// Models a window holds itself and hands over at every build (item slots, rebuilt when a
// preference turns). One that comes back in its place keeps the layer's handle and the
// gathered draw, and shows what the window changed on it; one replaced or no longer handed
// over goes, and the draw is gathered again; the same models in a frame that moved are
// gathered again and take frusta of the new place.
TEST(FrameContent, HeldModelsThatComeBackKeepTheirPlaceWhileTheOthersGo) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateColorSimple(&white);
    const MathRect quad = {0, 0, 20, 20};
    HGrModel models[3];
    for (HGrModel& model : models) model = FrameQuadModel(&quad, {0, 0}, {1, 1}, material);
    std::vector<HGrModel> handed = {models[0], models[1]};
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [&handed](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        if (msg->layers & 0x20) FrameContentSetModels(hdr->frameId, (uint32_t)handed.size(), handed.data(), 5);
    });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(f, {10, 10, 60, 40});
    auto gathered = [] {
        std::vector<GrModel*> objects;
        const Array<HGrModel>& listed = IFrame::FrameCacheGetState().models;
        for (uint32_t i = 0; i < listed.Count(); ++i) objects.push_back(IGrModelFromHandle(listed[i]));
        return objects;
    };
    auto refs = [](HGrModel model) { return IGrModelFromHandle(model)->m_refCount.load(); };
    Draw(0.016f);
    ASSERT_EQ(Layer(f, 5).Count(), 2u);
    const HGrModel first = Layer(f, 5)[0], second = Layer(f, 5)[1];
    const GrFrustum* placed = IGrModelFromHandle(models[0])->m_frustum;
    ASSERT_TRUE(placed);
    const std::vector<GrModel*> both = {IGrModelFromHandle(models[0]), IGrModelFromHandle(models[1])};
    EXPECT_EQ(gathered(), both);

    // The same models again, one of them recoloured: nothing is gathered again, and the draw
    // shows the new colour.
    const uint32_t red = 0xFFFF0000;
    GrModelSetColor(models[1], &red);
    FrameInvalidate(f);
    FrameContentUpdate(0.016f);
    EXPECT_EQ(Layer(f, 5)[0], first);
    EXPECT_EQ(Layer(f, 5)[1], second);
    EXPECT_EQ(gathered(), both);
    EXPECT_EQ(IGrModelFromHandle(models[0])->m_frustum, placed);
    EXPECT_EQ(Submodel(Layer(f, 5)[1])->color, red);
    FrameCacheDraw(0.016f);
    GrDeviceEndFrame(nullptr);

    // The second replaced by the third: the first keeps its handle, the second goes.
    handed = {models[0], models[2]};
    FrameInvalidate(f);
    FrameContentUpdate(0.016f);
    EXPECT_TRUE(gathered().empty());
    ASSERT_EQ(Layer(f, 5).Count(), 2u);
    EXPECT_EQ(Layer(f, 5)[0], first);
    EXPECT_EQ(IGrModelFromHandle(Layer(f, 5)[1]), IGrModelFromHandle(models[2]));
    EXPECT_EQ(refs(models[1]), 1);
    EXPECT_EQ(IGrModelFromHandle(models[2])->m_frustum, placed);
    FrameCacheDraw(0.016f);
    GrDeviceEndFrame(nullptr);
    EXPECT_EQ(gathered(), (std::vector<GrModel*>{IGrModelFromHandle(models[0]), IGrModelFromHandle(models[2])}));

    // Only the first is handed over: the third goes.
    handed = {models[0]};
    FrameInvalidate(f);
    Draw(0.016f);
    ASSERT_EQ(Layer(f, 5).Count(), 1u);
    EXPECT_EQ(Layer(f, 5)[0], first);
    EXPECT_EQ(refs(models[2]), 1);
    EXPECT_EQ(gathered(), (std::vector<GrModel*>{IGrModelFromHandle(models[0])}));

    // Moved, then built with the same model: gathered again, with a frustum of the new place.
    Place(f, {200, 100, 250, 130});
    FrameInvalidate(f);
    FrameContentUpdate(0.016f);
    EXPECT_EQ(Layer(f, 5)[0], first);
    EXPECT_TRUE(gathered().empty());
    EXPECT_NE(IGrModelFromHandle(models[0])->m_frustum, placed);
    FrameCacheDraw(0.016f);
    GrDeviceEndFrame(nullptr);

    FrameDestroy(f);
    for (HGrModel model : models) {
        EXPECT_EQ(refs(model), 1);
        HandleClose(HandleOf(model));
    }
    HandleClose(HandleOf(material));
}

TEST(FrameContent, AFadeThatDestroysFreesTheFrameAtTheNextUpdate) {
    CFrameDriverHarness h;
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    // Not faded out entirely: a frame faded to 0 is invisible and could take no focus.
    FrameFadeOpacity(f, 1.0f, 0.5f, 0.0f, FRAME_FADE_DESTROY | FRAME_FADE_FOCUS);
    FrameContentUpdate(0.016f);
    EXPECT_TRUE(FrameIsValid(f));
    EXPECT_FLOAT_EQ(FrameGetOpacity(f), 0.5f);
    EXPECT_EQ(FrameGetKeyFocus(), f);
    FrameContentUpdate(0.016f);
    EXPECT_FALSE(FrameIsValid(f));
}

// Focus-layer models show only with the key focus, blinking every half second; the focus
// moving on hides the old frame's and starts the new one's in the visible phase.
TEST(FrameContent, TheFocusLayerBlinksOnTheFocusFrameOnly) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t a = Drawn(h, 0, 1u << FRAME_LAYER_FOCUS, {0, 0, 40, 40});
    uint32_t b = Drawn(h, 1, 1u << FRAME_LAYER_FOCUS, {50, 0, 90, 40});
    Draw(0.016f);
    auto visible = [](uint32_t f) { return Submodel(Layer(f, FRAME_LAYER_FOCUS)[0])->visible != 0; };
    EXPECT_FALSE(visible(a));
    FrameSetKeyFocus(a);
    EXPECT_TRUE(visible(a));
    FrameContentUpdate(0.3f);
    EXPECT_TRUE(visible(a));
    FrameContentUpdate(0.3f);
    EXPECT_FALSE(visible(a));
    FrameSetKeyFocus(b);
    EXPECT_FALSE(visible(a));
    EXPECT_TRUE(visible(b));
    FrameContentUpdate(0.6f);
    EXPECT_FALSE(visible(b));
    EXPECT_FALSE(visible(a));
}

// The shade behind a modal frame darkens from alpha 0 to 51 over a quarter second, fast at
// first: round((0.2 - 0.2 f²) x 255), f = max((0.25 - t) x 4, 0).
TEST(FrameContent, TheModalShadeFadesInOverAQuarterSecond) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t f = Drawn(h, 0, 0x1, {100, 100, 200, 200}, 0, FRAME_STYLE_MODAL);
    FrameContentUpdate(0.0f);
    HGrModel shade = IFrame::FrameContentShadeModel(IFrame::FrameFromId(f));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(Alpha(shade), 0u);
    FrameContentUpdate(0.125f);
    EXPECT_EQ(Alpha(shade), 38u);  // f = 0.5: 0.15 x 255
    FrameContentUpdate(0.2f);
    EXPECT_EQ(Alpha(shade), 51u);
    std::vector<Vertex> v = Vertices(shade);
    EXPECT_FLOAT_EQ(v[3].x, Screen().x);  // over the whole screen
}
