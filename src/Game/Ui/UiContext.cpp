/*
 * Holds the single UI context and ties the district counts and the GmContext calls to its life.
 * They are created after it and destroyed before it, in reverse order.
 */
#include "Game/Ui/UiContext.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Game/Ui/UiScreens.h"

namespace {

UiContext* s_context;

void Restart(UiContext* c) { c->m_startMinute = c->m_lastReminderMinute = TimeGetMinutes(); }

}  // namespace

void UiContextCreate() {
    ASSERT(!s_context);
    s_context = new UiContext{};
    Restart(s_context);
    UiDistrictCountsCreate();
    GmContextCreate();
}

void UiContextDestroy() {
    // The stop follows a failed start too, which has destroyed it already.
    if (!s_context) return;
    GmContextDestroy();
    UiDistrictCountsDestroy();
    delete s_context;
    s_context = nullptr;
}

UiContext* UiContextGet() {
    ASSERT(s_context);
    return s_context;
}

void UiContextSetAccount(const uint8_t key[16]) {
    UiContext* c = UiContextGet();
    // Setting the same account again must change nothing, or the played time would start over and
    // the counts would be lost.
    if (!memcmp(c->m_accountKey, key, sizeof(c->m_accountKey))) return;
    DistrictCountsClear();
    GmContextReset();
    memcpy(c->m_accountKey, key, sizeof(c->m_accountKey));
    Restart(c);
}
