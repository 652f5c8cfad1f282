/*
 * Answers preference reads from one map per kind, which tests fill directly or through the
 * setters. The flag, value and enumeration setters compare with the current read, store, then
 * broadcast, so a listener already reads the new value and an unchanged one causes no message.
 * Strings and key bindings are stored without a broadcast; key stores are counted instead.
 */
#include "support/fakes/FakeUiPrefs.h"

#include "Engine/Frame/Frame.h"
#include "Game/Const/Const.h"
#include "Game/Pref/Pref.h"

FakeUiPrefKnobs g_fakeUiPrefs;

namespace {

uint32_t Read(const std::map<uint32_t, uint32_t>& table, uint32_t pref) {
    auto found = table.find(pref);
    return found == table.end() ? 0 : found->second;
}

}  // namespace

void PrResetServerPrefs() { g_fakeUiPrefs.accountBlocks = 0; }
void PrLoadAccountData(uint32_t, const void*) { ++g_fakeUiPrefs.accountBlocks; }

uint32_t PrGetFlag(uint32_t pref) { return Read(g_fakeUiPrefs.flags, pref); }
uint32_t PrGetEnum(uint32_t pref) { return Read(g_fakeUiPrefs.enums, pref); }
uint32_t PrGetValue(uint32_t pref) { return Read(g_fakeUiPrefs.values, pref); }

// The pointer is into the stored string, so it must not be kept across a later change of that
// pref.
const char16_t* PrGetString(uint32_t pref) {
    auto found = g_fakeUiPrefs.strings.find(pref);
    return found == g_fakeUiPrefs.strings.end() ? u"" : found->second.c_str();
}

void PrSetFlag(uint32_t pref, uint32_t value) {
    // Folding to 0 or 1 comes before the comparison, so setting 5 over a stored 1 counts as
    // unchanged.
    value = value ? 1 : 0;
    if (PrGetFlag(pref) == value) return;
    g_fakeUiPrefs.flags[pref] = value;
    PrNotify notify = {pref, value};
    FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &notify, nullptr);
}

void PrSetValue(uint32_t pref, uint32_t value) {
    if (PrGetValue(pref) == value) return;
    g_fakeUiPrefs.values[pref] = value;
    PrNotify notify = {pref, value};
    FrameBroadcastMsg(UI_MSG_PREF_VALUE_CHANGED, &notify, nullptr);
}

void PrSetEnum(uint32_t pref, uint32_t value) {
    if (PrGetEnum(pref) == value) return;
    g_fakeUiPrefs.enums[pref] = value;
    PrNotify notify = {pref, value};
    FrameBroadcastMsg(UI_MSG_PREF_ENUM_CHANGED, &notify, nullptr);
}

// As the store: at most PREF_STRING_CHARS - 1 characters, not posted.
void PrSetString(uint32_t pref, const char16_t* text) {
    std::u16string stored(text);
    if (stored.size() > PREF_STRING_CHARS - 1) stored.resize(PREF_STRING_CHARS - 1);
    g_fakeUiPrefs.strings[pref] = stored;
}

// --- The options pages ----------------------------------------------------------------------

// As the store: the fixed stages, then bloom HD, FXAA and ambient occlusion by their flags.
uint32_t PrGetPostProcessMask() {
    // The base 29 is 16 + 8 + 4 + 1, which leaves 2, 32 and 64 to the flags; with FXAA alone the
    // mask is 61.
    return 29 | (PrGetFlag(PREF_FLAG_POST_PROC_BLOOM_HD) ? 2 : 0) | (PrGetFlag(PREF_FLAG_POST_PROC_FXAA) ? 32 : 0) |
           (PrGetFlag(PREF_FLAG_POST_PROC_SSAO) ? 64 : 0);
}

// Fills only the missing tail: with two keys set, entries from 2 up get their own index. A later
// PrSetKeys can move the buffer, so the pointer should be fetched again after it.
const uint32_t* PrGetKeys() {
    // Unset: every key unbound (its own code).
    if (g_fakeUiPrefs.keys.size() != KEYS)
        for (uint32_t k = (uint32_t)g_fakeUiPrefs.keys.size(); k < KEYS; ++k) g_fakeUiPrefs.keys.push_back(k);
    return g_fakeUiPrefs.keys.data();
}

void PrSetKeys(const uint32_t* keys, uint32_t count) {
    g_fakeUiPrefs.keys.assign(keys, keys + count);
    ++g_fakeUiPrefs.keyStores;
}
