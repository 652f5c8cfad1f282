#include "Base/Os/Win32/Install/InAction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Base/Os/Win32/Install/InInternal.h"
#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

// Every action keeps its own copies of what it was built with, so a plan outlives the
// caller's buffers. A failed step clears the action's path, so its undo does nothing.

namespace {

constexpr char16_t DESKTOP_EXTENSION[] = u".desktop";

// Writes a whole file, replacing what was there; true when every byte was written.
bool WriteWholeFile(const char16_t* path, const void* data, uint32_t bytes) {
    char native[PATH_MAX_CHARS * 3];
    if (!PathToNative(path, native, sizeof(native))) return false;
    // 0666 under the umask: the user's default permissions.
    int fd = open(native, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        OsSetLastError(OsErrorFromErrno(errno));
        return false;
    }
    const uint8_t* p = (const uint8_t*)data;
    uint32_t left = bytes;
    while (left) {
        ssize_t n = write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= (uint32_t)n;
    }
    bool ok = close(fd) == 0 && left == 0;
    return ok;
}

// A desktop entry's value: backslashes doubled; false for text that holds a control
// character, which could start a line of its own in the entry.
bool AppendValue(Array<char>* out, const char* text) {
    for (const char* p = text; *p; ++p) {
        if ((unsigned char)*p < 0x20 || *p == 0x7F) return false;
        if (*p == '\\') out->Add('\\');
        out->Add(*p);
    }
    return true;
}

// The program for an Exec key: in double quotes, with the characters the quoting reserves
// escaped and '%' doubled (field codes), then as a value.
bool AppendExec(Array<char>* out, const char* program) {
    Array<char> quoted;
    quoted.Add('"');
    for (const char* p = program; *p; ++p) {
        if (*p == '"' || *p == '`' || *p == '$' || *p == '\\') quoted.Add('\\');
        if (*p == '%') quoted.Add('%');
        quoted.Add(*p);
    }
    quoted.Add('"');
    quoted.Add(0);
    return AppendValue(out, quoted.Ptr());
}

void AppendText(Array<char>* out, const char* text) { out->AddN(text, StrLenA(text)); }

}  // namespace

// --- Folders and files ---------------------------------------------------------------------

CInActionFolder::CInActionFolder(uint32_t flags, const char16_t* path, bool keep) : CInAction(flags), m_keep(keep) {
    StrCopy(m_path, path, PATH_MAX_CHARS);
}

bool CInActionFolder::Do() {
    if (IIn::CreateFolders(m_path, m_createdTop) == OS_ERROR_SUCCESS) return true;
    m_path[0] = 0;
    return false;
}

void CInActionFolder::Undo() {
    if (!m_keep && m_path[0]) IIn::RemoveCreatedFolders(m_path, m_createdTop);
}

CInActionFile::CInActionFile(uint32_t flags, const char16_t* path, const void* data, uint32_t bytes)
    : CInAction(flags) {
    StrCopy(m_path, path, PATH_MAX_CHARS);
    m_data.AddN((const uint8_t*)data, bytes);
}

bool CInActionFile::Do() {
    if (WriteWholeFile(m_path, m_data.Ptr(), m_data.Count())) return true;
    m_path[0] = 0;
    return false;
}

void CInActionFile::Undo() {
    if (m_path[0]) OsDeleteFile(m_path);
}

CInActionExe::CInActionExe(uint32_t flags, const char16_t* path, const void* image, uint32_t size)
    : CInAction(flags), m_size(image ? size : 0) {
    StrCopy(m_path, path, PATH_MAX_CHARS);
}

bool CInActionExe::Do() {
    // A downloaded program is never written or started here. The installation goes on
    // without it, and nothing of it is there to undo.
    LogMsg(LOG_ERROR, u"Install: downloaded program (%u bytes) not written to '%s'", m_size, m_path);
    m_path[0] = 0;
    return true;
}

void CInActionExe::Undo() {
    if (!m_path[0] || OsDeleteFile(m_path)) return;
    uint32_t error = OsGetLastError();
    // A running program's file can be deleted here, so no script has to wait for the
    // program to end; any other failure leaves the file.
    if (error != OS_ERROR_FILE_NOT_FOUND) LogMsg(LOG_ERROR, u"Install: unable to remove '%s' (%u)", m_path, error);
}

// --- Desktop entries -----------------------------------------------------------------------

CInActionLink::CInActionLink(uint32_t flags, const char16_t* folder, const char16_t* name, const char16_t* target,
                             const char* url)
    : CInAction(flags) {
    char16_t fileName[PATH_MAX_CHARS];
    m_path[0] = 0;
    if (IIn::SafeFileName(name, fileName, arrsize(fileName))) {
        PathCombine(m_path, folder, fileName, arrsize(m_path));
        StrCat(m_path, DESKTOP_EXTENSION, arrsize(m_path));
    }
    StrUnicodeToUtf8(m_name, name, sizeof(m_name));
    StrCopy(m_target, target ? target : u"", arrsize(m_target));
    StrCopyA(m_url, url ? url : "", sizeof(m_url));
}

bool CInActionLink::Do() {
    Array<char> text;
    AppendText(&text, "[Desktop Entry]\nVersion=1.0\n");
    bool ok = m_path[0] != 0;
    if (m_url[0]) {
        // Only web addresses: the desktop hands the URL to whatever opens its scheme.
        ok = ok && (!StrCmpIA(m_url, "https://", 8) || !StrCmpIA(m_url, "http://", 7));
        AppendText(&text, "Type=Link\nURL=");
        ok = ok && AppendValue(&text, m_url);
    } else {
        char target[PATH_MAX_CHARS * 3];
        ok = ok && PathToNative(m_target, target, sizeof(target));
        AppendText(&text, "Type=Application\nTerminal=false\nExec=");
        ok = ok && AppendExec(&text, target);
    }
    AppendText(&text, "\nName=");
    ok = ok && AppendValue(&text, m_name);
    AppendText(&text, "\n");
    if (ok && WriteWholeFile(m_path, text.Ptr(), text.Count())) return true;
    LogMsg(LOG_ERROR, u"Install: unable to write the desktop entry '%s'", m_path);
    m_path[0] = 0;
    return false;
}

void CInActionLink::Undo() {
    if (m_path[0]) OsDeleteFile(m_path);
}

// --- Registry ------------------------------------------------------------------------------

CInActionReg::CInActionReg(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, const char16_t* text)
    : CInAction(flags), m_number(0), m_isNumber(false) {
    StrCopy(m_keyPath, keyPath, PATH_MAX_CHARS);
    StrCopy(m_valueName, valueName ? valueName : u"", PATH_MAX_CHARS);
    StrCopy(m_text, text ? text : u"", PATH_MAX_CHARS);
}

CInActionReg::CInActionReg(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, uint32_t number)
    : CInAction(flags), m_number(number), m_isNumber(true) {
    StrCopy(m_keyPath, keyPath, PATH_MAX_CHARS);
    StrCopy(m_valueName, valueName ? valueName : u"", PATH_MAX_CHARS);
    m_text[0] = 0;
}

HOsRegKey CInActionReg::Root() const {
    return (Flags() & IN_ACTION_MACHINE) ? OS_REG_LOCAL_MACHINE : OS_REG_CURRENT_USER;
}

bool CInActionReg::Do() {
    HOsRegKey key = OsRegCreateKey(Root(), m_keyPath, OS_REG_KEY_ALL_ACCESS);
    bool ok = key != nullptr;
    if (ok && m_valueName[0])
        ok = m_isNumber ? OsRegWriteDword(key, m_valueName, m_number) : OsRegWriteString(key, m_valueName, m_text);
    OsRegCloseKey(key);
    if (!ok) m_keyPath[0] = 0;
    return ok;
}

void CInActionReg::Undo() {
    if (!m_keyPath[0]) return;
    if (m_valueName[0]) {
        HOsRegKey key = OsRegOpenKey(Root(), m_keyPath, OS_REG_KEY_ALL_ACCESS);
        OsRegDeleteValue(key, m_valueName);
        OsRegCloseKey(key);
    }
    OsRegDeleteKey(Root(), m_keyPath);
}

// --- Leftovers and absent services ---------------------------------------------------------

CInActionDeleteFiles::CInActionDeleteFiles(uint32_t flags, const char16_t* pattern) : CInAction(flags) {
    StrCopy(m_pattern, pattern, PATH_MAX_CHARS);
}

void CInActionDeleteFiles::Undo() {
    Array<PathFindFilesEntry> found;
    PathFindFiles(&found, m_pattern, PATH_FIND_FILES | PATH_FIND_HIDDEN);
    for (uint32_t i = 0; i < found.Count(); ++i)
        if (found[i].kind & PATH_KIND_FILE) OsDeleteFile(found[i].path);
}

CInActionGameExplorer::CInActionGameExplorer(uint32_t flags, const char16_t* guid) : CInAction(flags) {
    StrCopy(m_guid, guid, arrsize(m_guid));
}

void CInActionGameExplorer::Undo() {
    LogMsg(LOG_DEBUG, u"Install: no Game Explorer on this system; nothing to remove for {%s}", m_guid);
}
