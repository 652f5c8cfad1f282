// Steps of the install-folder choice shared by its files.
#pragma once

#include <cstdint>

// Makes path canonical (into out, and path when it passes), creates it with its missing
// parents and makes sure a file can be created in it. 0, or an error code of OsError.h
// (OS_ERROR_PATH_NOT_FOUND for an empty path). *createdTop (PATH_MAX_CHARS) is the
// outermost folder it created, empty when none.
uint32_t InPrepareFolder(uint32_t chars, char16_t* path, char16_t* out, char16_t* createdTop);
