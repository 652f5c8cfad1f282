#include "Game/Ui/Controls/UiCtlDropMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameMouseKit.h"

// The drop menu driven by the pointer as a player clicks it: the owner fills the list on
// every open, an entry's click reports its value, and the click that closes the list does
// not open it again in the same frame.

namespace {

struct Owner {
    uint32_t fills = 0;
    std::vector<uint32_t> chosen;
    uint32_t menu = 0;
};

// Each fill offers two entries whose values tell the fill apart, the second disabled.
void Fill(Owner* owner) {
    ++owner->fills;
    static const char16_t* text = u"\x0108\x0101";
    UiCtlDropMenuEntryRecord on = {owner->fills * 10 + 1, {nullptr, nullptr, nullptr, text}};
    UiCtlDropMenuEntryRecord off = {owner->fills * 10 + 2, {nullptr, nullptr, nullptr, text}};
    FrameSendMsg(owner->menu, UI_CTL_DROP_MENU_MSG_ADD, &on, nullptr);
    FrameSendMsg(owner->menu, UI_CTL_DROP_MENU_MSG_ADD_SEPARATOR, nullptr, nullptr);
    FrameSendMsg(owner->menu, UI_CTL_DROP_MENU_MSG_ADD_DISABLED, &off, nullptr);
}

uint32_t OpenList(const Owner& o) { return FrameGetChild(o.menu, UI_CTL_DROP_MENU_CHILD_LIST); }

std::vector<uint32_t> Entries(const Owner& o) {
    std::vector<uint32_t> out;
    const uint32_t list = OpenList(o);
    for (uint32_t child = list ? FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0) : 0; child;
         child = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, child))
        if (FrameGetChildCode(child) == 0) out.push_back(child);
    return out;
}

// The frame's centre in root units, where the pointer events land.
MathVec2 Centre(uint32_t frameId) {
    MathVec2 size = {0, 0}, centre = {0, 0};
    FrameGetPlacement(frameId, nullptr, &size, nullptr, nullptr);
    const MathVec2 mid = {size.x / 2, size.y / 2};
    FrameMapPoint(&centre, frameId, &mid, 0);
    return centre;
}

struct Menu {
    CPointerKit kit;
    Owner owner;
    Menu() {
        const uint32_t parent = kit.Make(0, 0, {100, 100, 400, 400});
        kit.H().Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) Fill(&owner);
            if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN) owner.chosen.push_back((uint32_t)(uintptr_t)n->p1);
        });
        static UiCtlDropMenuCreate create = {nullptr, nullptr};
        owner.menu = FrameCreate(parent, 0, 0, UiCtlDropMenuProc, &create, nullptr);
        const MathVec2 offset = {20, 200}, size = {24, 24};
        FrameSetRect(owner.menu, &offset, &size);
        FrameLayoutRun();
    }
    uint32_t Button() {
        uint32_t button = 0;
        FrameSendMsg(owner.menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
        return button;
    }
    void ClickButton() {
        const MathVec2 at = Centre(Button());
        kit.Click(at.x, at.y);
        FrameLayoutRun();
    }
};

}  // namespace

TEST(UiCtlDropMenu, TheClosingClickDoesNotReopenAndEachOpenRefills) {
    Menu m;
    m.ClickButton();
    ASSERT_NE(OpenList(m.owner), 0u);
    EXPECT_EQ(m.owner.fills, 1u);
    EXPECT_EQ(Entries(m.owner).size(), 2u);

    // The click on the button closes the ephemeral list first; the same click reaching the
    // button must not open it again.
    m.ClickButton();
    EXPECT_EQ(OpenList(m.owner), 0u);
    EXPECT_EQ(m.owner.fills, 1u);

    m.kit.H().Run(16);  // the next frame
    m.ClickButton();
    ASSERT_NE(OpenList(m.owner), 0u);
    EXPECT_EQ(m.owner.fills, 2u);
    const std::vector<uint32_t> entries = Entries(m.owner);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(FrameGetUserData(entries[0]), 21u);
    EXPECT_EQ(FrameGetUserData(entries[1]), 22u);
    EXPECT_FALSE(FrameIsEnabled(entries[1]));

    // Choosing the enabled entry reports its value and closes the list.
    const MathVec2 at = Centre(entries[0]);
    m.kit.Click(at.x, at.y);
    EXPECT_EQ(m.owner.chosen, (std::vector<uint32_t>{21}));
    EXPECT_EQ(OpenList(m.owner), 0u);
}

TEST(UiCtlDropMenu, RefillAndTheDisabledEntry) {
    Menu m;
    FrameSendMsg(m.owner.menu, UI_CTL_DROP_MENU_MSG_REFILL, nullptr, nullptr);  // closed: nothing
    EXPECT_EQ(m.owner.fills, 0u);
    m.ClickButton();
    FrameSendMsg(m.owner.menu, UI_CTL_DROP_MENU_MSG_REFILL, nullptr, nullptr);
    EXPECT_EQ(m.owner.fills, 2u);
    const std::vector<uint32_t> entries = Entries(m.owner);
    ASSERT_EQ(entries.size(), 2u);  // refilled in place, not appended
    EXPECT_EQ(FrameGetUserData(entries[0]), 21u);
    uint32_t color = 0;
    FrameSendMsg(FrameGetChild(entries[1], 1), CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
    EXPECT_EQ(color, 0xFFA0A0A0u);
    EXPECT_EQ(UiCtlDropMenuEntryGetColor(true, true), 0xFFFFEAB8u);
    EXPECT_EQ(UiCtlDropMenuEntryGetColor(true, false), 0xFFF0F0F0u);

    // Disabling the menu closes its list.
    FrameEnable(m.owner.menu, false);
    EXPECT_EQ(OpenList(m.owner), 0u);
    EXPECT_FALSE(FrameIsEnabled(m.Button()));
}
