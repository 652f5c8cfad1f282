// The UI context: the logged-in account's key and the minute play began, which outlive the
// screens (the played-time reminder reads them). One, from the UI start to the UI stop.
// Interactive thread only.
#pragma once

#include <cstdint>

struct UiContext {
    uint8_t m_accountKey[16];       // zero until an account's characters were listed
    uint32_t m_startMinute;         // when the context began or the account changed
    uint32_t m_lastReminderMinute;  // of the last played-time reminder
};

// Fatal "!s_context" for a second one; it makes the game view's context with it.
void UiContextCreate();
void UiContextDestroy();    // none: nothing
UiContext* UiContextGet();  // fatal "s_context" without one
// Another account: the game view's context is reset, the key stored and both minutes are now.
void UiContextSetAccount(const uint8_t key[16]);
