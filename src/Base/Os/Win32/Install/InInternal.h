// What the installer's files share: the strings, the registry folder, the running
// executable's path and the folder helpers.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Path.h"

// The product's display name: install string 0 in 16 bits (at most 260 characters); empty
// before InInstallInit.
const char16_t* IInStrGetLocalizedGameName();

// A value of the product's key ("Software\Ostrelan\<product>"), from the user root first,
// then the machine root. Returns where it was found: 2 the user root, 1 the machine root, 0
// nowhere (out empty). Fails "s_registryFolder[0]" before InInstallInit.
uint32_t InReadRegString(const char16_t* valueName, uint32_t chars, char16_t* out);

namespace IIn {

constexpr uint32_t ROOT_NONE = 0;
constexpr uint32_t ROOT_MACHINE = 1;
constexpr uint32_t ROOT_USER = 2;

const char16_t* RegistryFolder();  // asserts "s_registryFolder[0]"
// The product's Game Explorer identifier as text.
void GameIdText(char16_t* out, uint32_t chars);
// The running executable's full path (or the test's).
void GetExePath(uint32_t chars, char16_t* out);

// Creates a folder with its missing parents. 0, or an error code of OsError.h. *createdTop
// (PATH_MAX_CHARS) is the outermost folder the call created, empty when it created none.
uint32_t CreateFolders(const char16_t* path, char16_t* createdTop);
// Removes the folder when it is empty, and each parent up to createdTop that becomes empty:
// only what was created is taken away again (an empty createdTop removes the folder alone).
void RemoveCreatedFolders(const char16_t* path, const char16_t* createdTop);

// A name made safe as one file name: '/' and '\' become '-', control characters are left
// out; false when nothing usable remains ("", "." or "..").
bool SafeFileName(const char16_t* name, char16_t* out, uint32_t chars);

}  // namespace IIn
