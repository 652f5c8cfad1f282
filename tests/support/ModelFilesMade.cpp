/*
 * Records the archive file id of each wrapped model creation, then passes the call on unchanged.
 * The linker's --wrap option sends callers to the __wrap_ function and binds __real_ to the
 * engine's own.
 */
#include "support/ModelFilesMade.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Model/Model.h"

namespace {

std::vector<uint32_t> s_files;

}  // namespace

extern "C" {
HModel __real__Z19ModelCreateFromFilePKDsPKfjPKP12HGrTexture__(const char16_t* file, const float* position,
                                                               uint32_t flags, HGrTexture const* textures);
HModel __wrap__Z19ModelCreateFromFilePKDsPKfjPKP12HGrTexture__(const char16_t* file, const float* position,
                                                               uint32_t flags, HGrTexture const* textures) {
    // Recorded before the real call, so a creation that fails is listed too.
    s_files.push_back(ExtractArchiveFileId(file, nullptr));
    return __real__Z19ModelCreateFromFilePKDsPKfjPKP12HGrTexture__(file, position, flags, textures);
}
}

std::vector<uint32_t> ModelFilesMadeTake() {
    std::vector<uint32_t> files;
    files.swap(s_files);
    return files;
}
