// The string files of each language set as archive file id paths.
#include "Base/Rtl/Exe/File.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The ids as archive file id paths, made once.
struct TextFilePaths {
    char16_t paths[CONST_TEXT_LANGUAGES][CONST_TEXT_FILES][3];
    const char16_t* pointers[CONST_TEXT_LANGUAGES][CONST_TEXT_FILES];
    TextFilePaths() {
        for (uint32_t language = 0; language < CONST_TEXT_LANGUAGES; ++language) {
            for (uint32_t file = 0; file < CONST_TEXT_FILES; ++file) {
                MakeArchiveFilePath(s_fileId[language][file], paths[language][file]);
                pointers[language][file] = paths[language][file];
            }
        }
    }
};

}  // namespace

const char16_t* const* ConstTextGetFileIds(uint32_t language) {
    uint32_t index = language;
    ASSERT(index < arrsize(s_fileId));
    static const TextFilePaths s_paths;
    return s_paths.pointers[index];
}
