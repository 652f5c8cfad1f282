#include "Game/Ui/Store/StoreError.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"

// The store's status line: its text from the creation parameter, its icon switched by the
// form, one image list shared by every line of the class (made at the class's load and
// released at its unload, when each test's frame system stops: the next test makes it anew).

namespace {

HFrameImageList IconList(uint32_t line) {
    HFrameImageList list = nullptr;
    CtlImageListGetImage(FrameGetChild(line, STORE_ERROR_CHILD_ICON), &list, nullptr);
    return list;
}

}  // namespace

TEST(StoreError, TextFromTheCreationParameterAndNoIconBeforeTheFirstSwitch) {
    CFrameHarness frames;
    const uint32_t text = 41001;
    uint32_t line = FrameCreate(1, 0, 3, StoreErrorLineProc, (void*)&text, nullptr);
    ASSERT_NE(line, 0u);
    Array<char16_t> coded;
    CtlTextGetCodedText(FrameGetChild(line, STORE_ERROR_CHILD_TEXT), &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "41001{}");
    EXPECT_EQ(IconList(line), nullptr);
}

TEST(StoreError, SwitchShowsFailureThenSuccessFromOneSharedList) {
    CFrameHarness frames;
    const uint32_t text = 41001;
    uint32_t first = FrameCreate(1, 0, 3, StoreErrorLineProc, (void*)&text, nullptr);
    uint32_t second = FrameCreate(1, 0, 4, StoreErrorLineProc, (void*)&text, nullptr);
    FrameSendMsg(first, STORE_ERROR_MSG_SET, (void*)1, nullptr);
    EXPECT_EQ(CtlImageListGetIndex(FrameGetChild(first, STORE_ERROR_CHILD_ICON)), STORE_ERROR_IMAGE_FAILED);
    FrameSendMsg(first, STORE_ERROR_MSG_SET, nullptr, nullptr);
    EXPECT_EQ(CtlImageListGetIndex(FrameGetChild(first, STORE_ERROR_CHILD_ICON)), STORE_ERROR_IMAGE_OK);
    FrameSendMsg(second, STORE_ERROR_MSG_SET, (void*)1, nullptr);

    // Each line holds a handle of the class's one list.
    for (uint32_t line : {first, second}) {
        HFrameImageList list = IconList(line);
        ASSERT_NE(list, nullptr);
        HandleClose(HandleOf(list));
    }
}
