/*
 * Shows a two-text note as either one white text or two side texts placed against the clientH edge
 * of the frame. The create payload and every later one go through SetUp, which creates and
 * destroys text children until they match the note, and then Store, which keeps the texts for the
 * next comparison. Set works between the two, while the old texts are still stored, to find the
 * sides that changed and flash them. The layout keeps no mode flag: sizing and measuring look up
 * which children exist and ask those for their height.
 */
#include "Game/Ui/Game/Score/ScoreSummary.h"

#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstColor.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Compass/CompassQuestEffect.h"

namespace {

constexpr uint32_t SIDE_STYLE[2] = {0xA2300, 0xA8300};
constexpr uint32_t SINGLE_STYLE = 0xA4300, FLASH_STYLE = 0x20;
constexpr uint32_t SIDE_TEXT_STYLE = 10, SINGLE_TEXT_STYLE = 8, TEXT_FLAGS = 8, COLOR_SINGLE = 0xFFFFFFFF;
constexpr float FLASH_MIN_HEIGHT = 24.0f, FLASH_INSET = 12.0f;

class CScoreSummary : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // At creation p1 points to the create parameter, which is itself a pointer to the note,
        // hence the two steps. A later payload comes straight in p1.
        const CharCliNoteTwoTexts* note = p1 ? *(const CharCliNoteTwoTexts* const*)p1 : nullptr;
        ASSERT_TEXT(note, "msg.createParam");
        SetUp(*note);
        Store(*note);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float w = m->clientW;
        const float h4 = SingleHeight(w);
        if (const uint32_t single = Child(SCORE_SUMMARY_CHILD_SINGLE)) {
            const MathVec2 offset = {0.0f, m->clientH - h4}, size = {w, h4};
            FrameSetRect(single, &offset, &size);
        }
        const float sides = SidesHeight(w);
        for (uint32_t s = 0; s < 2; ++s) {
            const uint32_t side = Child(SCORE_SUMMARY_CHILD_A + s);
            if (!side) continue;
            // Each side takes half the width and ends where the single text begins. SetUp keeps
            // one kind of child, so the other kind's height is 0: with clientH 100 and sides 30
            // high, both start at y = 70.
            const MathVec2 offset = {s ? w * 0.5f : 0.0f, m->clientH - h4 - sides}, size = {w * 0.5f, sides};
            FrameSetRect(side, &offset, &size);
        }
    }

    // The sum works for both forms because the absent kind measures 0.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        *m->result = {m->availW, SingleHeight(m->availW) + SidesHeight(m->availW)};
    }

    // A side flashes when its text changes from one that was shown; the first payload never does.
    void Set(const CharCliNoteTwoTexts& note) {
        // SetUp must run before Flash, which reads the placement of a side frame that SetUp may
        // only now have created.
        SetUp(note);
        if (note.a || note.b) {
            const char16_t* texts[2] = {note.text1 ? note.text1 : u"", note.text2 ? note.text2 : u""};
            // An empty stored text counts as not shown, so a side going from empty to a text stays
            // quiet, while one going from a text to empty flashes.
            for (uint32_t s = 0; s < 2; ++s)
                if (!m_texts[s].empty() && m_texts[s] != texts[s]) Flash(s);
        }
        Store(note);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // An existing child is returned untouched, so the text style and flags are sent just once,
    // when it is created.
    uint32_t Text(uint32_t code, uint32_t style, uint32_t textStyle) {
        if (const uint32_t frame = Child(code)) return frame;
        const uint32_t frame = FrameCreate(m_frameId, style, code, CtlTextProc, nullptr, nullptr);
        FrameSetTextStyle(frame, textStyle);
        CtlSendMsg90(frame, TEXT_FLAGS);
        return frame;
    }

    void SetUp(const CharCliNoteTwoTexts& note) {
        // One nonzero team value is enough for the two-sided form; both 0 selects the single text.
        // The other form's children are destroyed because the layout would otherwise still give
        // them room.
        if (note.a || note.b) {
            if (const uint32_t single = Child(SCORE_SUMMARY_CHILD_SINGLE)) FrameDestroy(single);
            const uint32_t colors[2] = {note.a, note.b};
            const char16_t* texts[2] = {note.text1, note.text2};
            for (uint32_t s = 0; s < 2; ++s) {
                const uint32_t side = Text(SCORE_SUMMARY_CHILD_A + s, SIDE_STYLE[s], SIDE_TEXT_STYLE);
                CtlTextSetCodedText(side, texts[s]);
                // A side whose team value is 0 gets no colour message and keeps the colour its
                // frame already has.
                if (colors[s]) {
                    uint32_t color = 0;
                    ConstColorGetTeamSecondary(&color, colors[s]);
                    CtlSendMsg89(side, (uintptr_t)&color);
                }
            }
        } else {
            for (uint32_t code : {SCORE_SUMMARY_CHILD_A, SCORE_SUMMARY_CHILD_B})
                if (const uint32_t side = Child(code)) FrameDestroy(side);
            const uint32_t single = Text(SCORE_SUMMARY_CHILD_SINGLE, SINGLE_STYLE, SINGLE_TEXT_STYLE);
            CtlTextSetCodedText(single, note.text1);
            const uint32_t white = COLOR_SINGLE;
            CtlSendMsg89(single, (uintptr_t)&white);
        }
        // New texts may need a different height, so the frame has to be measured and sized again.
        FrameInvalidateLayout(m_frameId);
    }

    void Store(const CharCliNoteTwoTexts& note) {
        m_texts[0] = note.text1 ? note.text1 : u"";
        m_texts[1] = note.text2 ? note.text2 : u"";
    }

    // The glow sits 12 units inside the outer end of the side's text, halfway up it.
    void Flash(uint32_t s) {
        // The flash child's code is reused, so a glow still present is removed and the new one
        // starts afresh.
        if (const uint32_t old = Child(SCORE_SUMMARY_CHILD_FLASH_A + s)) FrameDestroy(old);
        const uint32_t side = Child(SCORE_SUMMARY_CHILD_A + s);
        MathVec2 offset{}, size{};
        FrameGetPlacement(side, &offset, &size, nullptr, nullptr);
        const float height = std::max(FLASH_MIN_HEIGHT, size.y);
        // The effect takes its size as an integer in the pointer-sized parameter: a side 10 high
        // counts as 24 and gives 48, one 30.5 high gives 61.
        const uintptr_t param = (uintptr_t)(2.0f * height);
        const uint32_t flash =
            FrameCreate(m_frameId, FLASH_STYLE, SCORE_SUMMARY_CHILD_FLASH_A + s, CompassQuestEffectProc, (void*)param, nullptr);
        const MathVec2 at = {s ? offset.x + size.x - FLASH_INSET : offset.x + FLASH_INSET, offset.y + size.y * 0.5f};
        const MathVec2 one = {1.0f, 1.0f};
        FrameSetRect(flash, &at, &one);
    }

    float SingleHeight(float w) const {
        const uint32_t single = Child(SCORE_SUMMARY_CHILD_SINGLE);
        if (!single) return 0.0f;
        // The huge height leaves only the width as a limit, so the answer is the full height of
        // the text at that width.
        const MathVec2 most = {w, 1.0e6f};
        MathVec2 size{};
        FrameGetDesiredSize(&size, single, &most);
        return size.y;
    }

    // Both sides share the taller one's height, so their rectangles line up even when one text
    // needs more room.
    float SidesHeight(float w) const {
        float tallest = 0.0f;
        for (uint32_t code : {SCORE_SUMMARY_CHILD_A, SCORE_SUMMARY_CHILD_B}) {
            const uint32_t side = Child(code);
            if (!side) continue;
            const MathVec2 most = {w * 0.5f, 1.0e6f};
            MathVec2 size{};
            FrameGetDesiredSize(&size, side, &most);
            tallest = std::max(tallest, size.y);
        }
        return tallest;
    }

    std::u16string m_texts[2];
};

}  // namespace

void ScoreSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CScoreSummary>(hdr, p1, p2);
    // The instance is looked up after UiCtlInstance has handled the message, and the set message
    // is ignored when there is none. The slot holds a UiCtl pointer, so the cast goes through that
    // type first.
    if (hdr->msgId == SCORE_SUMMARY_MSG_SET && p1 && hdr->param && *hdr->param)
        static_cast<CScoreSummary*>((UiCtl*)*hdr->param)->Set(*(const CharCliNoteTwoTexts*)p1);
}
