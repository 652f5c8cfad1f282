// What the preference files share: the store paths that the loaders and defaults use
// (each compares, stores and, with flush, schedules the write of the preference's
// location), and the two storage forms of PrData. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Pref/Pref.h"

namespace IPref {

// Volatility of a change: the index of its write delay.
constexpr uint32_t PREF_VOLATILITY_NORMAL = 0;  // 3 s
constexpr uint32_t PREF_VOLATILITY_WINDOW = 1;  // 30 s

// Stores; flags, enumerations and windows post their UI notification when they change.
void StoreFlag(uint32_t pref, uint32_t value, bool flush);
void StoreEnumValue(uint32_t pref, uint32_t value, bool flush);  // by value; absent: index 0
void StoreEnumIndex(uint32_t pref, uint32_t index, bool flush);  // an index past the table: 0
void StoreString(uint32_t pref, const char16_t* text, bool flush);
// The common value path: clamp, compare, store, keep the stored form. True when it changed.
bool StoreValue(uint32_t pref, uint32_t value, bool flush);
void StoreWindow(uint32_t pref, const PrWindow& window, bool flush);
void StoreKeys(const uint32_t* keys, bool flush);  // KEYS bindings; not handed on
void HandKeysToFrame();
void ResetWindow(uint32_t pref, bool flush);

// The form a value is stored in (its mapping table's code), and setting from that form
// (an unknown code takes the first row).
uint32_t GetStoredValue(uint32_t pref);
void SetStoredValue(uint32_t pref, uint32_t code, bool flush);
uint32_t GetEnumIndex(uint32_t pref);

void ScheduleFlush(uint32_t location, uint32_t volatility);

}  // namespace IPref

// The local profile (archive file 3, section "Prefs").
void PrDataReadLocal();
void PrDataWriteLocal();
// Builds the record block of the account or character location, at most
// PREF_BLOCK_MAX_BYTES for the account.
void PrDataBuildBlock(uint32_t location, Array<uint8_t>* block);
// Builds and sends the block; false when it could not be sent.
bool PrDataWriteBlock(uint32_t location);
void PrDataReadBlock(uint32_t location, uint32_t bytes, const uint8_t* data);
// Brings a block of an older version up to the location's current version; false when it
// cannot be converted.
bool PrDataConvertBlock(uint32_t location, uint32_t bytes, const uint8_t* data, Array<uint8_t>* out);

constexpr uint16_t PREF_ACCT_VERSION = 8;
constexpr uint16_t PREF_CHAR_VERSION = 5;
// What the network client's send accepts.
constexpr uint32_t PREF_BLOCK_MAX_BYTES = 2048;
constexpr uint32_t PREF_LOCAL_FILE_ID = 3;
