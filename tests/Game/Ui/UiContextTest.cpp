#include "Game/Ui/UiContext.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Time.h"

// The context keeps its minutes until another account arrives.
TEST(UiContext, AnotherAccountRestartsTheMinutes) {
    UiContextCreate();
    UiContext* c = UiContextGet();
    const uint8_t zero[16] = {};
    uint8_t key[16] = {1, 2, 3};
    c->m_startMinute = c->m_lastReminderMinute = 5;
    UiContextSetAccount(zero);  // the same (zero) key: nothing changes
    EXPECT_EQ(c->m_startMinute, 5u);
    UiContextSetAccount(key);
    EXPECT_EQ(c->m_startMinute, TimeGetMinutes());
    EXPECT_EQ(c->m_lastReminderMinute, c->m_startMinute);
    EXPECT_EQ(c->m_accountKey[2], 3);
    UiContextDestroy();
    UiContextDestroy();  // a second stop finds nothing to do
}

TEST(UiContextDeath, OneAtATime) {
    EXPECT_DEATH(
        {
            UiContextCreate();
            UiContextCreate();
        },
        "s_context");
    EXPECT_DEATH(UiContextGet(), "s_context");
}
