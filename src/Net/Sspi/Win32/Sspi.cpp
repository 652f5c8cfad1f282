#include "Net/Sspi/Win32/Sspi.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

// Status codes of the security interface, which a step's result comes from.
constexpr uint32_t SSPI_SEC_E_OK = 0;
constexpr uint32_t SSPI_SEC_I_CONTINUE_NEEDED = 0x00090312;
constexpr uint32_t SSPI_SEC_E_LOGON_DENIED = 0x8009030C;
constexpr uint32_t SSPI_SEC_E_SECPKG_NOT_FOUND = 0x80090305;

// The status every call of the interface gets here: no package is installed.
constexpr uint32_t SSPI_STATUS_ABSENT = SSPI_SEC_E_SECPKG_NOT_FOUND;

uint32_t SspiStepResult(uint32_t status, bool* complete) {
    *complete = status == SSPI_SEC_E_OK;
    switch (status) {
        case SSPI_SEC_E_OK:
        case SSPI_SEC_I_CONTINUE_NEEDED: return SSPI_RESULT_OK;
        case SSPI_SEC_E_LOGON_DENIED: return SSPI_RESULT_LOGON_DENIED;
        default: return SSPI_RESULT_FAILED;
    }
}

}  // namespace

CSspiContext* SspiCreate(const char* packageName, bool outbound) { return new CSspiContext(packageName, outbound); }

CSspiContext::CSspiContext(const char* packageName, bool outbound)
    : m_packageName(StrDupA(packageName ? packageName : "")), m_outbound(outbound) {}

CSspiContext::~CSspiContext() { MemFree(m_packageName); }

// No package, no credentials: nothing given here (a password included) is kept.
uint32_t CSspiContext::AcquireCredentials(const char*, uint32_t, const char*, uint32_t, const char*, uint32_t) {
    return SSPI_RESULT_FAILED;
}

uint32_t CSspiContext::AcquireDefaultCredentials() { return AcquireCredentials(nullptr, 0, nullptr, 0, nullptr, 0); }

uint32_t CSspiContext::Step(const uint8_t*, uint32_t, Array<uint8_t>* output, bool* complete) {
    ASSERT(output);
    ASSERT(complete);
    output->SetCount(0);
    return SspiStepResult(SSPI_STATUS_ABSENT, complete);
}

uint32_t CSspiContext::GetUserName(Array<char>* name) {
    name->SetCount(0);
    return SSPI_RESULT_FAILED;
}

uint32_t CSspiContext::GetContextKey(Array<uint8_t>* key) {
    key->SetCount(0);
    return SSPI_RESULT_NO_KEY;
}
