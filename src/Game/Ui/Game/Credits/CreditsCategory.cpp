/*
 * Turns one row of the credits table into a block of text lines. Creation makes the heading lines
 * and asks the frame's text part for the two name lists; each list comes back as a resolved text
 * message whose tag is the list's first child code. CreditsCategorySetNames then cuts the text
 * into line frames and asks for a new layout. A change of scale repeats the request, and measuring
 * and placing share one walk over the lines. The record hangs on the class word and on the frame's
 * user data.
 */
#include "Game/Ui/Game/Credits/CreditsCategory.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"

namespace {

constexpr uint32_t TEXT_FLAGS = 64;
constexpr uint32_t LINE_STYLE = 0x80000;
constexpr uint32_t PLACE_STACK = 274;        // top, full width, taking its height
constexpr uint32_t PLACE_LEFT_COLUMN = 280;  // top, against the middle, taking its height
constexpr uint32_t PLACE_RIGHT_COLUMN = 276;  // top, against the middle, taking its height

// Owned by the block's frame: made in its create case, deleted in its destroy case. The list codes
// are kept because Resolve needs them again after a change of scale.
struct Credits {
    uint32_t frameId;
    uint32_t firstListText;
    uint32_t secondListText;
};

// The text style and the insets {left, top, right, bottom} of a child by its code.
struct LineLook {
    uint32_t textStyle;
    float insets[4];
};
// Every code other than the two headings falls through to the last look, so the name lines of both
// lists share it.
LineLook LookOf(uint32_t code) {
    if (code == CREDITS_CHILD_HEADING) return {9, {0, 16, 0, 64}};
    if (code == CREDITS_CHILD_SUBHEADING) return {8, {0, 8, 0, 32}};
    return {0, {4, 4, 4, 4}};
}

// The block's lines: static texts with their look's insets.
void CreditsLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: {
        FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
        *msg->baseProc = CtlTextProc;
        *msg->style |= LINE_STYLE;
        return;
    }
    case FRAME_MSG_GET_INSETS: {
        // The look follows from the child code alone, so a line needs no record of its own.
        const LineLook look = LookOf(FrameGetChildCode(hdr->frameId));
        float* insets = (float*)p2;
        for (int i = 0; i < 4; ++i) insets[i] = look.insets[i];
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t CreateLine(uint32_t parent, uint32_t code) {
    const uint32_t line = FrameCreate(parent, 0, code, CreditsLineProc, nullptr, nullptr);
    FrameSetTextStyle(line, LookOf(code).textStyle);
    CtlSendMsg90(line, TEXT_FLAGS);
    return line;
}

// The tag passed with each request is the list's first child code; it comes back in
// FrameTextResolvedMsg and picks the list there. A list without text sends no request.
void Resolve(const Credits& credits) {
    if (credits.firstListText != CREDITS_TEXT_NONE)
        FrameTextSetString(credits.frameId, TextCode(credits.firstListText), CREDITS_CHILD_FIRST_LIST);
    if (credits.secondListText != CREDITS_TEXT_NONE)
        FrameTextSetString(credits.frameId, TextCode(credits.secondListText), CREDITS_CHILD_SECOND_LIST);
}

Credits* Get(uint32_t frameId) {
    // The block's record is its own class's word; the lines never reach here.
    return (Credits*)FrameGetUserData(frameId);
}

// Margins {x0, y0, x1, y1} of the client area, placing (or measuring) the lines in order.
void Arrange(uint32_t frame, float width, float height, bool place, MathVec2* occupied) {
    // Each placed line goes through this rectangle, which is read again below for the columns, so
    // the order of the calls is the order on screen.
    MathRect stack = {0.0f, 0.0f, width, height};
    MathVec2 stacked = {0.0f, 0.0f};
    auto put = [&](uint32_t child, uint32_t flags, MathRect* margins, MathVec2* size) {
        if (place) FrameSetMargins(child, flags, margins, nullptr);
        else FrameMeasureMargins(child, flags, margins, size, nullptr);
    };
    for (uint32_t code : {CREDITS_CHILD_HEADING, CREDITS_CHILD_SUBHEADING})
        if (uint32_t child = FrameGetChild(frame, code)) put(child, PLACE_STACK, &stack, &stacked);
    // Name codes run without gaps, so the first missing child ends the list. Without the break the
    // loop would probe all 0x1000000 codes of the range.
    for (uint32_t code = CREDITS_CHILD_FIRST_LIST; code < CREDITS_CHILD_FIRST_LIST_END; ++code) {
        const uint32_t child = FrameGetChild(frame, code);
        if (!child) break;
        put(child, PLACE_STACK, &stack, &stacked);
    }
    // The columns begin where the stacked lines left off and split the remaining width in half.
    const float mid = (stack.x0 + stack.x1) * 0.5f;
    MathRect left = {stack.x0, stack.y0, mid, stack.y1}, right = {mid, stack.y0, stack.x1, stack.y1};
    MathVec2 leftSize = {0.0f, 0.0f}, rightSize = {0.0f, 0.0f};
    for (uint32_t code = CREDITS_CHILD_SECOND_LIST; code < CREDITS_CHILD_SECOND_LIST_END; ++code) {
        const uint32_t child = FrameGetChild(frame, code);
        if (!child) break;
        // Offsets 0, 2, 4 go left and 1, 3, 5 right. The base has to be subtracted because it is
        // odd: the parity of the code itself would swap the columns.
        const bool leftColumn = (code - CREDITS_CHILD_SECOND_LIST) % 2 == 0;
        put(child, leftColumn ? PLACE_LEFT_COLUMN : PLACE_RIGHT_COLUMN, leftColumn ? &left : &right,
            leftColumn ? &leftSize : &rightSize);
    }
    // The columns lie side by side under the stack. A stack of 300 x 80 with columns of 120 x 60
    // and 140 x 40 gives 300 x 140.
    if (occupied)
        *occupied = {std::max(stacked.x, leftSize.x + rightSize.x), stacked.y + std::max(leftSize.y, rightSize.y)};
}

}  // namespace

void CreditsCategorySetNames(uint32_t frameId, uint32_t tag, const char16_t* resolved) {
    Credits* credits = Get(frameId);
    ASSERT_TEXT(credits, "ptr");
    uint32_t first = 0, end = 0;
    switch (tag) {
    case CREDITS_CHILD_FIRST_LIST: first = CREDITS_CHILD_FIRST_LIST, end = CREDITS_CHILD_FIRST_LIST_END; break;
    case CREDITS_CHILD_SECOND_LIST: first = CREDITS_CHILD_SECOND_LIST, end = CREDITS_CHILD_SECOND_LIST_END; break;
    default: ASSERT_TEXT(false, "No valid case for switch variable '(int)msg.userParam'");
    }
    ASSERT_TEXT(first < end, "childCodeFirst < childCodeTerm");
    uint32_t code = first;
    // Null is read as an empty text, which keeps the cursor valid for the tokenizer and for the
    // end test below.
    const char16_t* cursor = resolved ? resolved : u"";
    Array<char16_t> token;
    for (;;) {
        token.SetCount(0);
        if (!StrTokenizeToArray(&cursor, &token, u";")) break;
        // A lone name with no first list beside it reads better across the whole block.
        if (credits->firstListText == CREDITS_TEXT_NONE && code == first && !*cursor) {
            // From here on the range is the first list's, so the line gets a code that Arrange
            // stacks across the full width.
            first = code = CREDITS_CHILD_FIRST_LIST;
            end = CREDITS_CHILD_FIRST_LIST_END;
        }
        ASSERT_TEXT(code < end, "childCode < childCodeTerm");
        uint32_t line = FrameGetChild(frameId, code);
        // Lines from an earlier text are reused and just get new words.
        if (!line) line = CreateLine(frameId, code);
        CtlTextSetText(line, token.Ptr());
        ++code;
    }
    // After five names became three, offsets 0 to 2 were rewritten, 3 and 4 are destroyed here,
    // and the gap at 5 ends the loop.
    for (; code < end; ++code) {
        const uint32_t line = FrameGetChild(frameId, code);
        if (!line) break;
        FrameDestroy(line);
    }
    FrameRequestLayout(frameId);
    FrameInvalidateLayout(frameId);
}

void CreditsCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Credits* credits = hdr->param ? (Credits*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points to the slot that holds the row pointer, hence the double step.
        const CreditsRow* row = p1 ? *(const CreditsRow* const*)p1 : nullptr;
        ASSERT_TEXT(row, "msg.createParam");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        credits = new Credits{hdr->frameId, row->firstListText, row->secondListText};
        *hdr->param = (uintptr_t)credits;
        // Must come before Resolve: CreditsCategorySetNames finds the record through the user data
        // and asserts it.
        FrameSetUserData(hdr->frameId, (uintptr_t)credits);
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
        FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
        if (row->headingText != CREDITS_TEXT_NONE)
            CtlTextSetCodedText(CreateLine(hdr->frameId, CREDITS_CHILD_HEADING), TextCode(row->headingText));
        if (row->subheadingText != CREDITS_TEXT_NONE)
            CtlTextSetCodedText(CreateLine(hdr->frameId, CREDITS_CHILD_SUBHEADING), TextCode(row->subheadingText));
        Resolve(*credits);
        break;
    }
    case FRAME_MSG_DESTROY:
        // Cleared before the delete, so Get cannot hand out a freed record.
        FrameSetUserData(hdr->frameId, 0);
        delete credits;
        *hdr->param = 0;
        break;
    case FRAME_MSG_TEXT_RESOLVED: {
        const FrameTextResolvedMsg* msg = (const FrameTextResolvedMsg*)p1;
        if (credits && msg) CreditsCategorySetNames(hdr->frameId, msg->tag, msg->text);
        return;
    }
    case FRAME_MSG_UI_SCALE:
        // Text is resolved again after a change of scale.
        if (credits) Resolve(*credits);
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
        Arrange(hdr->frameId, sized->clientW, sized->clientH, true, nullptr);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // A height of zero or less counts as no limit and is replaced by a very large one.
        if (m->result) Arrange(hdr->frameId, m->availW, m->availH > 0 ? m->availH : 1e6f, false, m->result);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
