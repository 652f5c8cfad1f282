#include "Base/Os/Win32/OsSysInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/utsname.h>
#include <unistd.h>

TEST(OsSysInfo, FillsWhatTheCrashReportReads) {
    OsSysInfo info;
    memset(&info, 0xCD, sizeof(info));
    OsGetSystemInfo(&info);
    EXPECT_EQ(info.version, 3);
    EXPECT_EQ(info.size, 180);
    EXPECT_EQ(info.logicalProcessors, (uint16_t)sysconf(_SC_NPROCESSORS_ONLN));
    for (char c : info.processorVendor) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << (int)c;
    EXPECT_NE(info.processorSignature, 0);
    EXPECT_LT(info.processorSignature, 0x1000);
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    char* end = nullptr;
    EXPECT_EQ(info.osMajor, strtoul(names.release, &end, 10));
    EXPECT_EQ(info.osMinor, strtoul(end + 1, nullptr, 10));
    // Fields the crash report does not read stay 0 until their sources hand them in.
    EXPECT_EQ(info.graphicsVendorId, 0u);
    EXPECT_EQ(info.soundSettings, 0u);
}
