#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/GcTestSupport.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "UiAuthTestSupport.h"
#include "support/InChild.h"
#include "support/fakes/FakePortalWeb.h"

// The district selector's counts on the real network client against the fake
// authentication server: opening the list asks once, the server's counts fill it, and an
// answer younger than 31 s is used without asking again.

using namespace GcTest;

namespace {

constexpr uint32_t T0 = 500000;
constexpr uint16_t MSG_DISTRICT_COUNTS = 11, MSG_DISTRICTS = 26, MSG_RESULT = 3;

uint32_t Count(uint32_t list, uint32_t kind) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i)
        n += UiDistrictItemUnpack(CtlDropListGetItemValue(list, i)).kind == kind;
    return n;
}

}  // namespace

TEST(UiDistrictAuth, CountsAskedOncePerThirtyOneSeconds) {
    EXPECT_IN_CHILD({
        UiAuthSession session(T0);
        FakeGcServer& auth = session.auth;
        g_fakePortal.session = true;  // the player logged in through the web login

        const uint32_t mission = ServedMission();
        ASSERT_LT(mission, UI_DISTRICT_MISSION_NONE);
        const uint32_t selector = FrameCreate(0, 0, 0, UiCtlDistrictProc, nullptr, nullptr);
        const uint32_t list = FrameGetChild(selector, UI_CTL_DISTRICT_CHILD_LIST);
        UiDistrict d = {mission, 0, 0, 1};
        FrameSendMsg(selector, UI_CTL_DISTRICT_MSG_SET, &d, nullptr);
        auto open = [list] { FrameNotifyParent(list, CTL_DROP_LIST_NOTIFY_OPENED, nullptr, nullptr); };

        open();
        FakeGcMessage asked = NextRequest(&auth);
        ASSERT_EQ(asked.id, MSG_DISTRICT_COUNTS);
        ASSERT_EQ(asked.values.size(), 4u);  // transaction, connect kind, territory, mission
        EXPECT_EQ(asked.values[1], UiGameGetConnectKind(mission));
        EXPECT_EQ(asked.values[2], 0u);
        EXPECT_EQ(asked.values[3], mission);
        EXPECT_FALSE(FrameIsEnabled(list));
        // One {language, players} pair, counted by a byte: language 0 has three districts.
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_DISTRICTS).U32(asked.values[0]).Int(1, 1).Int(0, 1).Int(3, 1)));
        ASSERT_TRUE(auth.Send(FakeGcWriter(MSG_RESULT).U32(asked.values[0]).U32(0)));
        ASSERT_TRUE(FakeAppWaitFor(NET_RESULT_DISTRICT_COUNTS));
        EXPECT_TRUE(FrameIsEnabled(list));
        EXPECT_TRUE(CtlDropListIsOpen(list));
        EXPECT_EQ(Count(list, UI_DISTRICT_ITEM_NUMBERED), 3u);

        // 30 s later the answer is used as it is: nothing goes to the server.
        FrameSendMsg(list, CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        TimeTestSetProcessMs(true, T0 + 30000);
        open();
        Frame();
        EXPECT_TRUE(FrameIsEnabled(list));  // no request, so nothing awaited
        EXPECT_TRUE(CtlDropListIsOpen(list));
        // At 31 s the list asks again.
        FrameSendMsg(list, CTL_DROP_LIST_MSG_CLOSE, nullptr, nullptr);
        TimeTestSetProcessMs(true, T0 + 31000);
        open();
        FakeGcMessage again = NextRequest(&auth);
        EXPECT_EQ(again.id, MSG_DISTRICT_COUNTS);
        EXPECT_FALSE(FrameIsEnabled(list));

        FrameDestroy(selector);
    });
}
