/*
 * Builds the list of title rows and keeps each row's button, name, bar, separator and tooltip in
 * step with the character client. On creation the page adds a row per title it reads, and each row
 * allocates a record that lives until its frame is destroyed. Rows cache no progress: a refresh or
 * a sort reads the title again by its index. A change message reaches both the row, which redraws
 * itself, and the page, which re-sorts it or adds a missing one, so the page must subscribe after
 * its rows.
 */
#include "Game/Ui/Game/Attributes/AttribTitlePage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Attributes/AttribFaction.h"
#include "Game/Ui/Game/GmAttribPageReads.h"

namespace {

constexpr uint32_t NAME_STYLE = 0x80300;
constexpr uint32_t DISPLAY_STYLE = 0x30300;
constexpr uint32_t BAR_SKIN = 6;
// The mask takes in the percentage bit too, so the test holds only when bit 1 is set and bit 0
// clear; flags of 3 fail it and are shown in tenths.
constexpr uint32_t FLAGS_NEXT_FIGURE_MASK = 3, FLAGS_NEXT_FIGURE = 2;

// A row's state, allocated when its frame is created, held in the frame's param slot and deleted
// with the frame. position keeps the last ATTRIB_ROW bits received, and text keeps the bar's text
// in storage that belongs to the row.
struct TitleRowRec {
    uint32_t frameId;
    uint32_t position;
    uint32_t title;
    Array<char16_t> text;
};

// Indexes into the words of a title's progress row. They are not contiguous: 4 and 7 are not read
// here, so the record cannot be filled by a straight copy.
enum : uint32_t {
    WORD_FLAGS = 0,
    WORD_POINTS = 1,
    WORD_TIER = 2,
    WORD_START = 3,
    WORD_NEXT_TIER = 5,
    WORD_NEXT_POINTS = 6,
    WORD_FIRST_SHOWN = 8,
};

// The title's progress row as the rules read it; false when it has none.
bool ReadData(uint32_t title, AttribTitleData* out, IGmAttribPage::TitleRow* row) {
    // On failure out is left as the caller set it, which is why callers clear it first and stop on
    // false.
    if (!IGmAttribPage::ReadTitle(title, row)) return false;
    const uint32_t* w = row->words;
    *out = {w[WORD_FLAGS],     w[WORD_POINTS],      w[WORD_TIER],       w[WORD_START],
            w[WORD_NEXT_TIER], w[WORD_NEXT_POINTS], w[WORD_FIRST_SHOWN]};
    return true;
}

// Title indexes come from the server: one past the title table is logged and gets no row.
bool TitleInTable(uint32_t title) {
    if (title < ATTRIB_TITLES) return true;
    LogMsgA(LOG_ERROR, "AttribTitles: title %u is past the title table", title);
    return false;
}

uint32_t RowTitle(uint32_t frameId) {
    // The preset is one past the last valid index and is what the caller gets when the row has no
    // record to answer from.
    uint32_t title = ATTRIB_TITLES;
    FrameSendMsg(frameId, ATTRIB_TITLE_ROW_MSG_GET_TITLE, nullptr, &title);
    return title;
}

// Sort handler of the frame list. It gets only frame ids, so it asks each row for its title and
// reads both progress rows afresh; when either cannot be read the answer is 0.
uint32_t SortRows(uint32_t frameA, uint32_t frameB) {
    IGmAttribPage::TitleRow rowA = {}, rowB = {};
    AttribTitleData a = {}, b = {};
    if (!ReadData(RowTitle(frameA), &a, &rowA) || !ReadData(RowTitle(frameB), &b, &rowB)) return 0;
    return AttribTitleSortBefore(a, IGmAttribPage::ReadTierCount(a.tier), b, IGmAttribPage::ReadTierCount(b.tier))
               ? 1
               : 0;
}

void AddRow(uint32_t list, uint32_t title) {
    // The title doubles as the item code, so this lookup keeps a title that is listed twice from
    // getting a second row.
    if (!TitleInTable(title) || CtlFrameListGetItemFrameId(list, title)) return;
    // The index itself travels in the pointer argument, not an address; the row's create message
    // reads it back as a value.
    CtlFrameListAddItem(list, 0, title, AttribTitleRowProc, (void*)(uintptr_t)title);
}

// A tier's name as a copy (the reads answer from scratch); null without one.
const char16_t* TierName(Array<char16_t>* copy, uint32_t tier) {
    // The count decides whether a tier has a name at all: with a count of 0 the name is not even
    // asked for.
    const char16_t* name = IGmAttribPage::ReadTierCount(tier) ? IGmAttribPage::ReadTierName(tier) : nullptr;
    if (!name) return nullptr;
    copy->Copy(name, StrLen(name) + 1);
    return copy->Ptr();
}

void RefreshTip(TitleRowRec* row, const AttribTitleData& t, const IGmAttribPage::TitleRow& title) {
    // Each text gets its own array because several names are needed at once and a later read may
    // overwrite an earlier answer. The arrays must stay in scope until the tip has been built,
    // since names holds bare pointers into them.
    Array<char16_t> tier, next, first, description, tip;
    const char16_t* text = TextCode(ConstTitleGetClientData(row->title)->nameText);
    description.Copy(text, StrLen(text) + 1);
    const AttribTitleTipNames names = {TierName(&tier, t.tier), TierName(&next, t.nextTier),
                                       TierName(&first, t.firstShownTier), description.Ptr(), title.nextTierFormat};
    if (AttribTitleBuildTip(&tip, t, names)) {
        // The size is in bytes and includes the terminator: a tip of 10 characters passes 22.
        FrameSetTip(row->frameId, 0, UiTipProc, tip.Ptr(), (StrLen(tip.Ptr()) + 1) * sizeof(char16_t));
        MathVec2 offset = {32.0f, 0.0f};
        FrameSetTipPlacement(row->frameId, 10, 3, &offset);
    }
}

void RefreshRow(TitleRowRec* row) {
    IGmAttribPage::TitleRow title = {};
    AttribTitleData t = {};
    // Without a progress row nothing is touched, and the children keep what they last showed.
    if (!ReadData(row->title, &t, &title)) return;
    // Each child is looked up by its code and skipped when absent, so a refresh does not depend on
    // the full set being there.
    if (const uint32_t button = FrameGetChild(row->frameId, ATTRIB_TITLE_CHILD_DISPLAY)) {
        const AttribTitleDisplay display = AttribTitleGetDisplay(t, IGmAttribPage::ReadDisplayedTier());
        FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)display.checked, nullptr);
        FrameShow(button, display.shown);
        FrameEnable(button, display.shown);
    }
    if (const uint32_t bar = FrameGetChild(row->frameId, ATTRIB_TITLE_CHILD_BAR)) {
        const AttribTitleBar fill = AttribTitleGetBar(t);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)fill.maximum, nullptr);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)fill.value, nullptr);
        Array<char16_t> figure;
        AttribTitleFormatFigure(&figure, t);
        // The figure goes into the title's own progress format when there is one and otherwise
        // stands alone. Either way the text is copied to the row, because figure ends with this
        // block and the formatted text is not the row's own.
        const char16_t* text =
            title.progressFormat
                ? TextCodeFormatCoded(title.progressFormat, TEXT_PARAM_CODED1, figure.Ptr(), TEXT_PARAM_END)
                : figure.Ptr();
        row->text.Copy(text, StrLen(text) + 1);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_TEXT, (void*)row->text.Ptr(), nullptr);
    }
    RefreshTip(row, t, title);
    if (const uint32_t name = FrameGetChild(row->frameId, ATTRIB_TITLE_CHILD_NAME)) {
        // No copy is needed here, unlike for the tooltip: no other read comes between getting the
        // name and handing it to the text control.
        const char16_t* tierName = IGmAttribPage::ReadTierCount(t.tier) ? IGmAttribPage::ReadTierName(t.tier) : nullptr;
        CtlTextSetCodedText(name, tierName ? tierName
                                           : TextCodeFormat(ATTRIB_TITLE_TEXT_UNNAMED, TEXT_PARAM_CODED1,
                                                            TextCode(ConstTitleGetClientData(row->title)->nameText),
                                                            TEXT_PARAM_END));
    }
}

void SetPosition(TitleRowRec* row, uint32_t bits) {
    // Positions are sent again after changes to the list, so unchanged bits must cost neither a
    // layout nor a new separator.
    if (bits == row->position) return;
    // The separator exists exactly while the last-row bit is clear. Its former presence is worked
    // out from the old bits, so they must be read before position is overwritten.
    const bool hadSeparator = !(row->position & ATTRIB_ROW_LAST);
    const bool wantsSeparator = !(bits & ATTRIB_ROW_LAST);
    row->position = bits;
    if (hadSeparator != wantsSeparator) {
        if (wantsSeparator) {
            const uint32_t line =
                FrameCreate(row->frameId, 0, ATTRIB_TITLE_CHILD_SEPARATOR, UiCtlSeparatorProc, nullptr, u"Separator");
            FrameSetOpacity(line, 0.5f);
        } else if (uint32_t line = FrameGetChild(row->frameId, ATTRIB_TITLE_CHILD_SEPARATOR)) {
            FrameDestroy(line);
        }
    }
    // Needed even when the separator stays, since the layout passes all the position bits to
    // AttribRowPlace.
    FrameInvalidateLayout(row->frameId);
}

MathVec2 Desired(uint32_t frame, float w, float h) {
    // A negative offer becomes 0. With a row 40 wide and a button of 50, the text width is -10 and
    // the name is measured against 0. A missing frame takes no room.
    MathVec2 offer = {w > 0.0f ? w : 0.0f, h > 0.0f ? h : 0.0f}, size = {0.0f, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &offer);
    return size;
}

// The display button at the left; the name and then the bar stacked to its right.
MathVec2 LayoutRow(const TitleRowRec& row, float w, float h, bool place) {
    // Measuring and placing share these steps, so the size reported for a row is the one its
    // children are later placed by. With place false no child is moved.
    const uint32_t button = FrameGetChild(row.frameId, ATTRIB_TITLE_CHILD_DISPLAY);
    const uint32_t name = FrameGetChild(row.frameId, ATTRIB_TITLE_CHILD_NAME);
    const uint32_t bar = FrameGetChild(row.frameId, ATTRIB_TITLE_CHILD_BAR);
    const MathVec2 buttonSize = Desired(button, w, h);
    const float textW = w - buttonSize.x;
    const MathVec2 nameSize = Desired(name, textW, h), barSize = Desired(bar, textW, h);
    const float textH = nameSize.y + barSize.y;
    // The row is as high as the taller column: a button of 20 beside a name of 14 and a bar of 12
    // gives 26.
    const float contentH = textH > buttonSize.y ? textH : buttonSize.y;
    MathRect box = {};
    const float height =
        AttribRowPlace(row.frameId, row.position, ATTRIB_TITLE_CHILD_SEPARATOR, w, h, contentH, place, &box);
    if (place) {
        // y grows upwards and y1 is used as a height, so offsets are taken down from the top. With
        // y0 4 and y1 26 the top is 30, a name of 14 goes at 16 and a bar of 12 below it at 4.
        const float top = box.y0 + box.y1;
        MathVec2 at = {box.x0, top - buttonSize.y}, dims = buttonSize;
        if (button) FrameSetRect(button, &at, &dims);
        at = {box.x0 + buttonSize.x, top - nameSize.y}, dims = {textW, nameSize.y};
        if (name) FrameSetRect(name, &at, &dims);
        at = {box.x0 + buttonSize.x, top - textH}, dims = {textW, barSize.y};
        if (bar) FrameSetRect(bar, &at, &dims);
    }
    // The width returned is what the content wants, the button plus the wider of name and bar, not
    // the width offered.
    const float textWidth = nameSize.x > barSize.x ? nameSize.x : barSize.x;
    return {buttonSize.x + textWidth, height};
}

}  // namespace

const char16_t* AttribTitleFormatFigure(Array<char16_t>* buffer, const AttribTitleData& t) {
    const char16_t* text;
    if ((t.flags & FLAGS_NEXT_FIGURE_MASK) == FLAGS_NEXT_FIGURE) {
        // A complete title holds the marker 0xFFFFFFFF in nextPoints, which must not be printed as
        // a number.
        const uint32_t second = t.nextPoints == ATTRIB_TITLE_COMPLETE ? t.startPoints : t.nextPoints;
        text = TextCodeFormat(ATTRIB_TITLE_TEXT_OF_NEXT, TEXT_PARAM_NUM1, t.points, TEXT_PARAM_NUM2, second,
                              TEXT_PARAM_END);
    } else if (t.flags & ATTRIB_TITLE_FLAG_PERCENT) {
        // Points are tenths of a percent: 437 is passed as 43 and 7.
        text = TextCodeFormat(ATTRIB_TITLE_TEXT_TENTHS, TEXT_PARAM_NUM1, t.points / 10, TEXT_PARAM_NUM2, t.points % 10,
                              TEXT_PARAM_END);
    } else {
        text = TextCodeFormat(ATTRIB_TITLE_TEXT_NUMBER, TEXT_PARAM_NUM1, t.points, TEXT_PARAM_END);
    }
    // The returned pointer is into the caller's buffer and holds only until that buffer is changed
    // or freed.
    buffer->Copy(text, StrLen(text) + 1);
    return buffer->Ptr();
}

const char16_t* AttribTitleBuildTip(Array<char16_t>* buffer, const AttribTitleData& t, const AttribTitleTipNames& n) {
    // Emptied first because the text is built by appending. Each null return comes before the
    // first append, so a failed call leaves the buffer empty.
    buffer->SetCount(0);
    if (t.nextPoints == ATTRIB_TITLE_COMPLETE) {
        // This case needs only the current tier's name; a missing description is replaced by the
        // empty text and does not fail the tip.
        if (!n.tier) {
            LogMsgA(LOG_ERROR, "AttribTitles: tier %u has no name", t.tier);
            return nullptr;
        }
        TextAppendFormat(buffer, ATTRIB_TITLE_TEXT_COMPLETE, TEXT_PARAM_CODED1, n.tier, TEXT_PARAM_CODED2,
                         n.description ? n.description : TextCode(TEXT_ID_EMPTY), TEXT_PARAM_END);
        return buffer->Ptr();
    }
    // The server's tables may name a next tier without a name: logged, no tooltip.
    if (!n.nextTier || !n.nextTierFormat) {
        LogMsgA(LOG_ERROR, "AttribTitles: next tier %u has no name or format", t.nextTier);
        return nullptr;
    }
    Array<char16_t> points;
    // Next points are formatted in the title's own unit, so 250 reads as 25 and 0 tenths for a
    // percentage title. The result is copied before the next format call uses it as a parameter.
    const char16_t* formatted = t.flags & ATTRIB_TITLE_FLAG_PERCENT
                                    ? TextCodeFormat(ATTRIB_TITLE_TEXT_TENTHS, TEXT_PARAM_NUM1, t.nextPoints / 10,
                                                     TEXT_PARAM_NUM2, t.nextPoints % 10, TEXT_PARAM_END)
                                    : TextCodeFormat(ATTRIB_TITLE_TEXT_NUMBER, TEXT_PARAM_NUM1, t.nextPoints, TEXT_PARAM_END);
    points.Copy(formatted, StrLen(formatted) + 1);
    TextAppendCoded(buffer, TextCodeFormatCoded(n.nextTierFormat, TEXT_PARAM_CODED1, n.nextTier, TEXT_PARAM_CODED2,
                                                points.Ptr(), TEXT_PARAM_END));
    // With tier 3, first displayable tier 5 and a non-zero start the extra line is added. A
    // missing name for that tier only drops the line, unlike a missing next-tier name.
    if (t.startPoints && t.tier < t.firstShownTier && n.firstShown) {
        TextAppend(buffer, ATTRIB_TITLE_TEXT_LINE);
        TextAppendFormat(buffer, ATTRIB_TITLE_TEXT_FIRST_SHOWN, TEXT_PARAM_CODED1, n.firstShown, TEXT_PARAM_END);
    }
    return buffer->Ptr();
}

AttribTitleDisplay AttribTitleGetDisplay(const AttribTitleData& t, uint32_t displayedTier) {
    return {displayedTier == t.tier, t.tier >= t.firstShownTier};
}

void AttribTitlesPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        AttribRowPageCreate(hdr->frameId);
        if (const uint32_t list = AttribRowPageList(hdr->frameId)) {
            // Set before any row is added, so the list already has its ordering rule when the rows
            // arrive.
            CtlFrameListSetSortHandler(list, SortRows);
            uint32_t cursor = 0;
            for (uint32_t t = IGmAttribPage::ReadTitleNext(&cursor); t != IGmAttribPage::TITLE_END;
                 t = IGmAttribPage::ReadTitleNext(&cursor))
                AddRow(list, t);
            // Done once after the loop, as each added row can change which one is first or last.
            AttribRowsRefreshPositions(list);
        }
        // After the rows: a row refreshes before the page re-sorts it.
        FrameSubscribeMsg(hdr->frameId, ATTRIB_TITLE_MSG_CHANGED);
        break;
    }
    case ATTRIB_TITLE_MSG_CHANGED: {
        const uint32_t title = (uint32_t)(uintptr_t)p1;
        const uint32_t list = AttribRowPageList(hdr->frameId);
        // The index comes from a message, so it is checked before it is used to read or to look up
        // an item.
        if (!list || !TitleInTable(title)) break;
        IGmAttribPage::TitleRow row = {};
        if (!IGmAttribPage::ReadTitle(title, &row)) break;
        // An existing row has refreshed itself through its own subscription and only needs moving;
        // a new one fills itself while being created.
        if (CtlFrameListGetItemFrameId(list, title))
            FrameSendMsg(list, CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)title, nullptr);
        else
            AddRow(list, title);
        AttribRowsRefreshPositions(list);
        break;
    }
    // Measuring is answered in full here and returns without the default handling that the other
    // messages go on to.
    case FRAME_MSG_MEASURE: AttribRowPageMeasure(hdr->frameId, *(const FrameMeasureMsg*)p1); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void AttribTitleRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Null until the create message has stored the record and again after destruction, hence the
    // checks on row in the cases below.
    TitleRowRec* row = hdr->param ? (TitleRowRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        // p1 points to the slot holding the index. Without it the title becomes ATTRIB_TITLES,
        // which the next assertion rejects.
        const uint32_t title = p1 ? (uint32_t) * (const uintptr_t*)p1 : ATTRIB_TITLES;
        ASSERT_TEXT(title < ATTRIB_TITLES, "title < ATTRIB_TITLES");
        // Starting as both first and last matches a row with no separator child, so the first
        // SetPosition call creates one exactly when it is needed.
        row = new TitleRowRec{hdr->frameId, ATTRIB_ROW_FIRST | ATTRIB_ROW_LAST, title, {}};
        *hdr->param = (uintptr_t)row;
        FrameCreate(row->frameId, DISPLAY_STYLE, ATTRIB_TITLE_CHILD_DISPLAY, UiCtlBtnProc, nullptr, u"Display");
        const uint32_t bar = FrameCreate(row->frameId, 0, ATTRIB_TITLE_CHILD_BAR, UiCtlProgressStatProc, nullptr, u"Bar");
        FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_99, (void*)(uintptr_t)BAR_SKIN, nullptr);
        FrameCreate(row->frameId, NAME_STYLE, ATTRIB_TITLE_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        // Runs after the children exist, because it finds them by code and would skip any created
        // later.
        RefreshRow(row);
        FrameSubscribeMsg(row->frameId, ATTRIB_TITLE_MSG_PLAYER_CHANGED);
        FrameSubscribeMsg(row->frameId, ATTRIB_TITLE_MSG_CHANGED);
        break;
    }
    case FRAME_MSG_DESTROY:
        // The slot is cleared along with the delete so that a later message finds no record and
        // not a dangling pointer.
        delete row;
        *hdr->param = 0;
        break;
    case ATTRIB_TITLE_ROW_MSG_GET_TITLE:
        if (row && p2) *(uint32_t*)p2 = row->title;
        return;
    case ATTRIB_ROW_MSG_POSITION:
        if (row) SetPosition(row, (uint32_t)(uintptr_t)p1);
        return;
    case ATTRIB_TITLE_MSG_CHANGED:
        // Each row hears of every title's change, so it compares the index and ignores the others.
        if (row && (uint32_t)(uintptr_t)p1 == row->title) RefreshRow(row);
        break;
    case ATTRIB_TITLE_MSG_PLAYER_CHANGED:
        // No title comes with this message, and the displayed tier may have changed, so each row
        // refreshes: one may have to lose its check mark while another gains it.
        if (row) RefreshRow(row);
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (row && m) LayoutRow(*row, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (row && m && m->result) *m->result = LayoutRow(*row, m->availW, m->availH, false);
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg& n = *(const FrameNotifyMsg*)p1;
        if (row && n.childCode == ATTRIB_TITLE_CHILD_DISPLAY && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            uint32_t checked = 0;
            // The button's state after the click tells which request to make. The row does not
            // refresh itself here; its display is brought up to date by the change messages it
            // subscribed to.
            FrameSendMsg(n.frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
            if (checked)
                IGmAttribPage::DoSetDisplayed(row->title);
            else
                IGmAttribPage::DoClearDisplayed();
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
