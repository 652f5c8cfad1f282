// An empty data archive as the default one, for fuzz targets whose code asks the archive for
// files and must find none: made once in a fresh temporary folder, with the executive's I/O
// engine it reads through, and closed and removed at exit.
#pragma once

// Call it once, in the default context, before the target makes a context of its own.
void FuzzArchiveOpenEmpty(const char* name);
