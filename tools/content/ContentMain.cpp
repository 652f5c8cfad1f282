// tvcontent: builds the test archive from the readable sources of the content manifest.
//   tvcontent MANIFEST ARCHIVE HEADER
// The archive is made anew (an old file at that path is replaced) with every stream the
// manifest's sources give; HEADER gets one constant per file id. Exit codes: 0 done, 1 a
// source or the archive failed (the message names it), 2 bad usage.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Str.h"
#include "CntContent.h"
#include "ContentPrograms.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

std::u16string Wide(const std::string& s) {
    std::u16string out;
    for (unsigned char c : s) out += (char16_t)c;
    return out;
}

bool WriteArchive(const std::string& path, const std::vector<CntStream>& streams) {
    unlink(path.c_str());
    uint32_t error = 0;
    char16_t full[1024];
    char cwd[1024];
    const std::string absolute = path[0] == '/' ? path : std::string(getcwd(cwd, sizeof cwd)) + "/" + path;
    if (absolute.size() >= 1024) return false;
    StrCopy(full, Wide(absolute).c_str(), 1024);
    ExeFileArchive* archive = ExeArchiveOpen(full, EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
    if (!archive) {
        fprintf(stderr, "tvcontent: cannot create %s (error %u)\n", path.c_str(), error);
        return false;
    }
    // One commit at the end: commits after every write complete in their own time, and freed
    // space is reused only after them, so the layout would depend on the timing.
    ExeArchiveSetFlushOnChange(archive, false);
    for (const CntStream& s : streams) {
        bool opened = false;
        ExeFileWrite(archive, s.fileId, s.stream, s.bytes.data(), (uint32_t)s.bytes.size(), 0, &opened);
        ExeFileClose(archive, s.fileId, s.stream, &opened);
    }
    ExeArchiveSetFlushOnChange(archive, true);
    ExeArchiveRelease(archive);
    return true;
}

// Rewrites the header only when it changes, so what includes it is not rebuilt for nothing.
bool WriteHeader(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    if (in && old.str() == text) return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return (bool)out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fputs("usage: tvcontent MANIFEST ARCHIVE HEADER\n", stderr);
        return 2;
    }
    NtRegister();  // the archive writes through the executive
    ImgStartup();
    std::vector<CntProgram> programs;
    for (const auto& f : ContentPrograms::FIXTURES) programs.push_back({f.name, f.tokens, f.count});
    try {
        const CntContent content = CntContentBuild(argv[1], programs);
        if (!WriteArchive(argv[2], content.streams)) return 1;
        if (!WriteHeader(argv[3], CntContentHeader(content))) {
            fprintf(stderr, "tvcontent: cannot write %s\n", argv[3]);
            return 1;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "tvcontent: %s\n", e.what());
        return 1;
    }
    return 0;
}
