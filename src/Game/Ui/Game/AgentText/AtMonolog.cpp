/*
 * Shows what an agent says in a bubble that fades out after a while. Creation hands the coded text
 * to a child text control and hides the bubble; when the child reports the text resolved, the
 * bubble takes it over, filters it and appears. The unfiltered text stays in m_kept, and m_display
 * is made from it again when the chat filter level changes. Measuring and content building read
 * m_display, and the bubble art is rebuilt on each content build so that its pointer follows the
 * agent's place on screen.
 */
#include "Game/Ui/Game/AgentText/AtMonolog.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Chat/ChatFilter.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"
#include "Game/Ui/Game/AgentText/AtMonologText.h"

namespace {

// The art carries alpha: blended (translucent materials take the sort orders from 11 up).
constexpr uint32_t TEXOP_BLEND = 7;

constexpr uint32_t CHILD_DECODER = 3;
constexpr uint32_t DECODER_STYLE = 0x100001;  // never drawn: it only decodes the coded text
constexpr uint32_t DECODER_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t TIMER_FADE = 0;
constexpr float FADE_SECONDS = 1.0f;
constexpr uint32_t FADE_FLAGS = 1;
constexpr float READ_BASE = 1.0f, READ_PER_CHAR = 0.075f;  // the game UI's reading time
constexpr float WIDTH_LIMIT = 256.0f;
constexpr uint32_t TEXT_COLOUR = 0xFFFFFFFFu;
// Insets: left, bottom (the pointer row), right, top.
constexpr MathRect INSETS = {4.0f, 10.0f, 4.0f, 4.0f};
// The bubble art, cut as a 6 x 4 grid whose bottom row holds the pointer.
constexpr uint32_t BUBBLE_FILE = 144538;
constexpr uint32_t BUBBLE_TEXTURE_FLAGS = 48;
constexpr uint32_t BUBBLE_MATERIAL_FLAGS = 0x20003E0u;
constexpr float CORNER = 4.0f, POINTER_W = 8.0f, POINTER_H = 10.0f;
// Columns run corner, stretch, pointer, stretch, corner. The stretch columns take up the bubble's
// width, while corners and pointer keep their size.
constexpr float GRID_U[6] = {0.0f, 0.0625f, 0.4375f, 0.5625f, 0.9375f, 1.0f};
constexpr float GRID_V[4] = {0.0f, 0.0625f, 0.84375f, 1.0f};  // top row first

class AtMonolog : public AtAvoid {
public:
    explicit AtMonolog(uint32_t frameId) : AtAvoid(frameId) {
        m_display.SetChunk(128);
        m_kept.SetChunk(128);
    }
    Array<char16_t> m_display;
    // Counts the terminator: 0 means no text has arrived, 1 an empty text, and more than 1
    // something to measure and draw.
    uint32_t m_displayLength = 0;
    Array<char16_t> m_kept;
};

AtMonolog* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (AtMonolog*)*hdr->param;
}

// Starts from m_kept and not from the last result, so a change of level can bring back words that
// the former level replaced.
void Clean(AtMonolog* b, uint32_t level) {
    b->m_display.Copy(b->m_kept.Ptr(), b->m_kept.Count());
    AtMonologCleanText(&b->m_display, level, (b->m_flags & AT_FLAG_TRUNCATE) != 0, ChatFilterApply);
    b->m_displayLength = b->m_display.Count();
}

void OnCreate(const FrameMsgHdr* hdr, const AtMonologParam* param) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    ASSERT_TEXT(param, "msg.createParam");
    AtMonolog* b = new AtMonolog(hdr->frameId);
    *hdr->param = (uintptr_t)b;
    b->m_agent = param->agent;
    if (param->shorten) b->m_flags |= AT_FLAG_TRUNCATE;
    // A given duration starts the timer at creation, 2500 giving 2.5 seconds, and the flag keeps
    // OnTextArrived from setting the reading time over it.
    if (param->durationMs) {
        FrameSetTimer(hdr->frameId, TIMER_FADE, (float)param->durationMs / 1000.0f);
        b->m_flags |= AT_FLAG_KIND_A;
    }
    // The child's answer comes back as FRAME_MSG_NOTIFY under CHILD_DECODER, which leads to
    // OnTextArrived.
    const uint32_t decoder = FrameCreate(hdr->frameId, DECODER_STYLE, CHILD_DECODER, CtlTextProc, nullptr, nullptr);
    uint32_t colour = DECODER_COLOUR;
    FrameSendMsg(decoder, CTL_TEXT_MSG_SET_MODEL_COLOR, &colour, nullptr);
    CtlTextSetCodedText(decoder, param->text ? param->text : u"");
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_AFTER_TICK);
    FrameSubscribeMsg(hdr->frameId, AT_UI_MSG_CHAT_FILTER_LEVEL);
    FrameEnable(hdr->frameId, false);
    b->m_flags |= AT_FLAG_ANCHOR_HEAD;
    b->Hide();  // until the text is known
}

void OnTextArrived(const FrameMsgHdr* hdr, uint32_t decoder) {
    AtMonolog* b = Get(hdr);
    CtlTextGetText(decoder, &b->m_kept);
    // Makes sure the kept text ends in a terminator, even when it is empty. The length arithmetic
    // below subtracts it, and the text calls, given -1 for a length, rely on it.
    if (!b->m_kept.Count() || b->m_kept.Term()[-1]) b->m_kept.Add(0);
    Clean(b, PrGetChatFilterLevel());
    // Reading time without the terminator: 40 characters give 1 + 40 x 0.075 = 4 seconds.
    if (!(b->m_flags & AT_FLAG_KIND_A))
        FrameSetTimer(hdr->frameId, TIMER_FADE, READ_BASE + READ_PER_CHAR * (float)(b->m_displayLength - 1));
    b->Show();
    FrameInvalidate(hdr->frameId);
}

void OnMeasure(const FrameMsgHdr* hdr, const FrameMeasureMsg* msg) {
    AtMonolog* b = Get(hdr);
    MathVec2 size = {0.0f, 0.0f};
    if (b->m_displayLength > 1) {
        // Wraps at 256, or at the available width when that is narrower; an availability of 0 sets
        // no limit of its own and gives 256. An empty text skips the measuring and ends up 2 x 2.
        const float width = msg->availW > 0.0f && msg->availW < WIDTH_LIMIT ? msg->availW : WIDTH_LIMIT;
        const MathRect rect = {0.0f, 0.0f, width, 0.0f};
        FrameMeasureText(&size, hdr->frameId, b->m_display.Ptr(), -1, &rect, 0, 0, 0, nullptr);
    }
    *msg->result = {size.x + 2.0f, size.y + 2.0f};
}

// Builds the bubble as a grid of 6 x 4 vertices with the pointer column moved under the agent. The
// caller owns the returned model and closes it.
HGrModel BuildBubble(const AtMonolog* b, const FrameContentBuildMsg* msg, float opacity) {
    // The art covers the whole frame, the insets included: the bottom one is the pointer row.
    // Content is placed from the client corner, which the insets move in.
    const float x0 = msg->outer.x0, y0 = msg->outer.y0, x1 = msg->outer.x1, y1 = msg->outer.y1;
    // The agent's distance from the bubble's left edge, held within the bubble, less half the
    // pointer's width. In a bubble 100 wide, an agent at 70 puts the pointer at 66 to 74; one
    // beyond the right edge gives 96, which the next limit lowers to 88, so that the pointer ends
    // where the right corner begins.
    float m = b->m_screenPos.x - b->m_pos.x;
    const float width = b->m_rect.x1 - b->m_rect.x0;
    m = (m < 0.0f ? 0.0f : m > width ? width : m) - CORNER;
    const float high = x1 - x0 - 12.0f;
    m = m > high ? high : m;
    // Applied last, so the left limit wins when the frame is narrower than 16 and the two limits
    // cross.
    m = m < CORNER ? CORNER : m;
    const float p = x0 + m;
    const float xs[6] = {x0, x0 + CORNER, p, p + POINTER_W, x1 - CORNER, x1};
    // Top row first, to pair with GRID_V; the last band, 10 high, is the pointer row.
    const float ys[4] = {y1, y1 - CORNER, y0 + POINTER_H, y0};
    struct Vertex {
        float x, y, z, u, v;
    };
    // The geoset adopts both blocks.
    Vertex* vertices = (Vertex*)MEM_ALLOC(24 * sizeof(Vertex));
    // 5 x 3 cells of six indices make 90.
    uint16_t* indices = (uint16_t*)MEM_ALLOC(90 * sizeof(uint16_t));
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t c = 0; c < 6; ++c) vertices[r * 6 + c] = {xs[c], ys[r], 0.0f, GRID_U[c], GRID_V[r]};
    uint32_t n = 0;
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 5; ++c) {
            // Wound as the frame system's own quads are: the device culls the other way round.
            const uint16_t a = (uint16_t)(r * 6 + c), d = (uint16_t)(a + 6);
            // Here a is the cell's upper left corner and d the one below it, a row of six further
            // on: the first cell gives 0, 1, 6, 6, 1, 7.
            const uint16_t quad[6] = {a, (uint16_t)(a + 1), d, d, (uint16_t)(a + 1), (uint16_t)(d + 1)};
            for (uint16_t i : quad) indices[n++] = i;
        }
    HGrGeoset geoset = GrGeosetCreate(24, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 90, indices,
                                      GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
    char16_t path[3];
    MakeArchiveFilePath(BUBBLE_FILE, path);
    HGrTexture texture = GrTextureCreateFromFile(path, BUBBLE_TEXTURE_FLAGS);
    const uint32_t op = TEXOP_BLEND, word = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, BUBBLE_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(texture));
    // The opacity becomes the alpha byte over white: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    const uint32_t colour = (uint32_t)std::floor(opacity * 255.0f) << 24 | 0x00FFFFFFu;
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, &colour);
    // A model without a world transform is never drawn.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    // Ends the push above, so the identity does not stay behind as the world transform of later
    // work.
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    HandleClose(HandleOf(geoset));
    HandleClose(HandleOf(material));
    return model;
}

void OnBuild(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) {
    if (!(msg->layers & 0x1)) return;
    AtMonolog* b = Get(hdr);
    HGrModel model = BuildBubble(b, msg, FrameGetOpacity(hdr->frameId));
    FrameContentSetModels(hdr->frameId, 1, &model, 0);
    HandleClose(HandleOf(model));
    // A bubble with an empty text is still drawn, just without a text entry.
    if (b->m_displayLength > 1) {
        const MathRect rect = msg->client;  // inside the insets
        FrameContentAddText(hdr->frameId, b->m_display.Ptr(), -1, &rect, 0, 0, 0, TEXT_COLOUR, nullptr, nullptr,
                            FRAME_LAYER_TEXT);
    }
}

}  // namespace

void AtMonologProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: {
        const FrameClassCreateMsg* msg = (const FrameClassCreateMsg*)p1;
        if (msg && msg->baseFlags) *msg->baseFlags |= 1;
        return;
    }
    case FRAME_MSG_CONTENT_BUILD: OnBuild(hdr, (const FrameContentBuildMsg*)p1); return;
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? *(const AtMonologParam* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_GET_INSETS:
        if (p2) *(MathRect*)p2 = INSETS;
        return;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Other children and other notifications are ignored, so the text is taken over just when
        // the decoder has resolved it.
        if (n->childCode == CHILD_DECODER && n->notifyId == CTL_TEXT_NOTIFY_RESOLVED) OnTextArrived(hdr, n->frameId);
        return;
    }
    case FRAME_MSG_MEASURE: OnMeasure(hdr, (const FrameMeasureMsg*)p1); return;
    case FRAME_MSG_TIMER:
        // The given duration and the reading time share this timer id, so both end in the same
        // fade.
        if (((const FrameTimerMsg*)p1)->timerId == TIMER_FADE)
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, FADE_SECONDS, FADE_FLAGS);
        return;
    case AT_UI_MSG_CHAT_FILTER_LEVEL: {
        AtMonolog* b = Get(hdr);
        // The level may change before the text arrives. There is nothing to filter then, and
        // OnTextArrived reads the level in force for itself.
        if (!b->m_displayLength) return;
        // The new level travels in the pointer argument itself, not behind it.
        Clean(b, (uint32_t)(uintptr_t)p1);
        FrameInvalidate(hdr->frameId);
        return;
    }
    default: AtBaseProc(hdr, p1, p2); return;
    }
}
