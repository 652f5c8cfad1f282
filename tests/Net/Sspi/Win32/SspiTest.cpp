#include "Net/Sspi/Win32/Sspi.h"

#include <gtest/gtest.h>

// Without a security package interface every call gives its failure result, and a step
// leaves no token behind for the web login to send.
TEST(Sspi, WithoutPackagesEveryCallFails) {
    CSspiContext* context = SspiCreate("NTLM", true);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->AcquireDefaultCredentials(), (uint32_t)SSPI_RESULT_FAILED);
    EXPECT_EQ(context->AcquireCredentials("alice", 5, "CORP", 4, "secret", 6), (uint32_t)SSPI_RESULT_FAILED);
    Array<uint8_t> token;
    token.Append("stale", 5);
    bool complete = true;
    const uint8_t input[] = {1, 2, 3};
    EXPECT_EQ(context->Step(input, sizeof(input), &token, &complete), (uint32_t)SSPI_RESULT_FAILED);
    EXPECT_EQ(token.Count(), 0u);
    EXPECT_FALSE(complete);
    Array<char> name;
    EXPECT_EQ(context->GetUserName(&name), (uint32_t)SSPI_RESULT_FAILED);
    Array<uint8_t> key;
    EXPECT_EQ(context->GetContextKey(&key), (uint32_t)SSPI_RESULT_NO_KEY);
    delete context;
}
