#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Ui/UiLanguage.h"

// The string files of every text language, and the download of one found missing.

namespace {

constexpr uint32_t UI_TEXT_STRINGS_PER_FILE = 1024;
constexpr uint32_t UI_DOWNLOAD_FLAGS = 16;

void RequestStringFile(uint32_t fileId) { DownloadRequestFiles(1, &fileId, UI_DOWNLOAD_FLAGS); }

}  // namespace

void UiLanguageRegisterTextFiles() {
    static const uint32_t ORDER[] = {0, 1, 2, 3, 4, 5, 6, 8, 17, 7, 9, 10};
    TextSetDownloadFunc(RequestStringFile, UI_TEXT_STRINGS_PER_FILE);
    for (uint32_t language : ORDER) TextSetLanguageFiles(language, CONST_TEXT_FILES, ConstTextGetFileIds(language));
}
