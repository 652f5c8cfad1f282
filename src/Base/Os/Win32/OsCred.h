// The saved login in the user's credential store: one login under the program's product
// name, with the account name as the user name and the password as UTF-16 text without
// terminator (2 bytes a character, little-endian) as the secret. Any thread; the calls
// block while the store answers (a few seconds at most). Failure is reported only
// through the callbacks and results; where no store runs, nothing is ever saved.
#pragma once

#include <cstdint>

// What a read hands to its callback. secret holds secretBytes bytes (even, not zero); it
// is wiped as soon as the callback returns, so the callback copies what it keeps.
struct OsCredLogin {
    const char16_t* userName;
    const void* secret;
    uint32_t secretBytes;
};

typedef void (*OsCredReadProc)(const OsCredLogin* login, void* param);  // login null: none saved
typedef void (*OsCredResultProc)(bool success, void* param);

// Calls proc once, on the calling thread, with the saved login, or with null when there
// is none, its secret has an odd or zero size, or no store answers.
void OsCredRead(OsCredReadProc proc, void* param);
// Saves (or replaces) the login. With a proc, proc(success, param) is called as well.
bool OsCredWrite(const char16_t* userName, const char16_t* password, OsCredResultProc proc, void* param);
// Deletes the saved login; proc (when given) learns whether none is saved now: true when it
// was deleted or there was none, false when the store could not be asked.
void OsCredDelete(OsCredResultProc proc, void* param);
