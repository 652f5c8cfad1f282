// Security contexts over the system's security packages, which the web login uses as a
// client of the package "NTLM" to log Windows domain accounts in. This system has no
// security package interface: a context gives the interface's failure results (credentials
// are never acquired, no step succeeds), and the web login ends as it does where the
// package is missing. A context is used by one caller at a time; the caller deletes it.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// Results of the context's calls.
enum SspiResult : uint32_t {
    SSPI_RESULT_OK = 0,             // a step to continue, or done
    SSPI_RESULT_LOGON_DENIED = 11,  // the package refused the account
    SSPI_RESULT_FAILED = 48,        // any other failure
    SSPI_RESULT_NO_KEY = 51,        // the context has no key
};

class CSspiContext {
public:
    // Credentials of the account given (8-bit strings, any of them may be null), or of
    // the logged-on user when none is; outbound or inbound as the context.
    virtual uint32_t AcquireCredentials(const char* user, uint32_t userChars, const char* domain, uint32_t domainChars,
                                        const char* password, uint32_t passwordChars);
    virtual uint32_t AcquireDefaultCredentials();
    // One step of the exchange: *output receives the token for the peer (empty when
    // there is none); *complete is true once the context is established.
    virtual uint32_t Step(const uint8_t* inputToken, uint32_t inputBytes, Array<uint8_t>* output, bool* complete);
    virtual uint32_t GetUserName(Array<char>* name);  // terminated
    virtual uint32_t GetContextKey(Array<uint8_t>* key);
    virtual ~CSspiContext();

private:
    friend CSspiContext* SspiCreate(const char* packageName, bool outbound);
    CSspiContext(const char* packageName, bool outbound);

    char* m_packageName;  // owned copy
    uint32_t m_outbound;  // nonzero: the client side, which initiates
};

CSspiContext* SspiCreate(const char* packageName, bool outbound);
