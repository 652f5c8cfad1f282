#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Download/DnInstallLeast.h"

// Least bodies of the installer calls until the installer module lands: the program stays
// where it runs, there are no discs, and nothing is installed.

void InGetDefaultInstallFolder(char16_t* out, uint32_t chars) { PathGetExeDir(out, chars); }

bool InGetCdPath(char16_t* out, uint32_t chars) {
    if (chars) out[0] = 0;
    return false;
}

void InSetChapterInstalled(uint32_t) {}

bool InCheckInstallFolder(const char16_t*) { return true; }

bool InInstall(const void*, uint32_t, const char16_t*, bool) {
    LogMsg(LOG_ERROR, u"Install: not available");
    return false;
}
