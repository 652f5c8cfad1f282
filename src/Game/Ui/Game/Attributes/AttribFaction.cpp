/*
 * Builds a page of four faction rows and keeps their visibility, order and figures in step with
 * the character's stats. The page holds a view with a frame list inside; the rows are added once
 * and afterwards shown, hidden or moved. After such a change the shown rows are told by message
 * where they stand, which decides their gap and separator. A row rereads its stats and maximum
 * when a matching notification arrives. Measuring and sizing share one layout function, so the
 * height a row asks for is the one its parts are placed by.
 */
#include "Game/Ui/Game/Attributes/AttribFaction.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstChar.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmAttribPageReads.h"
#include "Game/Ui/Game/GmCharAttribReads.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x20280;
constexpr uint32_t NAME_STYLE = 0x80300;
constexpr uint32_t BAR_SKIN = 6;
constexpr uint32_t CHAR_STATS = 15;
constexpr uint32_t PAGE_CHILD_VIEW = 0;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 3;
constexpr uint32_t TEXT_NONE = 100298, TEXT_UNKNOWN = 3, STAT_NO_TIP = 15;

// Indexed by faction. In each entry the tooltip's stat is the one after the points stat, as 5 and
// 6 for faction 3. The tooltip stats 2, 4 and 6 are also the totals that ShowRows reads.
constexpr AttribFactionInfo FACTIONS[ATTRIB_FACTIONS] = {
    {1, 191406, 695, 2},
    {3, 191408, 696, 4},
    {11, 191412, 27708, 12},
    {5, 369945, 95124, 6},
};

// position keeps the bits last told to the row. It must agree with whether a separator child
// exists, since SetPosition compares old bits with new to decide on making or destroying one.
struct FactionRow {
    uint32_t frameId;
    uint32_t faction;
    uint32_t position;
};

// Stats reach the page from the server's notifications: one past the table is logged and
// changes nothing.
bool StatInTable(uint32_t stat) {
    // Indices 0 to 14 pass; 15 is the first one refused.
    if (stat < CHAR_STATS) return true;
    LogMsgA(LOG_ERROR, "AttribFaction: stat %u is past the stat table", stat);
    return false;
}

void ShowRows(uint32_t pageFrame) {
    const uint32_t list = AttribRowPageList(pageFrame);
    if (!list) return;
    uint32_t shown[ATTRIB_FACTIONS];
    // Without the mission's mark and with the three totals at zero, count is 1. The loop below
    // still visits all four factions, so rows that dropped out are hidden as well.
    const uint32_t count = AttribFactionGetShown(IGmAttribPage::ReadMissionShowsFactions(), IGmCharAttrib::ReadStat(2),
                                                 IGmCharAttrib::ReadStat(4), IGmCharAttrib::ReadStat(6), shown);
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) {
        bool show = false;
        for (uint32_t i = 0; i < count; ++i) show = show || shown[i] == f;
        CtlFrameListShowItem(list, f, show);
    }
    // The rows were added in the order 0, 1, 2, 3, so faction 2 is moved to the front. Positions
    // come last because they depend on the order and on which rows are shown.
    CtlFrameListMoveItem(list, 2, CTL_FRAME_LIST_FIRST, 0);
    AttribRowsRefreshPositions(list);
}

void RefreshRow(const FactionRow& row) {
    const AttribFactionInfo& info = FACTIONS[row.faction];
    const uint32_t points = IGmCharAttrib::ReadStat(info.pointsStat);
    const uint32_t maximum = IGmAttribPage::ReadFactionMax(row.faction);
    const uint32_t bar = FrameGetChild(row.frameId, ATTRIB_FACTION_CHILD_BAR);
    if (!bar) return;
    // The maximum goes in before the points, so the bar has its new range when the current value
    // arrives. Both numbers travel in the pointer argument itself.
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)maximum, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)points, nullptr);
    const char16_t* text =
        TextCodeFormat(ATTRIB_FACTION_TEXT_BAR, TEXT_PARAM_NUM1, points, TEXT_PARAM_NUM2, maximum, TEXT_PARAM_END);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_TEXT, (void*)text, nullptr);
    const char16_t* tip = AttribFactionGetTipText(row.faction, IGmCharAttrib::ReadStat(info.tipStat));
    // The size is in bytes and includes the terminator: a text of 3 characters passes (3 + 1) * 2
    // = 8.
    FrameSetTip(row.frameId, 0, UiTipProc, tip, (StrLen(tip) + 1) * sizeof(char16_t));
    MathVec2 offset = {0.0f, 0.0f};
    FrameSetTipPlacement(row.frameId, TIP_PLACEMENT, TIP_ALIGN, &offset);
}

// The faction's icon: a one-layer material of its 32 x 32 art.
void MakeIcon(uint32_t row, uint32_t faction) {
    constexpr uint32_t TEX_OP = 7, LAYER_FLAGS = 18, MATERIAL_FLAGS = 0x20003E0;
    constexpr float SIDE = 32.0f;
    const uint32_t icon = FrameCreate(row, 0, ATTRIB_FACTION_CHILD_ICON, CtlImgProc, nullptr, u"Icon");
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(FACTIONS[faction].iconFile).path, 0);
    const uint32_t op = TEX_OP, layerFlags = LAYER_FLAGS;
    const int32_t array = 0, transform = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, &array, &transform, MATERIAL_FLAGS, 0);
    // The texture handle is closed once the material is built from it, and the material's once the
    // icon has been given it, so this function holds on to neither.
    HandleClose(HandleOf(texture));
    const MathVec2 natural = {SIDE, SIDE};
    CtlImgSetImage(icon, material, &natural, {1.0f, 1.0f}, {0.0f, 0.0f});
    HandleClose(HandleOf(material));
}

void SetPosition(uint32_t frameId, uint32_t* position, uint32_t bits, uint32_t separatorChild) {
    if (bits == *position) return;
    // A separator belongs to a row while its last bit is clear. Going from 3 (sole row) to 1
    // (first of several) creates it. Going from 1 to 0 leaves it alone and changes just the top
    // gap, which is why the layout is invalidated outside the separator test.
    const bool hadSeparator = !(*position & ATTRIB_ROW_LAST);
    const bool wantsSeparator = !(bits & ATTRIB_ROW_LAST);
    *position = bits;
    if (hadSeparator != wantsSeparator) {
        if (wantsSeparator) {
            const uint32_t line = FrameCreate(frameId, 0, separatorChild, UiCtlSeparatorProc, nullptr, u"Separator");
            FrameSetOpacity(line, 0.5f);
        } else if (uint32_t line = FrameGetChild(frameId, separatorChild)) {
            FrameDestroy(line);
        }
    }
    FrameInvalidateLayout(frameId);
}

MathVec2 Desired(uint32_t frame, float w, float h) {
    // Negative offers become 0: LayoutRow passes w - 32, which is below zero for a very narrow
    // row. A missing frame measures 0 by 0.
    MathVec2 offer = {w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f}, size = {0.0f, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &offer);
    return size;
}

// The icon (32 x 32) at the left, the name and then the bar stacked to its right, at least the
// icon's height.
MathVec2 LayoutRow(const FactionRow& row, float w, float h, bool place) {
    constexpr float ICON = 32.0f;
    const uint32_t icon = FrameGetChild(row.frameId, ATTRIB_FACTION_CHILD_ICON);
    const uint32_t name = FrameGetChild(row.frameId, ATTRIB_FACTION_CHILD_NAME);
    const uint32_t bar = FrameGetChild(row.frameId, ATTRIB_FACTION_CHILD_BAR);
    const float textW = w - ICON;
    const MathVec2 nameSize = Desired(name, textW, h), barSize = Desired(bar, textW, h);
    // A name 14 high and a bar 16 high make 30, so the icon's 32 wins and the spare 2 units stay
    // below the bar.
    const float contentH = nameSize.y + barSize.y > ICON ? nameSize.y + barSize.y : ICON;
    MathRect box = {};
    const float height = AttribRowPlace(row.frameId, row.position, ATTRIB_FACTION_CHILD_SEPARATOR, w, h, contentH, place, &box);
    if (place) {
        // The parts hang down from top. With y0 at 8 and a height of 32, top is 40: the icon sits
        // at 8, a name 14 high at 26 and a bar 16 high at 10.
        const float top = box.y0 + box.y1;  // the content's top from the frame's bottom
        MathVec2 at = {box.x0, top - ICON}, dims = {ICON, ICON};
        if (icon) FrameSetRect(icon, &at, &dims);
        at = {box.x0 + ICON, top - nameSize.y}, dims = {textW, nameSize.y};
        if (name) FrameSetRect(name, &at, &dims);
        at = {box.x0 + ICON, top - nameSize.y - barSize.y}, dims = {textW, barSize.y};
        if (bar) FrameSetRect(bar, &at, &dims);
    }
    const float textWidth = nameSize.x > barSize.x ? nameSize.x : barSize.x;
    return {ICON + textWidth, height};
}

}  // namespace

// A middle row with content 32 high and a separator 2 high returns 6 + 32 + (2 + 6) = 46. Given h
// = 46, the content's bottom is 46 - 6 - 32 = 8, just above the separator and its gap. With place
// false no frame moves, yet content is still filled.
float AttribRowPlace(uint32_t row, uint32_t position, uint32_t separatorChild, float w, float h, float contentH,
                     bool place, MathRect* content) {
    const float top = position & ATTRIB_ROW_FIRST ? 0.0f : ATTRIB_ROW_GAP;
    float below = 0.0f;
    const uint32_t separator = position & ATTRIB_ROW_LAST ? 0 : FrameGetChild(row, separatorChild);
    if (separator) {
        const MathVec2 size = Desired(separator, w, h);
        if (place) {
            MathVec2 at = {0.0f, 0.0f}, dims = {w, size.y};
            FrameSetRect(separator, &at, &dims);
        }
        below = size.y + ATTRIB_ROW_GAP;
    }
    // x0 the left, y0 the bottom, x1 the width, y1 the height.
    *content = {0.0f, h - top - contentH, w, contentH};
    return top + contentH + below;
}

const AttribFactionInfo& AttribFactionGet(uint32_t faction) {
    ASSERT_TEXT(faction < ATTRIB_FACTIONS, "faction < ATTRIB_FACTIONS");
    return FACTIONS[faction];
}

const char16_t* AttribFactionGetTipText(uint32_t faction, uint32_t statValue) {
    const AttribFactionInfo& info = AttribFactionGet(faction);
    if (info.tipText == TEXT_NONE || info.tipStat == STAT_NO_TIP) return TextCode(TEXT_UNKNOWN);
    return TextCodeFormat(info.tipText, TEXT_PARAM_NUM1, statValue, TEXT_PARAM_END);
}

// out needs room for four entries. One non-zero total brings in all three optional factions, not
// just its own: totals 0, 0 and 5 give 2, 0, 1, 3.
uint32_t AttribFactionGetShown(bool missionShowsAll, uint32_t total0, uint32_t total1, uint32_t total3,
                               uint32_t out[ATTRIB_FACTIONS]) {
    uint32_t count = 0;
    out[count++] = 2;
    if (missionShowsAll || total0 || total1 || total3) {
        out[count++] = 0;
        out[count++] = 1;
        out[count++] = 3;
    }
    return count;
}

// A sole row (index 0 of 1) gets both bits, 3. Of four rows the first gets 1, the middle two 0 and
// the last 2.
uint32_t AttribRowGetPosition(uint32_t index, uint32_t count) {
    return (index == 0 ? ATTRIB_ROW_FIRST : 0) | (index + 1 == count ? ATTRIB_ROW_LAST : 0);
}

// The rows are gathered before the first message goes out, since the last bit needs the full
// count. code is both the item to continue after and the place for the next item's code; the walk
// ends when no frame comes back.
void AttribRowsRefreshPositions(uint32_t list) {
    Array<uint32_t> rows;
    uint32_t frame = 0, code = 0;
    CtlFrameListGetShownItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        rows.Add(frame);
        uint32_t next = 0;
        CtlFrameListGetShownItem(list, CTL_FRAME_LIST_AFTER, code, &next, &code);
        frame = next;
    }
    for (uint32_t i = 0; i < rows.Count(); ++i)
        FrameSendMsg(rows[i], ATTRIB_ROW_MSG_POSITION, (void*)(uintptr_t)AttribRowGetPosition(i, rows.Count()), nullptr);
}

void AttribRowPageCreate(uint32_t pageFrame) {
    CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
    FrameCreate(pageFrame, VIEW_STYLE, PAGE_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
}

uint32_t AttribRowPageList(uint32_t pageFrame) {
    // The list sits below the view's clip frame. A missing step on the way yields 0, which
    // ShowRows takes as nothing to do.
    const uint32_t view = FrameGetChild(pageFrame, PAGE_CHILD_VIEW);
    const uint32_t clip = view ? FrameGetChild(view, CTL_VIEW_CHILD_CLIP) : 0;
    return clip ? FrameGetChild(clip, 0) : 0;
}

void AttribRowPageMeasure(uint32_t pageFrame, const FrameMeasureMsg& m) {
    const uint32_t view = FrameGetChild(pageFrame, PAGE_CHILD_VIEW);
    if (!m.result || !view) return;
    MathVec2 offer = {m.availW, m.availH};
    FrameGetDesiredSize(m.result, view, &offer);
}

void AttribFactionPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The order matters: the view supplies the list, and the rows must be in it before
        // ShowRows can show and arrange them.
        AttribRowPageCreate(hdr->frameId);
        if (const uint32_t list = AttribRowPageList(hdr->frameId))
            for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f)
                CtlFrameListAddItem(list, 0, f, AttribFactionRowProc, (void*)(uintptr_t)f);
        ShowRows(hdr->frameId);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_CHAR_STAT_CHANGED);
        break;
    }
    case UI_MSG_CHAR_STAT_CHANGED: {
        const uint32_t stat = (uint32_t)(uintptr_t)p1;
        if (StatInTable(stat) && (stat == 2 || stat == 4)) ShowRows(hdr->frameId);
        break;
    }
    case FRAME_MSG_MEASURE: AttribRowPageMeasure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void AttribFactionRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    FactionRow* row = hdr->param ? (FactionRow*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // p1 points to the parameter's value, so faction 0 arrives as a zero behind a non-null p1.
        // A null p1 becomes ATTRIB_FACTIONS, which the check below refuses.
        const uint32_t faction = p1 ? (uint32_t) * (const uintptr_t*)p1 : ATTRIB_FACTIONS;
        ASSERT_TEXT(faction < ATTRIB_FACTIONS, "faction < ATTRIB_FACTIONS");
        // Both bits set means no gap and no separator, which matches a new row that has no
        // separator child yet.
        row = new FactionRow{hdr->frameId, faction, ATTRIB_ROW_FIRST | ATTRIB_ROW_LAST};
        *hdr->param = (uintptr_t)row;
        const uint32_t name = FrameCreate(row->frameId, NAME_STYLE, ATTRIB_FACTION_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        const uint32_t color = ATTRIB_FACTION_NAME_COLOR;
        CtlSendMsg89(name, (uintptr_t)&color);
        CtlTextSetCodedText(name, TextCode(ConstCharGetFactionName(faction)));
        const uint32_t bar = FrameCreate(row->frameId, 0, ATTRIB_FACTION_CHILD_BAR, UiCtlProgressStatProc, nullptr, u"Bar");
        FrameSetMouseFlags(bar, 0, ~0u);
        MakeIcon(row->frameId, faction);
        FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_99, (void*)(uintptr_t)BAR_SKIN, nullptr);
        // Comes after the bar is made, because RefreshRow returns early without it, before the
        // tooltip is set.
        RefreshRow(*row);
        FrameSubscribeMsg(row->frameId, UI_MSG_CHAR_STAT_CHANGED);
        // The row subscribes to the maximums of all four factions, and the default case refreshes
        // for its own alone: faction 3 answers to 0x10000068 + 3 = 0x1000006B.
        for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) FrameSubscribeMsg(row->frameId, ATTRIB_FACTION_MAX_CHANGED_FIRST + f);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete row;
        *hdr->param = 0;
        break;
    case ATTRIB_ROW_MSG_POSITION:
        if (row) SetPosition(row->frameId, &row->position, (uint32_t)(uintptr_t)p1, ATTRIB_FACTION_CHILD_SEPARATOR);
        return;
    case UI_MSG_CHAR_STAT_CHANGED: {
        const uint32_t stat = (uint32_t)(uintptr_t)p1;
        if (row && StatInTable(stat) && (stat == FACTIONS[row->faction].pointsStat || stat == FACTIONS[row->faction].tipStat))
            RefreshRow(*row);
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (row && m) LayoutRow(*row, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Measuring runs the layout on the offered size without moving a part; FRAME_MSG_SIZED
        // repeats the same sums on the client size and places them.
        if (row && m && m->result) *m->result = LayoutRow(*row, m->availW, m->availH, false);
        return;
    }
    default:
        if (row && hdr->msgId == ATTRIB_FACTION_MAX_CHANGED_FIRST + row->faction) RefreshRow(*row);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
