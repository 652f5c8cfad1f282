#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTestHooks.h"

// The account's character list as a login would leave it, for whole-program pictures that
// show the select screen without an authentication server.
void GcTestSetCharacters(uint32_t count, const NetCharacterEntry* entries, const char16_t* current) {
    Array<NetCharacterEntry>* characters = GcApiCharacters();
    characters->SetCount(0);
    for (uint32_t i = 0; i < count; ++i) characters->Add(entries[i]);
    GcAccount* account = GcApiAccount();
    MemZero(account->characterName, sizeof(account->characterName));
    if (current) StrCopy(account->characterName, current, NET_CHARACTER_NAME_CHARS);
}
