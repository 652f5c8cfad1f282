/*
 * Stands in for the installer calls, logging each one and taking its answers from g_fake or a
 * fixed path.
 */
#include "Base/Os/Win32/Install/In.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/fakes/Fakes.h"

void InInstallInit(const char* const[15], const Guid&) { CallLogAdd("InInstallInit"); }

// The size comes before the buffer here, the reverse of InGetUserDataPath. An empty path is still
// copied out, and the result is then false.
bool InGetInstallPath(uint32_t chars, char16_t* out) {
    CallLogAdd("InGetInstallPath");
    StrCopy(out, g_fake.installPath.c_str(), chars);
    return !g_fake.installPath.empty();
}

void InGetUserDataPath(char16_t* out, uint32_t chars) {
    CallLogAdd("InGetUserDataPath");
    StrCopy(out, u"/tmp/TorvaneTestUserData", chars);
}

bool InIsAdmin() {
    CallLogAdd("InIsAdmin");
    return g_fake.isAdmin;
}

void InUninstall() { CallLogAdd("InUninstall"); }
void InRelaunchElevated() { CallLogAdd("InRelaunchElevated"); }
