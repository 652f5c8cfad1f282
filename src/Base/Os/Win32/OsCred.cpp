/*
 * Keeps one login in the platform's secret store under a target made from the product name,
 * translating between 16-bit text and the store's UTF-8 user name and byte secret. Read, write and
 * delete each build the target, make one store call, log an unexpected result and report through
 * the callback on the calling thread. Plain copies of the password made here are wiped after use.
 */
#include "Base/Os/Win32/OsCred.h"

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Platform/Secret/Secret.h"

// The user name fits the record's 513 characters and terminator.
static const uint32_t OS_CRED_USER_CHARS = 514;

// The credential target: the product name in UTF-8.
static void OsCredTarget(char (&target)[64]) { StrUnicodeToUtf8(target, ProductGetName(), sizeof(target)); }

// A missing login is an ordinary answer and is not logged.
static void OsCredLogResult(const char* call, uint32_t result) {
    if (result != SECRET_OK && result != SECRET_NOT_FOUND)
        LOG_ONCE_A(LOG_DEBUG, "Credential %s: %s (%s)", call, SecretResultName(result), SecretGetBackendName());
}

void OsCredRead(OsCredReadProc proc, void* param) {
    ASSERT(proc);
    char target[64];
    OsCredTarget(target);
    SecretLogin login;
    uint32_t result = SecretRead(target, &login);
    OsCredLogResult("read", result);
    // The secret is 16-bit text, so an odd byte count cannot be whole characters.
    bool usable = result == SECRET_OK && login.secretBytes && !(login.secretBytes & 1);
    if (usable) {
        char16_t user[OS_CRED_USER_CHARS];
        StrUtf8ToUnicode(user, login.user, arrsize(user));
        // The record points into this function's own buffers, so it is valid only during the
        // callback.
        OsCredLogin record = {user, login.secret, login.secretBytes};
        proc(&record, param);
    }
    // Runs after a failed or unusable read too, and before the null callback.
    MemClearBytes(login.secret, sizeof(login.secret));
    if (!usable) proc(nullptr, param);
}

bool OsCredWrite(const char16_t* userName, const char16_t* password, OsCredResultProc proc, void* param) {
    ASSERT(userName);
    ASSERT(password);
    char target[64];
    OsCredTarget(target);
    bool success = false;
    char user[SECRET_USER_BYTES];
    uint32_t chars = StrLen(password);
    // A login too long for the store is refused whole, since a shortened name or password would be
    // saved as a wrong one. The callback still runs, with false.
    if (StrLen(userName) < OS_CRED_USER_CHARS && StrUtf8Size(userName) <= sizeof(user) &&
        chars <= SECRET_MAX_BYTES / 2) {
        StrUnicodeToUtf8(user, userName, sizeof(user));
        uint8_t secret[SECRET_MAX_BYTES];
        // Low byte first whatever the processor's order: 'A' (0x0041) is stored as 41 00.
        for (uint32_t i = 0; i < chars; ++i) ByteStoreLe16(secret + 2 * i, password[i]);
        uint32_t result = SecretWrite(target, user, secret, chars * 2);
        MemClearBytes(secret, sizeof(secret));
        OsCredLogResult("write", result);
        success = result == SECRET_OK;
    }
    if (proc) proc(success, param);
    return success;
}

void OsCredDelete(OsCredResultProc proc, void* param) {
    char target[64];
    OsCredTarget(target);
    uint32_t result = SecretDelete(target);
    OsCredLogResult("delete", result);
    // Nothing saved is what a delete is for: a login never saved is no failure.
    if (proc) proc(result == SECRET_OK || result == SECRET_NOT_FOUND, param);
}
