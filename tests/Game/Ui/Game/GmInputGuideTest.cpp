#include "Game/Ui/Game/GmInputGuide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiInput.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"

// The input guide with gamepad buttons as the event loop delivers them (button 9 holds
// modifier 1, button 10 modifier 2): which rows its entries pick and what they show.

namespace {

constexpr uint32_t MODIFIER_BUTTONS[3] = {0, 9, 10};

struct Guide {
    CFrameDriverHarness h{1024, 768};
    uint32_t panel = 0, held = 0;
    explicit Guide(uint32_t group) {
        FrameTestWaitingTexts();
        FrameGamepadEnableSupport();
        panel = FrameCreate(0, 0x300, 1, GmInputGuideProc, (void*)(uintptr_t)group, u"InputGuide");
        const MathVec2 at = {20.0f, 20.0f}, size = {175.0f, 400.0f};
        FrameSetRect(panel, &at, &size);
        h.Run(16);
    }
    ~Guide() {
        if (held) h.Post(EVENT_PAD_BUTTON_UP, {0, MODIFIER_BUTTONS[held]});
        FrameSetGamepadActive(false, -1);
        FrameDestroy(panel);
        UiInputFreeGlyphs();
    }
    void Hold(uint32_t modifier) {
        if (modifier) h.Post(EVENT_PAD_BUTTON_DOWN, {0, MODIFIER_BUTTONS[modifier]});
        held = modifier;
        h.Run(16);
    }
    // The buttons of the rows the entries pick now, in entry order.
    static std::vector<uint32_t> Buttons(uint32_t group) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < GM_INPUT_GUIDE_ENTRIES; ++i)
            if (const GmInputGuideRow* row = GmInputGuideFindRow(i, group)) out.push_back(row->button);
        return out;
    }
    // The coded texts the entries show, on the left side of the screen.
    std::vector<std::u16string> Texts() const {
        std::vector<std::u16string> out;
        for (uint32_t i = 0; i < GM_INPUT_GUIDE_ENTRIES; ++i) {
            Array<char16_t> text;
            CtlTextGetCodedText(FrameGetChild(FrameGetChild(panel, i), GM_INPUT_GUIDE_CHILD_TEXT_LEFT), &text);
            out.emplace_back(text.Count() ? text.Ptr() : u"");
        }
        return out;
    }
};

}  // namespace

// Without a modifier a group shows its rows without one; a modifier in effect shows that
// modifier's five rows and hides the others. Group 2 has no row under a modifier.
TEST(GmInputGuide, RowsFollowTheGroupAndTheModifier) {
    struct Case {
        uint32_t group, modifier;
        std::vector<uint32_t> buttons;
    } const cases[] = {
        {0, 0, {14, 16}},
        {1, 0, {4, 14, 16}},
        {2, 0, {8}},
        {1, 1, {15, 13, 14, 16, 12}},
        {0, 2, {15, 13, 14, 16, 12}},
        {2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " under " + std::to_string(c.modifier));
        Guide g(c.group);
        g.Hold(c.modifier);
        EXPECT_EQ(Guide::Buttons(c.group), c.buttons);
    }
}

// While the gamepad does not drive the interface no entry shows a text; once it does, the
// entries show their rows' texts, and holding modifier 1 changes them at once.
TEST(GmInputGuide, EntriesShowTextsOnlyForTheGamepad) {
    Guide g(1);
    const std::vector<std::u16string> none(GM_INPUT_GUIDE_ENTRIES);
    EXPECT_EQ(g.Texts(), none);

    FrameSetGamepadActive(true, 0);
    g.h.Run(16);
    std::vector<std::u16string> want(GM_INPUT_GUIDE_ENTRIES);
    want[0] = TextCode(79579), want[1] = TextCode(79590), want[2] = TextCode(79591);
    EXPECT_EQ(g.Texts(), want);

    g.Hold(1);
    want = std::vector<std::u16string>(GM_INPUT_GUIDE_ENTRIES);
    const uint32_t held[] = {79580, 79580, 79581, 79582, 79584};
    for (uint32_t i = 0; i < 5; ++i) want[i] = TextCode(held[i]);
    EXPECT_EQ(g.Texts(), want);
}

// The panel stacks its seven entries top down at 45 each and is at least 175 wide.
TEST(GmInputGuide, PanelStacksItsEntries) {
    Guide g(0);
    MathVec2 size{};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, g.panel, &unbounded);
    EXPECT_EQ(size.x, 175.0f);
    EXPECT_EQ(size.y, 7 * 45.0f);
    MathVec2 first{}, last{};
    FrameGetPlacement(FrameGetChild(g.panel, 0), &first, nullptr, nullptr, nullptr);
    FrameGetPlacement(FrameGetChild(g.panel, 6), &last, nullptr, nullptr, nullptr);
    EXPECT_EQ(last.y, 0.0f);
    EXPECT_EQ(first.y, 6 * 45.0f);
}
