// The expansion of the stored chunks: its least form. Stored chunks are not expanded yet, so
// a model delivered only in stored form gets an expanded file without chunks and shows the
// placeholder; nothing counts as failed, so the download keeps the file.

#include "Engine/Model/Intern/MdlDecomp.h"

bool IMdlDecompBloat(HRiff, HRiff, HRiff) { return true; }
