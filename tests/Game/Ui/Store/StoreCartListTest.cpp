/*
 * Checks that the navigation bar, its drawer and the cart list stay in step with the rig's cart.
 * The tests change the cart either directly or through a row's quantity field and remove button,
 * then read the rows, the text colours and the checkout buttons. Button states and colours are
 * expected to follow an edit at once, but the drawer's height is animated and is read only after
 * Settle. The frames are found by walking from the bar to the list, to its view's page and to the
 * first row.
 */
#include "Game/Ui/Store/StoreNav.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstStore.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "StoreRig.h"
#include "support/FrameHarnessText.h"

// The navigation bar's drawer and the cart list: rows follow the cart, a zero quantity blocks
// the checkout, the drawer opens with the first line and closes with the last.

namespace {

constexpr uint32_t RED = 0xFFFF0000, NAME = 0xFFF0F0F0;

// Steps three seconds in all. The layout runs after each step because DrawerHeight reads the
// placed size, which would otherwise lag behind the springs.
void Settle() {
    for (int i = 0; i < 30; ++i) {
        float seconds = 0.1f;
        IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &seconds, nullptr);
        FrameLayoutRun();
    }
}

// Returns 0 when the list has no rows, which the callers test before using the row.
uint32_t FirstRow(uint32_t list) {
    const uint32_t items = CtlViewGetPage(FrameGetChild(list, STORE_CART_LIST_CHILD_VIEW));
    return FrameGetRelated(items, FRAME_RELATION_CHILD_FIRST, 0);
}

uint32_t NameColor(uint32_t row) {
    uint32_t color = 0;
    FrameSendMsg(FrameGetChild(row, STORE_CART_ROW_CHILD_NAME), CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
    return color;
}

// The text is set before the row is notified, so the row's handler finds the new quantity in the
// field.
void Type(uint32_t row, const char16_t* text) {
    const uint32_t field = FrameGetChild(row, STORE_CART_ROW_CHILD_QUANTITY);
    CtlEditSetText(field, text);
    FrameNotifyParent(field, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
}

float DrawerHeight(uint32_t bar) {
    MathVec2 size = {};
    FrameGetPlacement(FrameGetChild(bar, STORE_NAV_CHILD_LIST), nullptr, &size, nullptr, nullptr);
    return size.y;
}

}  // namespace

TEST(StoreCartList, TheDrawerFollowsTheCartAndAZeroQuantityBlocksTheCheckout) {
    CStoreRig rig;
    const uint32_t bar = FrameCreate(rig.store, 0, 13, StoreNavBarProc, nullptr, nullptr);
    const MathVec2 pos = {0.0f, 0.0f}, size = {1000.0f, 60.0f};
    // The bar gets its rectangle before the first Settle, so the drawer is laid out within a known
    // width.
    FrameSetRect(bar, &pos, &size);
    const uint32_t list = FrameGetChild(bar, STORE_NAV_CHILD_LIST);
    const uint32_t barCheckout = FrameGetChild(bar, STORE_NAV_CHILD_CHECKOUT);
    const uint32_t listCheckout = FrameGetChild(list, STORE_CART_LIST_CHILD_CHECKOUT);
    Settle();
    EXPECT_FALSE(FrameIsEnabled(barCheckout));
    EXPECT_LE(DrawerHeight(bar), 10.0f);  // the panel's margins alone

    CartAdd(&rig.cart, 15);  // the first line opens the drawer
    Settle();
    EXPECT_NEAR(DrawerHeight(bar), STORE_NAV_DRAWER_H, 1.0f);
    EXPECT_TRUE(FrameIsEnabled(barCheckout));
    EXPECT_TRUE(FrameIsEnabled(listCheckout));
    const uint32_t row = FirstRow(list);
    ASSERT_TRUE(row);
    EXPECT_EQ(NameColor(row), NAME);

    // A quantity of zero keeps the line and its row, unlike the remove button below. The same row
    // turns red, blocks the checkout and recovers when 2 is typed.
    Type(row, u"0");
    EXPECT_EQ(CartGetQuantity(&rig.cart, 15), 0u);
    EXPECT_EQ(NameColor(row), RED);
    EXPECT_FALSE(FrameIsEnabled(listCheckout));
    Type(row, u"2");
    EXPECT_EQ(CartGetQuantity(&rig.cart, 15), 2u);
    EXPECT_EQ(NameColor(row), NAME);
    EXPECT_TRUE(FrameIsEnabled(listCheckout));

    // Empties the log, so that the check after the removal sees only that click.
    rig.Calls();
    FrameNotifyParent(FrameGetChild(row, STORE_CART_ROW_CHILD_REMOVE), 7, nullptr, nullptr);
    EXPECT_TRUE(rig.cart.m_lines.empty());
    EXPECT_EQ(rig.Calls(), "Click\n");
    // Both checkout buttons must already be off before any time passes; only the drawer needs the
    // Settle that follows.
    EXPECT_FALSE(FrameIsEnabled(barCheckout));
    EXPECT_FALSE(FrameIsEnabled(listCheckout));
    Settle();
    EXPECT_LE(DrawerHeight(bar), 10.0f);  // the panel's margins alone
}

TEST(StoreCartList, ARegionRemapRenamesTheRowInPlace) {
    CStoreRig rig;
    // The region is set before the product is added, so that product 8 goes into the cart as
    // region 2's variant. The remap under region 5 then turns it into 11.
    g_fakeStoreRegion = 2;
    CartAdd(&rig.cart, 8);
    // The list is created after the cart has its line, so the row has to come from the list's
    // creation and not from a later change to the cart.
    const uint32_t list = FrameCreate(rig.store, STORE_CART_LIST_STYLE_COMPACT, 5, StoreCartListProc, nullptr, nullptr);
    const uint32_t row = FirstRow(list);
    ASSERT_TRUE(row);
    g_fakeStoreRegion = 5;
    CartRemapVariants(&rig.cart);
    // The same frame id shows that the row was updated and not destroyed and built again, which
    // matters to code that holds on to a row.
    EXPECT_EQ(FirstRow(list), row);
    uint32_t product = 0;
    FrameSendMsg(row, STORE_CART_ROW_MSG_GET_PRODUCT, nullptr, &product);
    EXPECT_EQ(product, 11u);
    Array<char16_t> name;
    CtlTextGetCodedText(FrameGetChild(row, STORE_CART_ROW_CHILD_NAME), &name);
    // The coded name reads as the text number followed by empty braces, since the name takes no
    // arguments.
    EXPECT_EQ(FrameTestReadableText(name.Ptr()), std::to_string(ConstStoreGet(11)->nameText) + "{}");
    EXPECT_FALSE(FrameGetRelated(CtlViewGetPage(FrameGetChild(list, STORE_CART_LIST_CHILD_VIEW)),
                                 FRAME_RELATION_CHILD_NEXT, row));  // one row still
}
