// The account unlock kinds the windows show counts of: five kinds, each one account
// feature or two whose counts add up (the older and the newer record of the same unlock).
// Reads the account client's counts; no state. Game thread.
#pragma once

#include <cstdint>

constexpr uint32_t UI_ACCOUNT_UNLOCK_KINDS = 5;
constexpr uint32_t UI_ACCOUNT_UNLOCK_NONE = UI_ACCOUNT_UNLOCK_KINDS;  // a feature of no kind

// The kind of an account feature; UI_ACCOUNT_UNLOCK_NONE for any other feature (a server's
// feature id may be anything).
uint32_t UiAccountFeatureGetUnlockKind(uint32_t feature);
// What the account has left of a kind: the remaining counts of its features added. Fatal
// for a kind of UI_ACCOUNT_UNLOCK_KINDS or more ("kind < UI_ACCOUNT_UNLOCK_KINDS").
uint32_t UiAccountFeatureGetUnlockCount(uint32_t kind);
// The name text of a kind's first feature (both features of a kind share it). Fatal as above.
uint32_t UiAccountFeatureGetUnlockName(uint32_t kind);
