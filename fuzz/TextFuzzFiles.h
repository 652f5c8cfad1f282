// The file objects under the text engine for its fuzz targets: string files live in memory
// by archive file id and are always ready. Included by one source per target.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Text/Text.h"

namespace TextFuzz {

std::map<uint32_t, std::vector<uint8_t>> s_files;

class CFile : public CRefObj {
public:
    uint32_t fileId = 0;
};

// A text context of its own per input, with one string file per language.
class Context {
public:
    Context() {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        TextSetDownloadFunc([](uint32_t) {}, 1024);
        for (uint32_t language = 0; language < LANGUAGES; ++language) {
            uint32_t fileId = 1000 + language;
            m_paths[language][0] = (char16_t)((fileId - 1) % 0xFF00 + 0x100);
            m_paths[language][1] = (char16_t)((fileId - 1) / 0xFF00 + 0x100);
            m_paths[language][2] = 0;
            const char16_t* path = m_paths[language];
            TextSetLanguageFiles(language, 1, &path);
        }
    }
    ~Context() {
        PropContextSet(nullptr);
        PropContextDestroy(m_context);
    }
    static uint32_t FileId(uint32_t language) { return 1000 + language; }

private:
    PropContext* m_context;
    char16_t m_paths[LANGUAGES][3];
};

}  // namespace TextFuzz

uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    if (stream) *stream = 0;
    if (path[0] < 0x100 || path[1] < 0x100 || path[2]) return 0;
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpen(const char16_t* path, uint32_t, uint32_t*) {
    uint32_t fileId = ExtractArchiveFileId(path, nullptr);
    if (!TextFuzz::s_files.count(fileId)) return nullptr;
    TextFuzz::CFile* file = new TextFuzz::CFile;
    file->fileId = fileId;
    return (HFile)HandleCreate(file, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

bool FileIsReady(HFile) { return true; }

const void* FileLockData(HFile file, uint32_t* bytes) {
    TextFuzz::CFile* object = (TextFuzz::CFile*)HandleGet(HandleOf(file), FILE_ACCESS_KEY);
    const std::vector<uint8_t>& data = TextFuzz::s_files[object->fileId];
    *bytes = (uint32_t)data.size();
    return data.data();
}

void FileUnlockData(HFile, const void*) {}
