/*
 * Checks the text given for an error code and the mapping from errno values to the layer's codes.
 * A text must be non-empty, on one line and cut to fit the buffer together with its terminator,
 * and a buffer of no characters is fatal.
 */
#include "Base/Os/Win32/OsError.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"

namespace {

TEST(OsError, TextsAreOneLine) {
    // 99999 has no text of its own and falls back to one that contains the number.
    const uint32_t CODES[] = {OS_ERROR_SUCCESS,     OS_ERROR_FILE_NOT_FOUND, OS_ERROR_ACCESS_DENIED,
                              OS_ERROR_DISK_FULL,   OS_ERROR_ALREADY_EXISTS, OS_ERROR_DIR_NOT_EMPTY,
                              OS_ERROR_GEN_FAILURE, OS_ERROR_TIMEOUT,        99999};
    for (uint32_t code : CODES) {
        SCOPED_TRACE(code);
        char16_t text[256];
        OsGetErrorText(code, text, arrsize(text));
        EXPECT_GT(StrLen(text), 0u);
        EXPECT_FALSE(StrChr(text, u'\n') || StrChr(text, u'\r'));
    }
    char16_t text[256];
    OsGetErrorText(99999, text, arrsize(text));
    EXPECT_EQ(CallLogUtf8(text), "Unknown error 99999");
    OsGetErrorText(OS_ERROR_FILE_NOT_FOUND, text, 5);  // cut, still terminated
    EXPECT_EQ(StrLen(text), 4u);
}

TEST(OsError, ErrnoValuesMapToTheLayersCodes) {
    struct MapCase {
        int err;
        uint32_t code;
    };
    // ENOSPC and EDQUOT share one code, while EPROTO, which has no counterpart among the codes,
    // falls back to the general failure.
    const MapCase CASES[] = {{ENOENT, OS_ERROR_FILE_NOT_FOUND}, {EACCES, OS_ERROR_ACCESS_DENIED},
                             {EEXIST, OS_ERROR_ALREADY_EXISTS}, {ENOSPC, OS_ERROR_DISK_FULL},
                             {EDQUOT, OS_ERROR_DISK_FULL},      {ENOTEMPTY, OS_ERROR_DIR_NOT_EMPTY},
                             {EPROTO, OS_ERROR_GEN_FAILURE}};
    for (const MapCase& c : CASES) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(OsErrorFromErrno(c.err), c.code);
    }
}

TEST(OsErrorDeathTest, NoRoomIsFatal) {
    // Zero characters leave no room even for the terminator.
    char16_t out[4];
    EXPECT_DEATH(OsGetErrorText(0, out, 0), "Assertion: chars");
}

}  // namespace
