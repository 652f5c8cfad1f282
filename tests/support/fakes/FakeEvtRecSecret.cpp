/*
 * Keeps the balance of secret entries begun and ended, which should be zero when nothing is open.
 */
#include "support/fakes/FakeEvtRecSecret.h"

#include "Engine/Event/EvtRec.h"

namespace {
int32_t s_secretEntries;
}  // namespace

void EvtRecSecretEntryBegin() { ++s_secretEntries; }
void EvtRecSecretEntryEnd() { --s_secretEntries; }

int32_t FakeEvtRecSecretEntriesOpen() { return s_secretEntries; }
