#include "Engine/Controls/CtlIme.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "support/CtlEditKit.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "support/LogCapture.h"

// The candidate and reading windows inside a focused edit, fed the records the input method
// sends; what they send back reaches the recording device as input-method commands.

using namespace EditKit;

namespace {

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// A candidate record with strings "c<n>" for the candidates present, kept with its bytes.
struct Candidates {
    std::vector<char16_t> strings;
    FrameImeCandMsg msg = {};

    Candidates(uint32_t vertical, uint32_t total, uint32_t firstLabel, int32_t selection, uint32_t pageStart,
               uint32_t pageSize, uint32_t curPageSize) {
        for (uint32_t i = 0; i < curPageSize; ++i) {
            for (char c : "c" + std::to_string(pageStart + i)) strings.push_back((char16_t)c);
            strings.push_back(0);
        }
        msg.header[0] = vertical, msg.header[1] = total, msg.header[2] = firstLabel;
        msg.header[3] = (uint32_t)selection, msg.header[4] = pageStart, msg.header[5] = pageSize;
        msg.header[6] = curPageSize, msg.header[7] = (uint32_t)(strings.size() * 2);
        msg.data = strings.data();
    }
};

// A focused edit with the input method on and a language reported.
struct ImeEdit : Edit {
    ImeEdit() : Edit(CTL_EDIT_STYLE_ENABLE_IME) {
        FrameImeStateMsg state = {1, IME_LANG_CHT};
        Send(edit, FRAME_MSG_IME_STATE, &state);
        Commands();
    }
    uint32_t Open(const Candidates& c) {
        Send(edit, FRAME_MSG_IME_CAND_OPEN, (void*)&c.msg);
        return FrameGetChild(edit, 1);
    }
    // The input-method commands the device got since the last call.
    std::string Commands() {
        std::istringstream lines(h.TakeDevice());
        std::string line, out;
        while (std::getline(lines, line))
            if (line.rfind("ime ", 0) == 0) out += line + "\n";
        return out;
    }
};

std::string PageText(uint32_t cand) {
    Array<char16_t> text(16);
    CtlTextGetText(FrameGetChild(cand, CTL_IME_CAND_CHILD_PAGE_TEXT), &text);
    return Utf8(text.Ptr());
}

uint32_t Number(uint32_t cand, uint32_t entry) {
    CtlTextSelNumber n = {};
    FrameSendMsg(FrameGetChild(cand, CHILD_CANDIDATE_FIRST + entry), CTL_TEXT_SEL_MSG_GET_NUMBER, nullptr, &n);
    return n.number;
}

bool Shown(uint32_t cand, uint32_t child) { return FrameIsShown(FrameGetChild(cand, child)); }
bool Enabled(uint32_t cand, uint32_t child) { return FrameIsEnabled(FrameGetChild(cand, child)); }

TEST(CtlIme, HorizontalPagesShowTheirPageTextAndButtons) {
    ImeEdit e;
    struct Case {
        int32_t selection;
        uint32_t pageStart, cur;
        const char* text;
        bool prev, next;
    };
    // 25 candidates in pages of 9: without a selection the page number, with one its place.
    const Case cases[] = {{-1, 9, 9, "2/3", true, true}, {12, 9, 9, "13/25", true, true},
                          {0, 0, 9, "1/25", false, true}, {20, 18, 7, "21/25", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t cand = e.Open(Candidates(0, 25, 1, c.selection, c.pageStart, 9, c.cur));
        ASSERT_NE(cand, 0u);
        EXPECT_EQ(PageText(cand), c.text);
        bool buttons = c.selection != -1;
        EXPECT_EQ(Shown(cand, CTL_IME_CAND_CHILD_NEXT), buttons);
        EXPECT_FALSE(Shown(cand, CTL_IME_CAND_CHILD_SCROLL));
        if (buttons) {
            EXPECT_EQ(Enabled(cand, CTL_IME_CAND_CHILD_PREV), c.prev);
            EXPECT_EQ(Enabled(cand, CTL_IME_CAND_CHILD_NEXT), c.next);
        }
        // Nine entries shown; on a short page the rest are there but cannot be chosen.
        EXPECT_TRUE(Shown(cand, CHILD_CANDIDATE_FIRST + 8));
        EXPECT_FALSE(Shown(cand, CHILD_CANDIDATE_FIRST + 9));
        EXPECT_EQ(Enabled(cand, CHILD_CANDIDATE_FIRST + 8), c.cur == 9);
        EXPECT_EQ(CtlTextSelectableIsSelectable(FrameGetChild(cand, CHILD_CANDIDATE_FIRST)), (uint32_t)buttons);
    }
    // The highlight follows the selection inside the page.
    uint32_t cand = FrameGetChild(e.edit, 1);
    EXPECT_TRUE(CtlTextSelectableIsSelected(FrameGetChild(cand, CHILD_CANDIDATE_FIRST + 2)));
    e.Open(Candidates(0, 25, 1, 23, 18, 9, 7));
    EXPECT_FALSE(CtlTextSelectableIsSelected(FrameGetChild(cand, CHILD_CANDIDATE_FIRST + 2)));
    EXPECT_TRUE(CtlTextSelectableIsSelected(FrameGetChild(cand, CHILD_CANDIDATE_FIRST + 5)));
}

TEST(CtlIme, LabelsCountFromTheFirstLabelAndTenIsShownAsZero) {
    ImeEdit e;
    for (uint32_t first : {0u, 1u}) {
        uint32_t cand = e.Open(Candidates(0, 10, first, -1, 0, 10, 10));
        std::vector<uint32_t> labels;
        for (uint32_t i = 0; i < 10; ++i) labels.push_back(Number(cand, i));
        EXPECT_EQ(labels, first ? (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0})
                                : (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

TEST(CtlIme, ChoicesAndScrollingGoBackToTheInputMethod) {
    ImeEdit e;
    // A vertical (Japanese) list: the scroll bar, no page text.
    uint32_t cand = e.Open(Candidates(1, 25, 1, 4, 0, 9, 9));
    EXPECT_TRUE(Shown(cand, CTL_IME_CAND_CHILD_SCROLL));
    EXPECT_FALSE(Shown(cand, CTL_IME_CAND_CHILD_PAGE_TEXT));
    EXPECT_FALSE(Shown(cand, CTL_IME_CAND_CHILD_NEXT));
    uint32_t bar = FrameGetChild(cand, CTL_IME_CAND_CHILD_SCROLL);
    EXPECT_EQ(CtlScrollGetPos(bar), 0u);
    // One line down turns the page start by one and asks the input method to show it.
    FrameNotifyParent(bar, CTL_SCROLL_NOTIFY_LINE_INC, nullptr, nullptr);
    EXPECT_EQ(e.Commands(), "ime 4 0 1\n");
    // A page up from the top is held at 0 by the bar.
    FrameNotifyParent(bar, CTL_SCROLL_NOTIFY_PAGE_DEC, nullptr, nullptr);
    EXPECT_EQ(e.Commands(), "ime 4 0 0\n");
    // Choosing the third entry of a page starting at 9 chooses candidate 11 and closes.
    e.Open(Candidates(1, 25, 1, 9, 9, 9, 9));
    FrameNotifyParent(FrameGetChild(cand, CHILD_CANDIDATE_FIRST + 2), CTL_TEXT_SEL_NOTIFY_ACTIVATE, nullptr, nullptr);
    EXPECT_EQ(e.Commands(), "ime 3 0 11\nime 2 0 0\n");
    // The close record takes the window away.
    Send(e.edit, FRAME_MSG_IME_CAND_CLOSE, nullptr);
    EXPECT_EQ(FrameGetChild(e.edit, 1), 0u);
}

// Records come through the event queue (and from recordings): one with more entries a page
// than the window has, or strings that run past it, is dropped with a log line.
TEST(CtlIme, RecordsTheWindowCannotShowAreDropped) {
    ImeEdit e;
    uint32_t cand = e.Open(Candidates(0, 30, 1, -1, 0, 9, 9));
    ASSERT_NE(cand, 0u);
    EXPECT_EQ(PageText(cand), "1/4");
    CLogCapture log;
    e.Open(Candidates(0, 30, 1, -1, 9, 11, 11));
    Candidates cut(0, 30, 1, -1, 9, 9, 9);
    cut.msg.header[7] = 6;
    e.Open(cut);
    EXPECT_EQ(PageText(cand), "1/4") << "neither record was shown";
    EXPECT_TRUE(log.Contains("Candidate list of 11 entries a page dropped"));
    // A page size of 0 shows page 1 of the total instead of dividing by it.
    e.Open(Candidates(0, 3, 1, -1, 0, 0, 0));
    EXPECT_EQ(PageText(cand), "1/3");
}

// A reading record of 25 characters keeps 20; a vertical reading of one string is as tall as
// four lines.
TEST(CtlIme, ReadingWindowKeepsTwentyStringsAndFourLines) {
    ImeEdit e;
    std::vector<char16_t> strings;
    for (int i = 0; i < 25; ++i) {
        strings.push_back((char16_t)(u'a' + i));
        strings.push_back(0);
    }
    FrameImeReadingMsg reading = {{1, 25, 0, (uint32_t)(strings.size() * 2)}, strings.data()};
    Send(e.edit, FRAME_MSG_IME_READING, &reading);
    uint32_t window = FrameGetChild(e.edit, 2);
    ASSERT_NE(window, 0u);
    MathVec2 twenty, unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&twenty, window, &unbounded);
    strings.resize(40);
    reading.header[1] = 20, reading.header[3] = 80;
    Send(e.edit, FRAME_MSG_IME_READING, &reading);
    MathVec2 same;
    FrameGetDesiredSize(&same, window, &unbounded);
    EXPECT_EQ(same.x, twenty.x) << "characters past 20 are not shown";
    const char16_t one[] = u"a";
    FrameImeReadingMsg vertical = {{0, 1, 0, 4}, one};
    Send(e.edit, FRAME_MSG_IME_READING, &vertical);
    MathVec2 size, line;
    FrameGetDesiredSize(&size, window, &unbounded);
    MathRect open = {0.0f, 0.0f, 1.0e9f, 1.0e9f};
    FrameMeasureText(&line, window, one, -1, &open, FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    float font = FrameGetFontHeight(window);
    EXPECT_FLOAT_EQ(size.y, line.y + 3.0f * font + 3.0f * 2.0f + 4.0f);  // with insets 2 and 2
    FrameKit::Draw(0.016f);  // both windows draw without fault
    Send(e.edit, FRAME_MSG_IME_READING_CLOSE, nullptr);
    EXPECT_EQ(FrameGetChild(e.edit, 2), 0u);
}

}  // namespace
