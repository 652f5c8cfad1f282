#include "Base/Os/Win32/Install/In.h"

#include <cstdlib>

#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

// No installation is registered until the installer's store exists, so the program runs
// from wherever it was built or unpacked.

void InInstallInit(const char* const[15], const Guid&) {}

bool InGetInstallPath(uint32_t chars, char16_t* out) {
    if (chars) out[0] = 0;
    return false;
}

void InGetUserDataPath(char16_t* out, uint32_t chars) {
    ASSERT_TEXT(out, "userDataPath");
    ASSERT(chars);
    char16_t base[PATH_MAX_CHARS];
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/') {
        StrUtf8ToUnicode(base, dataHome, arrsize(base));
    } else {
        const char* home = getenv("HOME");
        StrUtf8ToUnicode(base, home && home[0] == '/' ? home : "/tmp", arrsize(base));
        PathCombine(base, base, u".local/share", arrsize(base));
    }
    PathCombine(out, base, ProductGetName(), chars);
}

bool InIsAdmin() { return true; }

void InUninstall() {}

void InRelaunchElevated() {}
