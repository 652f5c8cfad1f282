#include "Base/Os/Win32/OsError.h"

#include <cerrno>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

static thread_local uint32_t s_lastError;

void OsSetLastError(uint32_t error) { s_lastError = error; }
uint32_t OsGetLastError() { return s_lastError; }

namespace {

struct ErrorPair {
    uint32_t code;
    int err;
};

// One table serves both directions: errno to code takes the first row with that errno,
// code to errno (for the message text) the first row with that code.
constexpr ErrorPair ERROR_PAIRS[] = {
    {OS_ERROR_SUCCESS, 0},
    {OS_ERROR_FILE_NOT_FOUND, ENOENT},
    {OS_ERROR_PATH_NOT_FOUND, ENOTDIR},
    {OS_ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {OS_ERROR_TOO_MANY_OPEN_FILES, ENFILE},
    {OS_ERROR_ACCESS_DENIED, EACCES},
    {OS_ERROR_ACCESS_DENIED, EPERM},
    {OS_ERROR_ACCESS_DENIED, EISDIR},  // a directory where a file was meant, as the file calls report it
    {OS_ERROR_INVALID_HANDLE, EBADF},
    {OS_ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {OS_ERROR_NOT_SAME_DEVICE, EXDEV},
    {OS_ERROR_WRITE_PROTECT, EROFS},
    {OS_ERROR_GEN_FAILURE, EFAULT},
    {OS_ERROR_SHARING_VIOLATION, EWOULDBLOCK},
    {OS_ERROR_NOT_SUPPORTED, EOPNOTSUPP},
    {OS_ERROR_INVALID_PARAMETER, EINVAL},
    {OS_ERROR_BROKEN_PIPE, EPIPE},
    {OS_ERROR_DISK_FULL, ENOSPC},
    {OS_ERROR_DISK_FULL, EDQUOT},
    {OS_ERROR_INSUFFICIENT_BUFFER, ERANGE},
    {OS_ERROR_INVALID_NAME, EILSEQ},
    {OS_ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {OS_ERROR_BUSY, EBUSY},
    {OS_ERROR_ALREADY_EXISTS, EEXIST},
    {OS_ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {OS_ERROR_IO_DEVICE, EIO},
    {OS_ERROR_NOT_FOUND, ESRCH},
    {OS_ERROR_TIMEOUT, ETIMEDOUT},
    {OS_ERROR_CANT_RESOLVE_FILENAME, ELOOP},
};

}  // namespace

uint32_t OsErrorFromErrno(int err) {
    for (const ErrorPair& p : ERROR_PAIRS)
        if (p.err == err) return p.code;
    return OS_ERROR_GEN_FAILURE;
}

void OsGetErrorText(uint32_t error, char16_t* dst, uint32_t dstChars) {
    ASSERT_TEXT(dstChars, "chars");
    ASSERT(dst);
    const char* text = nullptr;
    char buffer[256];
    for (const ErrorPair& p : ERROR_PAIRS) {
        if (p.code != error) continue;
        text = strerror_r(p.err, buffer, sizeof(buffer));  // the GNU form: returns the text
        break;
    }
    if (!text) {
        StrPrintfA(buffer, sizeof(buffer), "Unknown error %u", error);
        text = buffer;
    }
    StrUtf8ToUnicode(dst, text, dstChars);
    for (char16_t* c = dst; *c; ++c)
        if (*c == u'\r' || *c == u'\n') *c = u' ';
}
