#include "Net/DiagLib/DiagLib.h"

#include "Base/Rtl/Log.h"

uint32_t DiagRun(const char16_t* logPath) {
    LogMsg(LOG_ERROR, u"Network diagnostics are not available (log %s)", logPath);
    return 0;
}
