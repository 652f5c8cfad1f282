// The security package of the web login's domain accounts, playing NTLM from the knobs.
#include <cstring>

#include "Net/Sspi/Win32/Sspi.h"
#include "support/fakes/FakeWebLogin.h"

FakeSspiKnobs g_fakeSspi;

CSspiContext* SspiCreate(const char* packageName, bool outbound) { return new CSspiContext(packageName, outbound); }

CSspiContext::CSspiContext(const char* packageName, bool outbound) : m_packageName(nullptr), m_outbound(outbound) {
    // Kept in the knobs rather than the object, so a test can read the package after the context
    // is gone. The live count falls back to 0 once each context has been deleted.
    g_fakeSspi.package = packageName;
    ++g_fakeSspi.live;
}

CSspiContext::~CSspiContext() { --g_fakeSspi.live; }

uint32_t CSspiContext::AcquireCredentials(const char* user, uint32_t userChars, const char* domain,
                                          uint32_t domainChars, const char* password, uint32_t) {
    // A null pointer is stored as an empty string and its length ignored. The given length bounds
    // the copy, so the text needs no terminator.
    g_fakeSspi.user.assign(user ? user : "", user ? userChars : 0);
    g_fakeSspi.domain.assign(domain ? domain : "", domain ? domainChars : 0);
    g_fakeSspi.passwordGiven = password != nullptr;
    return g_fakeSspi.acquireResult;
}

// Passing nulls leaves user and domain empty and passwordGiven false, which is how a test tells
// default credentials from explicit ones.
uint32_t CSspiContext::AcquireDefaultCredentials() { return AcquireCredentials(nullptr, 0, nullptr, 0, nullptr, 0); }

// Each call records its input and hands out the next scripted token. Completion is decided before
// the token is taken, so it comes one call after the last token: with two tokens, calls one and
// two give output and call three gives none and completes.
uint32_t CSspiContext::Step(const uint8_t* inputToken, uint32_t inputBytes, Array<uint8_t>* output, bool* complete) {
    g_fakeSspi.inputs.push_back(std::string((const char*)inputToken, inputToken ? inputBytes : 0));
    output->SetCount(0);
    *complete = g_fakeSspi.tokens.empty();
    if (!g_fakeSspi.tokens.empty()) {
        output->Copy((const uint8_t*)g_fakeSspi.tokens.front().data(), (uint32_t)g_fakeSspi.tokens.front().size());
        g_fakeSspi.tokens.erase(g_fakeSspi.tokens.begin());
    }
    return SSPI_RESULT_OK;
}

uint32_t CSspiContext::GetUserName(Array<char>* name) {
    name->SetCount(0);
    return SSPI_RESULT_FAILED;
}

uint32_t CSspiContext::GetContextKey(Array<uint8_t>* key) {
    key->SetCount(0);
    return SSPI_RESULT_NO_KEY;
}
