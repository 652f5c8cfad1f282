#include "Base/Os/Win32/OsPatch.h"

#include "Base/Rtl/Log.h"

// Executable images are never written or started by this program; the hand-over is logged.
int OsPatchApply(const void*, uint32_t bytes, const char16_t* exePath, uint32_t withImageSwitch) {
    LogMsg(LOG_ERROR, u"Patch hand-over not applied (%u bytes, %s, image switch %u)", bytes,
           exePath ? exePath : u"this program", withImageSwitch);
    return 0;
}
