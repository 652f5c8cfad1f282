// The registry: keys holding named text and number values, in two roots. Here it is a store
// of folders and files: a key is a folder, its values one file in it. The machine root is
// the first folder of $XDG_CONFIG_DIRS (default /etc/xdg) joined with "Torvane", shared by
// every user and normally writable only by the administrator; the user root is
// $XDG_CONFIG_HOME/Torvane (default ~/.config/Torvane). Key names use '\' or '/' between
// parts (empty parts are skipped) and compare exactly; a name with a part "." or ".." is
// refused, so no key lies outside its root.
// Threads: any; calls on one key are not locked against each other (each call reads or
// rewrites the key's value file whole, and a rewrite replaces the file in one step).
// Failures are reported only through results (null key, false, empty text); nothing is
// logged. Not here: other value types, security descriptors, change notification.
#pragma once

#include <cstdint>

struct OsRegKeyObj;
typedef OsRegKeyObj* HOsRegKey;

// The two roots. They are never closed.
extern const HOsRegKey OS_REG_LOCAL_MACHINE;
extern const HOsRegKey OS_REG_CURRENT_USER;

// Access rights, with their Windows values. A key opened or created with any of the write
// rights needs a writable folder: without one the open fails.
constexpr uint32_t OS_REG_KEY_SET_VALUE = 0x0002;
constexpr uint32_t OS_REG_KEY_CREATE_SUB_KEY = 0x0004;
constexpr uint32_t OS_REG_KEY_READ = 0x20019;
constexpr uint32_t OS_REG_KEY_WRITE = 0x20006;
constexpr uint32_t OS_REG_KEY_ALL_ACCESS = 0xF003F;

// --- Keys ----------------------------------------------------------------------------------

// Opens an existing key below parent; null when it does not exist or the access is not
// granted. A null parent fails "key", a null name "keyName". The caller closes the key.
HOsRegKey OsRegOpenKey(HOsRegKey parent, const char16_t* keyName, uint32_t access);
// Opens or creates the key (with its missing parents); null on failure. Asserts as above.
HOsRegKey OsRegCreateKey(HOsRegKey parent, const char16_t* keyName, uint32_t access);
// Closes a key; null and the roots are ignored.
void OsRegCloseKey(HOsRegKey key);
// Deletes a key without subkeys, with its values: 0, or OS_ERROR_FILE_NOT_FOUND when it
// does not exist, OS_ERROR_ACCESS_DENIED when it has subkeys or may not be changed, or
// another error code of OsError.h. A null name fails "keyName"; a null parent gives
// OS_ERROR_INVALID_HANDLE.
uint32_t OsRegDeleteKey(HOsRegKey parent, const char16_t* keyName);

// --- Values --------------------------------------------------------------------------------
// A null key makes each of these do nothing (readers give empty text, 0 and false). A null
// value name fails "value".

void OsRegDeleteValue(HOsRegKey key, const char16_t* valueName);
// A text value into dst, cut to chars - 1 characters and always terminated; a number value,
// a missing value or an error give empty text. chars 0 fails "chars", a null dst "string".
void OsRegReadString(HOsRegKey key, const char16_t* valueName, uint32_t chars, char16_t* dst);
// A number value; otherwise *out = 0 and false. A null out fails "result".
bool OsRegReadDword(HOsRegKey key, const char16_t* valueName, uint32_t* out);
// Writes (replacing any value of that name); false when the key's folder cannot be
// written. A null text fails "string".
bool OsRegWriteString(HOsRegKey key, const char16_t* valueName, const char16_t* text);
bool OsRegWriteDword(HOsRegKey key, const char16_t* valueName, uint32_t number);

// The text value of "Software\<programName>" from the machine root, else from the user
// root; empty when neither key opens. Null arguments fail "programName", "valueName",
// "dest"; chars 0 fails "chars".
void OsRegReadProgramString(const char16_t* programName, const char16_t* valueName, uint32_t chars, char16_t* dst);
