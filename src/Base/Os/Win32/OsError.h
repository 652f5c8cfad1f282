// Error codes of the operating-system layer. The wrappers of this layer report failure
// with the Windows error numbers that the callers compare against and print, so the
// system's own error values (errno) never leave the layer. Each thread has its own last
// error, set by a failing wrapper and left as it was by a successful one.
#pragma once

#include <cstdint>

// Sets / returns the calling thread's last error.
void OsSetLastError(uint32_t error);
uint32_t OsGetLastError();

// The error of a failed system call: the one translation of errno into the codes below
// (a value with no code of its own gives OS_ERROR_GEN_FAILURE).
uint32_t OsErrorFromErrno(int err);

// The system's message text for an error code of this layer, on one line: carriage returns
// and line feeds become spaces. dstChars 0 fails "chars". Any thread.
void OsGetErrorText(uint32_t error, char16_t* dst, uint32_t dstChars);

// The codes, with their Windows values.
constexpr uint32_t OS_ERROR_SUCCESS = 0;
constexpr uint32_t OS_ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t OS_ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t OS_ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint32_t OS_ERROR_ACCESS_DENIED = 5;
constexpr uint32_t OS_ERROR_INVALID_HANDLE = 6;
constexpr uint32_t OS_ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t OS_ERROR_NOT_SAME_DEVICE = 17;
constexpr uint32_t OS_ERROR_NO_MORE_FILES = 18;
constexpr uint32_t OS_ERROR_WRITE_PROTECT = 19;
constexpr uint32_t OS_ERROR_GEN_FAILURE = 31;
constexpr uint32_t OS_ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t OS_ERROR_NOT_SUPPORTED = 50;
constexpr uint32_t OS_ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t OS_ERROR_BROKEN_PIPE = 109;
constexpr uint32_t OS_ERROR_DISK_FULL = 112;
constexpr uint32_t OS_ERROR_INSUFFICIENT_BUFFER = 122;
constexpr uint32_t OS_ERROR_INVALID_NAME = 123;
constexpr uint32_t OS_ERROR_DIR_NOT_EMPTY = 145;
constexpr uint32_t OS_ERROR_BUSY = 170;
constexpr uint32_t OS_ERROR_ALREADY_EXISTS = 183;
constexpr uint32_t OS_ERROR_FILENAME_EXCED_RANGE = 206;
constexpr uint32_t OS_ERROR_IO_DEVICE = 1117;
constexpr uint32_t OS_ERROR_NOT_FOUND = 1168;
constexpr uint32_t OS_ERROR_TIMEOUT = 1460;
constexpr uint32_t OS_ERROR_CANT_RESOLVE_FILENAME = 1921;
