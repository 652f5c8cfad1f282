// The feat board's entry rows and their member tooltips.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Feat/FeatBoard.h"
#include "Game/Ui/Game/GmFeatReads.h"

namespace {

constexpr uint32_t TEXT_STYLE_BITS = 0x84300;
constexpr uint32_t TEXT_COLOR = 0xFFF0F0F0;
constexpr uint32_t MEDAL_TEXTURE_OP = 7;
// Two names on a line are 11 apart: gap 2, bullet 7, gap 2.
constexpr float NAME_GAP = 2.0f, BULLET_SIZE = 7.0f;
// COLUMN_MEDAL equals COLUMN_RANK plus COLUMN_GAP, so the score starts at the same x (20 + 44 =
// 64) with a medal or a rank number. Change the three together.
constexpr float COLUMN_RANK = 40.0f, COLUMN_MEDAL = 44.0f, COLUMN_SCORE = 90.0f, COLUMN_GAP = 4.0f;
constexpr float INSET_X = 20.0f, INSET_Y = 4.0f;

// Keeps the rank and not the entry, which is read during creation alone; layout and band need no
// more than the rank.
struct EntryRec {
    uint32_t frameId;
    uint32_t rank;
};

// The first rank gets style 8, the other two medal ranks 7, and the rest 0.
uint32_t RankTextStyle(uint32_t rank) { return rank == 0 ? 8 : rank < FEAT_MEDALS ? 7 : 0; }

uint32_t MakeText(uint32_t parent, uint32_t child, const char16_t* coded, uint32_t textStyle) {
    const uint32_t text = FrameCreate(parent, TEXT_STYLE_BITS, child, CtlTextProc, nullptr, nullptr);
    const uint32_t color = TEXT_COLOR;
    CtlSendMsg89(text, (uintptr_t)&color);
    FrameSetTextStyle(text, textStyle);
    CtlTextSetCodedText(text, coded);
    return text;
}

// Cuts the picture into cells of imgDims and shows cell index. If the list cannot be made the
// child is still created, without an image, so the layout finds it. The list handle taken here is
// released here.
void MakeMedal(uint32_t parent, uint32_t child, uint32_t art, Coord2u imgDims, Coord2u artDims, uint32_t count,
               uint32_t index) {
    HFrameImageList list = UiArtCreateImageList(0, MEDAL_TEXTURE_OP, art, imgDims, artDims, count);
    CtlImageListImage image = {list, index};
    FrameCreate(parent, 0, child, CtlImageListProc, list ? &image : nullptr, nullptr);
    UiArtReleaseImageList(&list);
}

void CreateEntry(EntryRec* row, const MissionCliFeatEntry& entry) {
    const uint32_t style = RankTextStyle(entry.position);
    // Positions count from 0: position 2 has the last medal, position 3 shows the number 4. A row
    // has either the medal or the rank child, and LayoutEntry tells by the child it finds.
    if (entry.position < FEAT_MEDALS)
        MakeMedal(row->frameId, FEAT_ENTRY_CHILD_MEDAL, FEAT_MEDAL_ART, {32, 32}, {128, 32}, FEAT_MEDALS, entry.position);
    else
        MakeText(row->frameId, FEAT_ENTRY_CHILD_RANK,
                 TextCodeFormat(FEAT_TEXT_RANK, TEXT_PARAM_NUM1, entry.position + 1, TEXT_PARAM_END), style);
    MakeText(row->frameId, FEAT_ENTRY_CHILD_SCORE,
             TextCodeFormat(FEAT_TEXT_NUMBER, TEXT_PARAM_NUM1, entry.value, TEXT_PARAM_END), style);
    // The entry's text is handed over as coded text; without one the empty text id stands in.
    MakeText(row->frameId, FEAT_ENTRY_CHILD_NAME, entry.text ? entry.text : TextCode(TEXT_ID_EMPTY), style);
    // The tooltip gets the three indexes and not the entry's address. FeatDetailProc looks the
    // entry up again when the tooltip is created.
    if (entry.extra) {
        FeatDetailCreate tip = {entry.feat, entry.kind, entry.position};
        FrameSetTip(row->frameId, 0, FeatDetailProc, &tip, sizeof(tip));
    }
}

// From the left inside the insets: the medal or the rank, the score, the name taking the rest.
void LayoutEntry(const EntryRec& row, float w, float h) {
    const float inner = h - 2 * INSET_Y;
    float x = INSET_X;
    if (const uint32_t medal = FrameGetChild(row.frameId, FEAT_ENTRY_CHILD_MEDAL)) {
        // The medal is centred in the rank column. In a row 40 high the inner height is 32: the
        // first rank's 32 medal lies at (24, 4), a 24 medal at (28, 8).
        const float side = row.rank == 0 ? 32.0f : 24.0f;
        MathVec2 at = {x + (COLUMN_RANK - side) / 2, INSET_Y + (inner - side) / 2}, dims = {side, side};
        FrameSetRect(medal, &at, &dims);
        x += COLUMN_MEDAL;
    } else if (const uint32_t rank = FrameGetChild(row.frameId, FEAT_ENTRY_CHILD_RANK)) {
        MathVec2 at = {x, INSET_Y}, dims = {COLUMN_RANK, inner};
        FrameSetRect(rank, &at, &dims);
        x += COLUMN_RANK + COLUMN_GAP;
    }
    if (const uint32_t score = FrameGetChild(row.frameId, FEAT_ENTRY_CHILD_SCORE)) {
        MathVec2 at = {x, INSET_Y}, dims = {COLUMN_SCORE, inner};
        FrameSetRect(score, &at, &dims);
    }
    // Advances even when there is no score child, so the names keep their column at x 158.
    x += COLUMN_SCORE + COLUMN_GAP;
    if (const uint32_t name = FrameGetChild(row.frameId, FEAT_ENTRY_CHILD_NAME)) {
        // The name ends INSET_X before the right edge: a row 400 wide leaves it 222. Below 178 the
        // width is held at 0.
        MathVec2 at = {x, INSET_Y}, dims = {w - INSET_X - x > 0.0f ? w - INSET_X - x : 0.0f, inner};
        FrameSetRect(name, &at, &dims);
    }
}

// --- The tooltip ---------------------------------------------------------------------------------

struct DetailRec {
    // names is the number of name children made, 0 when the entry was not found.
    uint32_t frameId;
    uint32_t names;
};

void CreateDetail(DetailRec* tip, const FeatDetailCreate& create) {
    // The entry may no longer be there by now. The tooltip then stays without children, and
    // LayoutDetail still gives it 292 x 96 or higher.
    const MissionCliFeatEntry* entry = IGmFeat::ReadEntry(create.board, create.page, create.rank);
    if (!entry) return;
    // The same ids as the titles in FeatBoard.cpp's PAGE_TEXTS; a new or changed page has to be
    // entered in both.
    constexpr uint32_t PAGE_NAMES[FEAT_PAGES] = {31715, 31843, 58890};
    // Four cells of 64 fill the picture's width of 256; of its height of 128 the upper bound used
    // is 96.
    MakeMedal(tip->frameId, FEAT_DETAIL_CHILD_MEDAL, FEAT_DETAIL_MEDAL_ART, {64, 96}, {256, 128}, 4,
              FeatDetailGetMedal(entry->position));
    MakeText(tip->frameId, FEAT_DETAIL_CHILD_MISSION, TextCode(IGmFeat::ReadMissionNameText()), 8);
    const char16_t* rank = TextCodeFormat(FEAT_TEXT_RANK, TEXT_PARAM_NUM1, entry->position + 1, TEXT_PARAM_END);
    // The rank text becomes a parameter of another formatted text. The copy, terminator included,
    // does not depend on the buffer TextCodeFormat returned while the next calls run.
    Array<char16_t> rankCopy;
    rankCopy.Copy(rank, StrLen(rank) + 1);
    MakeText(tip->frameId, FEAT_DETAIL_CHILD_SCORE,
             TextCodeFormat(FEAT_TEXT_SCORE_LINE, TEXT_PARAM_CODED1,
                            TextCode(create.page < FEAT_PAGES ? PAGE_NAMES[create.page] : TEXT_ID_EMPTY),
                            TEXT_PARAM_CODED2, rankCopy.Ptr(), TEXT_PARAM_NUM1, entry->value, TEXT_PARAM_END),
             7);
    // The capped count also bounds the arrays of widths and places in LayoutDetail, which hold
    // FEAT_DETAIL_NAMES items.
    tip->names = FeatDetailGetNameCount(entry->nameCount);
    // Counts from 1 because the name base itself is the mission line's code.
    for (uint32_t i = 1; i <= tip->names; ++i) {
        // A missing name still gets its child, so the codes run without gaps.
        const char16_t* name = entry->names[i - 1] ? entry->names[i - 1] : u"";
        MakeText(tip->frameId, FEAT_DETAIL_CHILD_NAME_BASE + i,
                 TextCodeFormat(FEAT_TEXT_NAME, TEXT_PARAM_STR1, name, TEXT_PARAM_END), 0);
        // Bullet i follows name i, and the last name has none: three names make bullets 11 and 12.
        if (i < tip->names) {
            const uint32_t bullet =
                FrameCreate(tip->frameId, 0, FEAT_DETAIL_CHILD_BULLET_BASE + i, UiCtlBulletProc, nullptr, nullptr);
            FrameSendMsg(bullet, UI_CTL_BULLET_MSG_SET_STATE, (void*)(uintptr_t)1, nullptr);
        }
    }
}

// A missing frame counts as 0 x 0 and so takes no room in the layout.
MathVec2 Natural(uint32_t frame) {
    MathVec2 size = {0.0f, 0.0f};
    if (frame) FrameGetNaturalSize(&size, frame);
    return size;
}

// The medal at the left; the mission name and the score line to its right; a font height of
// space; the names flowing below. Returns the size it takes.
MathVec2 LayoutDetail(const DetailRec& tip, float w, float h, bool place) {
    const uint32_t medal = FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_MEDAL);
    const uint32_t mission = FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_MISSION);
    const uint32_t score = FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_SCORE);
    const MathVec2 missionSize = Natural(mission), scoreSize = Natural(score);
    // The least width of the text column. The mission name or the score line can widen it; the
    // member names cannot, they wrap at it.
    float textWidth = 224.0f;
    textWidth = missionSize.x > textWidth ? missionSize.x : textWidth;
    textWidth = scoreSize.x > textWidth ? scoreSize.x : textWidth;
    // The text column starts 4 to the right of the 64 wide medal.
    const float left = 68.0f, width = textWidth + left;
    float y = missionSize.y + scoreSize.y + FrameGetFontHeight(tip.frameId);
    float widths[FEAT_DETAIL_NAMES] = {}, lineHeight = 0.0f;
    for (uint32_t i = 1; i <= tip.names; ++i) {
        const MathVec2 s = Natural(FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_NAME_BASE + i));
        widths[i - 1] = s.x;
        // The tallest name sets the height of every line.
        lineHeight = s.y > lineHeight ? s.y : lineHeight;
    }
    FeatNamePlace places[FEAT_DETAIL_NAMES] = {};
    // Wraps at textWidth and not at the given w, so the measuring pass and the placing pass break
    // the lines at the same names.
    const uint32_t lines = FeatDetailFlowNames(widths, tip.names, textWidth, places);
    const float total = y + lines * lineHeight;
    // Never lower than the medal. Mission 16, score 14 and font height 12 start the names at 42;
    // two lines of 15 end at 72, so the height is 96.
    const MathVec2 size = {width, total > 96.0f ? total : 96.0f};
    if (!place) return size;
    auto put = [&](uint32_t frame, float x, float top, MathVec2 dims) {
        if (!frame) return;
        MathVec2 at = {x, h - top - dims.y};
        FrameSetRect(frame, &at, &dims);
    };
    put(medal, 0.0f, 0.0f, {64.0f, 96.0f});
    put(mission, left, 0.0f, missionSize);
    put(score, left, missionSize.y, scoreSize);
    for (uint32_t i = 1; i <= tip.names; ++i) {
        const FeatNamePlace& p = places[i - 1];
        const float top = y + p.line * lineHeight;
        put(FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_NAME_BASE + i), left + p.x, top, {widths[i - 1], lineHeight});
        // The bullet before name i carries the number of the name it follows, hence i - 1. The
        // first name has none before it.
        if (i > 1 && p.bulletX >= 0.0f)
            put(FrameGetChild(tip.frameId, FEAT_DETAIL_CHILD_BULLET_BASE + i - 1), left + p.bulletX,
                top + (lineHeight - BULLET_SIZE) / 2, {BULLET_SIZE, BULLET_SIZE});
    }
    (void)w;
    return size;
}

}  // namespace

// A count of 8 passes unchanged; 12 is logged and becomes 8.
uint32_t FeatDetailGetNameCount(uint32_t serverCount) {
    if (serverCount <= FEAT_DETAIL_NAMES) return serverCount;
    LogMsgA(LOG_ERROR, "FeatDetail: %u member names, the tooltip places %u", serverCount, FEAT_DETAIL_NAMES);
    return FEAT_DETAIL_NAMES;
}

uint32_t FeatDetailFlowNames(const float* widths, uint32_t count, float lineWidth, FeatNamePlace* out) {
    if (!count) return 0;
    float x = 0.0f;
    uint32_t line = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The first name goes to x 0 without a width test. Any name wider than the line likewise
        // stands at the start of a line and sticks out.
        if (i == 0) {
            out[i] = {0.0f, 0, -1.0f};
            x = widths[i];
            continue;
        }
        const float bulletX = x + NAME_GAP;
        const float nameX = bulletX + BULLET_SIZE + NAME_GAP;
        // A name that ends exactly at the right edge still fits.
        if (nameX + widths[i] > lineWidth) {
            ++line;
            out[i] = {0.0f, line, -1.0f};
            x = widths[i];
        } else {
            out[i] = {nameX, line, bulletX};
            x = nameX + widths[i];
        }
    }
    // line is an index, so the count is one more; that is why no names at all had to return early.
    return line + 1;
}

void FeatEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    EntryRec* row = hdr->param ? (EntryRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        const MissionCliFeatEntry* entry = p1 ? *(const MissionCliFeatEntry* const*)p1 : nullptr;
        ASSERT_TEXT(entry, "msg.createParam");
        row = new EntryRec{hdr->frameId, entry->position};
        *hdr->param = (uintptr_t)row;
        CreateEntry(row, *entry);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete row;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (row && m) LayoutEntry(*row, m->clientW, m->clientH);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) {
            // The minimum of 32 is the side of the first rank's medal, which LayoutEntry fits
            // between the two insets. A row is therefore at least 40 high.
            const float line = FrameTextStyleGetHeight(9);
            *m->result = {m->availW, (line > 32.0f ? line : 32.0f) + 2 * INSET_Y};
        }
        return;
    }
    case FRAME_MSG_CONTENT_BUILD: {
        // Every other row from the first lies on a faint band.
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The band is added when bit 0 of the requested layers is set, so other layers do not get
        // it a second time.
        if (row && m && (m->layers & 1) && FeatEntryHasBand(row->rank)) {
            constexpr uint32_t BAND_MATERIAL_FLAGS = 0x20003E0, BAND_LAYER_FLAGS = 18;
            const uint32_t color = FEAT_BAND_COLOR;
            HGrMaterial band = GrMaterialCreateColor(&color, BAND_MATERIAL_FLAGS, BAND_LAYER_FLAGS);
            FrameContentAddMaterial(row->frameId, &m->client, band, {1.0f, 1.0f}, {0.0f, 0.0f}, 0, nullptr);
            // Each build makes its own material and closes its handle once the content has it; the
            // row keeps none.
            HandleClose(HandleOf(band));
        }
        break;
    }
    case FRAME_MSG_PLACED:
        if (row) {
            // The tooltip opens away from the screen's nearer edge.
            MathRect rect = {};
            FrameGetRect(&rect, row->frameId);
            MathVec2 screen = {};
            FrameGetPlacement(0, nullptr, nullptr, &screen, nullptr);
            // Compares the row's middle with the screen's: a row from 700 to 1000 on a screen 1600
            // wide has its middle at 850, past 800, and counts as right. The two placement values
            // swap with the side.
            const bool right = (rect.x0 + rect.x1) / 2 > screen.x / 2;
            MathVec2 offset = {0.0f, 0.0f};
            FrameSetTipPlacement(row->frameId, right ? 2 : 4, right ? 4 : 2, &offset);
        }
        break;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void FeatDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    DetailRec* tip = hdr->param ? (DetailRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    // Names the tooltip control as the base class and returns before the record is touched.
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        const FeatDetailCreate* create = p1 ? *(const FeatDetailCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "data.createParam");
        // names starts at 0, which keeps the layout valid when CreateDetail returns early.
        tip = new DetailRec{hdr->frameId, 0};
        *hdr->param = (uintptr_t)tip;
        CreateDetail(tip, *create);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete tip;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (tip && m) LayoutDetail(*tip, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // The available size does not limit the result: the width comes from the texts, the height
        // from the lines they need.
        if (tip && m && m->result) *m->result = LayoutDetail(*tip, m->availW, m->availH, false);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
