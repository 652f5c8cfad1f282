/*
 * Keeps registry-style keys on disk: a key is a folder below a machine or a user root, and its
 * values sit together in one file inside that folder. Opening or creating a key turns its name
 * into a relative path, checks or makes the folder, and returns a handle holding just the root and
 * that path. Each read loads and parses the value file anew, then searches it by name. Each write
 * or value deletion loads the file the same way, rebuilds it in memory and renames the result into
 * place.
 */
#include "Base/Os/Win32/OsReg.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// The value file of a key, field by field, little-endian:
//   "TVRG", u32 version 1, u32 value count, then per value
//   u32 type (1 text, 4 number), u32 name bytes, the name (UTF-8),
//   u32 data bytes, the data (text: UTF-8 without terminator; number: u32).
// The file is rewritten whole through a temporary file and a rename, so a reader never
// sees half a file. A file that breaks these rules reads as a key without values.

namespace {

// Both file names share a folder with the subkeys, so JoinKeyPath refuses them as key names and
// OsRegDeleteKey does not count them as subkeys.
constexpr char VALUES_FILE[] = ".values";
constexpr char VALUES_TEMP[] = ".values.tmp";
constexpr uint8_t MAGIC[4] = {'T', 'V', 'R', 'G'};
constexpr uint32_t VERSION = 1;
constexpr uint32_t TYPE_TEXT = 1;    // REG_SZ
constexpr uint32_t TYPE_NUMBER = 4;  // REG_DWORD
// Bounds for reading a file that something else may have written: far above what the
// program stores, low enough that no allocation is unbounded.
constexpr uint32_t MAX_FILE_BYTES = 1u << 20;
constexpr uint32_t MAX_VALUES = 4096;
// Counts the terminator. Paths that do not fit are refused rather than shortened, since a
// shortened path would name a different key.
constexpr uint32_t PATH_BYTES = 1024;
constexpr mode_t FOLDER_MODE = 0755;  // the owner writes, nobody else
constexpr mode_t FILE_MODE = 0644;

enum Root : uint32_t { ROOT_MACHINE, ROOT_USER, ROOTS };

// Indexed by Root; an empty entry means no override.
char s_testRoots[ROOTS][PATH_BYTES];

}  // namespace

// Holds no descriptor, so the folder can vanish while a handle is open; reads then find no values
// and writes fail.
struct OsRegKeyObj {
    uint32_t root;
    bool write;
    char path[PATH_BYTES];  // below the root, parts joined by '/', no leading slash
};

// The roots are static objects with an empty path, so they exist without being opened and must
// never reach MemFree.
static OsRegKeyObj s_machineKey = {ROOT_MACHINE, true, ""};
static OsRegKeyObj s_userKey = {ROOT_USER, true, ""};
const HOsRegKey OS_REG_LOCAL_MACHINE = &s_machineKey;
const HOsRegKey OS_REG_CURRENT_USER = &s_userKey;

namespace {

// Compares addresses, not paths: a key opened from a root with an empty name has the same path but
// is a separate allocation that still has to be closed.
bool IsRoot(HOsRegKey key) { return key == OS_REG_LOCAL_MACHINE || key == OS_REG_CURRENT_USER; }

// An absolute path from the environment, else null.
const char* AbsoluteEnv(const char* name) {
    const char* value = getenv(name);
    // An unset, empty or relative value gives null, so the caller falls back to its default.
    return value && value[0] == '/' ? value : nullptr;
}

// Worked out afresh on each call, so a changed environment or test root also applies to handles
// already open. False when the path does not fit or the user root has no usable HOME.
bool RootFolder(uint32_t root, char* dst, uint32_t dstBytes) {
    if (s_testRoots[root][0]) {
        StrCopyA(dst, s_testRoots[root], dstBytes);
        return StrLenA(s_testRoots[root]) + 1 < dstBytes;
    }
    int n;
    if (root == ROOT_MACHINE) {
        // The first folder of the list; the rest are for readers that merge settings.
        const char* dirs = AbsoluteEnv("XDG_CONFIG_DIRS");
        // Length of the first list entry: "/etc/a:/etc/b" gives 6, and the "%.*s" below prints
        // just "/etc/a".
        uint32_t len = 0;
        if (dirs)
            while (dirs[len] && dirs[len] != ':') ++len;
        // AbsoluteEnv guarantees a leading '/', so zero here means the variable was not usable.
        // The 8 is the length of "/etc/xdg".
        if (!len) {
            dirs = "/etc/xdg";
            len = 8;
        }
        n = snprintf(dst, dstBytes, "%.*s/Torvane", (int)len, dirs);
    } else if (const char* config = AbsoluteEnv("XDG_CONFIG_HOME")) {
        n = snprintf(dst, dstBytes, "%s/Torvane", config);
    } else {
        const char* home = AbsoluteEnv("HOME");
        if (!home) return false;
        n = snprintf(dst, dstBytes, "%s/.config/Torvane", home);
    }
    // snprintf returns the length it needed, so a result of dstBytes or more means the path was
    // cut.
    return n > 0 && (uint32_t)n < dstBytes;
}

// parent's path joined with a key name's parts; false for a name that would leave the
// store or name the value file.
bool JoinKeyPath(const OsRegKeyObj* parent, const char16_t* keyName, char* dst) {
    char name[PATH_BYTES];
    // A name that fills the buffer may have been cut, so it is refused.
    if (StrUnicodeToUtf8(name, keyName, sizeof(name)) + 1 >= sizeof(name)) return false;
    StrCopyA(dst, parent->path, PATH_BYTES);
    uint32_t len = StrLenA(dst);
    // Splits at either slash and drops empty parts: "A\\B//C/" under a root becomes "A/B/C". On
    // false, dst may hold a partly built path and must not be used.
    for (char* part = name; *part;) {
        char* end = part;
        while (*end && *end != '/' && *end != '\\') ++end;
        // Remembers whether the part ended at a separator or at the end of the name, because the
        // terminator written next hides it; stepping past the real end would read beyond the
        // string.
        char saved = *end;
        *end = 0;
        if (!StrCmpA(part, ".") || !StrCmpA(part, "..") || !StrCmpA(part, VALUES_FILE) || !StrCmpA(part, VALUES_TEMP))
            return false;
        if (*part) {
            // The slash goes in only after earlier text, which keeps stored paths free of a
            // leading one.
            int n = snprintf(dst + len, PATH_BYTES - len, "%s%s", len ? "/" : "", part);
            if (n < 0 || len + (uint32_t)n >= PATH_BYTES) return false;
            len += (uint32_t)n;
        }
        part = saved ? end + 1 : end;
    }
    return true;
}

// Builds the string without touching the disk. The root's empty path adds no slash, so the result
// never ends in one on its account.
bool KeyFolder(uint32_t root, const char* path, char* dst) {
    char base[PATH_BYTES];
    if (!RootFolder(root, base, sizeof(base))) return false;
    int n = snprintf(dst, PATH_BYTES, "%s%s%s", base, path[0] ? "/" : "", path);
    return n > 0 && (uint32_t)n < PATH_BYTES;
}

bool KeyFile(HOsRegKey key, const char* fileName, char* dst) {
    char folder[PATH_BYTES];
    if (!KeyFolder(key->root, key->path, folder)) return false;
    int n = snprintf(dst, PATH_BYTES, "%s/%s", folder, fileName);
    return n > 0 && (uint32_t)n < PATH_BYTES;
}

bool IsFolder(const char* path) {
    struct stat st;
    // lstat does not follow a link in the last component, so a symbolic link to a folder is not
    // accepted as a key.
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool WantsWrite(uint32_t access) { return (access & (OS_REG_KEY_SET_VALUE | OS_REG_KEY_CREATE_SUB_KEY)) != 0; }

// Creates the folder and its missing parents; false when one cannot be made.
bool MakeFolders(char* path) {
    // Starts after the leading slash, which would otherwise cut the path to an empty string. Each
    // slash is replaced by a terminator for one mkdir and put back, even on failure, so the
    // caller's path is unchanged.
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        // EEXIST also covers a plain file of that name; the next mkdir below it then fails, and
        // for the last component IsFolder catches it.
        bool ok = mkdir(path, FOLDER_MODE) == 0 || errno == EEXIST;
        *p = '/';
        if (!ok) return false;
    }
    return (mkdir(path, FOLDER_MODE) == 0 || errno == EEXIST) && IsFolder(path);
}

HOsRegKey NewKey(uint32_t root, const char* path, bool write) {
    // Allocated with MEM_ALLOC and built in place, so the release must be the destructor plus
    // MemFree, as in OsRegCloseKey, and not delete.
    OsRegKeyObj* key = new (MEM_ALLOC(sizeof(OsRegKeyObj))) OsRegKeyObj{root, write, ""};
    StrCopyA(key->path, path, sizeof(key->path));
    return key;
}

// --- The value file ------------------------------------------------------------------------

struct Value {
    // Positions are offsets into the loaded byte array, so a Value means something only together
    // with the array it was parsed from.
    uint32_t type;
    uint32_t nameAt, nameBytes;
    uint32_t dataAt, dataBytes;
};

void PutU32(Array<uint8_t>* out, uint32_t v) {
    uint8_t b[4];
    ByteStoreLe32(b, v);
    out->AddN(b, 4);
}

// Reads the key's values; a missing file is a key without values, and so is a broken one.
void LoadValues(HOsRegKey key, Array<uint8_t>* bytes, Array<Value>* values) {
    // Emptied first, so each early return below leaves a key without values. Callers must judge by
    // values, as bytes may still hold a rejected file.
    bytes->SetCount(0);
    values->SetCount(0);
    char path[PATH_BYTES];
    if (!KeyFile(key, VALUES_FILE, path)) return;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat st;
    // Checks the opened descriptor, so the file tested is the file read. The 12 is the header:
    // magic, version and count, 4 bytes each, which makes the fixed reads below valid.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 12 || st.st_size > MAX_FILE_BYTES) {
        close(fd);
        return;
    }
    bytes->SetCount((uint32_t)st.st_size);
    ssize_t got = read(fd, bytes->Ptr(), bytes->Count());
    close(fd);
    const uint8_t* p = bytes->Ptr();
    uint32_t size = bytes->Count();
    if (got != (ssize_t)size || memcmp(p, MAGIC, 4) != 0 || ByteLoadLe32(p + 4) != VERSION) return;
    uint32_t count = ByteLoadLe32(p + 8);
    if (count > MAX_VALUES) return;
    uint32_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        Value v;
        // `at` never passes size, so size - at cannot wrap. Writing the later checks as at +
        // nameBytes > size would: at 20 with a length of 0xFFFFFFF8 sums to 12 and would pass.
        if (size - at < 8) break;
        v.type = ByteLoadLe32(p + at);
        v.nameBytes = ByteLoadLe32(p + at + 4);
        at += 8;
        if (v.nameBytes > size - at) break;
        v.nameAt = at;
        at += v.nameBytes;
        if (size - at < 4) break;
        v.dataBytes = ByteLoadLe32(p + at);
        at += 4;
        if (v.dataBytes > size - at) break;
        v.dataAt = at;
        at += v.dataBytes;
        values->Add(v);
    }
    // A break above leaves fewer values than announced; the whole set is then dropped instead of
    // being half used.
    if (values->Count() != count) values->SetCount(0);
}

// Compares exact bytes, so case matters, and the first of two equal names wins. The pointer leads
// into values and holds only while that array is unchanged.
const Value* FindValue(const Array<uint8_t>& bytes, const Array<Value>& values, const char* name) {
    uint32_t len = StrLenA(name);
    for (uint32_t i = 0; i < values.Count(); ++i) {
        const Value& v = values[i];
        if (v.nameBytes == len && !memcmp(bytes.Ptr() + v.nameAt, name, len)) return &v;
    }
    return nullptr;
}

// Rewrites the value file without `name`, adding {type, data} under it unless type is 0.
bool StoreValues(HOsRegKey key, const char* name, uint32_t type, const void* data, uint32_t dataBytes) {
    char path[PATH_BYTES], temp[PATH_BYTES];
    if (!KeyFile(key, VALUES_FILE, path) || !KeyFile(key, VALUES_TEMP, temp)) return false;
    Array<uint8_t> bytes;
    Array<Value> values;
    // A broken file loads as empty, so writing a value replaces it with a file holding that value
    // alone.
    LoadValues(key, &bytes, &values);
    const Value* old = FindValue(bytes, values, name);
    // Deleting a value that is not there succeeds without touching the disk.
    if (!old && !type) return true;
    uint32_t nameBytes = StrLenA(name);
    Array<uint8_t> out;
    out.AddN(MAGIC, 4);
    PutU32(&out, VERSION);
    // With 3 values stored, replacing one gives 3 - 1 + 1 = 3, adding gives 4, deleting gives 2.
    // LoadValues rejects the file if this differs from the records written.
    PutU32(&out, values.Count() - (old ? 1 : 0) + (type ? 1 : 0));
    for (uint32_t i = 0; i < values.Count(); ++i) {
        const Value& v = values[i];
        // Matches by address, as old points into values. A replaced value therefore moves to the
        // end of the file.
        if (&v == old) continue;
        PutU32(&out, v.type);
        PutU32(&out, v.nameBytes);
        out.AddN(bytes.Ptr() + v.nameAt, v.nameBytes);
        PutU32(&out, v.dataBytes);
        out.AddN(bytes.Ptr() + v.dataAt, v.dataBytes);
    }
    if (type) {
        PutU32(&out, type);
        PutU32(&out, nameBytes);
        out.AddN((const uint8_t*)name, nameBytes);
        PutU32(&out, dataBytes);
        out.AddN((const uint8_t*)data, dataBytes);
    }
    // The temporary file lies in the key's own folder, so the rename stays on one file system.
    // O_TRUNC clears what an interrupted write left behind.
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, FILE_MODE);
    if (fd < 0) return false;
    bool ok = write(fd, out.Ptr(), out.Count()) == (ssize_t)out.Count();
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp, path) == 0) return true;
    // On failure the previous value file is still in place; only the temporary one goes.
    unlink(temp);
    return false;
}

bool ValueName(const char16_t* valueName, char* dst) {
    return StrUnicodeToUtf8(dst, valueName, PATH_BYTES) + 1 < PATH_BYTES;
}

}  // namespace

// Null when the name is refused, the folder is missing or write access is asked for and not
// granted. The caller owns the result and ends it with OsRegCloseKey.
HOsRegKey OsRegOpenKey(HOsRegKey parent, const char16_t* keyName, uint32_t rights) {
    ASSERT_TEXT(parent, "key");
    ASSERT_TEXT(keyName, "keyName");
    char path[PATH_BYTES], folder[PATH_BYTES];
    if (!JoinKeyPath(parent, keyName, path) || !KeyFolder(parent->root, path, folder) || !IsFolder(folder))
        return nullptr;
    if (WantsWrite(rights) && access(folder, W_OK) != 0) return nullptr;
    return NewKey(parent->root, path, WantsWrite(rights));
}

// Also opens a key that already exists, and makes missing parent keys on the way.
HOsRegKey OsRegCreateKey(HOsRegKey parent, const char16_t* keyName, uint32_t rights) {
    ASSERT_TEXT(parent, "key");
    ASSERT_TEXT(keyName, "keyName");
    char path[PATH_BYTES], folder[PATH_BYTES];
    if (!JoinKeyPath(parent, keyName, path) || !KeyFolder(parent->root, path, folder) || !MakeFolders(folder))
        return nullptr;
    if (WantsWrite(rights) && access(folder, W_OK) != 0) return nullptr;
    return NewKey(parent->root, path, WantsWrite(rights));
}

void OsRegCloseKey(HOsRegKey key) {
    // Null is accepted, so the result of a failed open can be passed straight in.
    if (!key || IsRoot(key)) return;
    key->~OsRegKeyObj();
    MemFree(key);
}

uint32_t OsRegDeleteKey(HOsRegKey parent, const char16_t* keyName) {
    ASSERT_TEXT(keyName, "keyName");
    if (!parent) return OS_ERROR_INVALID_HANDLE;
    char path[PATH_BYTES], folder[PATH_BYTES];
    // An empty path is a root, which cannot be deleted. An empty name below another key gives that
    // key's own path.
    if (!JoinKeyPath(parent, keyName, path) || !path[0] || !KeyFolder(parent->root, path, folder))
        return OS_ERROR_INVALID_PARAMETER;
    if (!IsFolder(folder)) return OS_ERROR_FILE_NOT_FOUND;
    DIR* dir = opendir(folder);
    if (!dir) return OsErrorFromErrno(errno);
    bool subkeys = false;
    while (struct dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        // Any other entry counts as a subkey, even a stray file. The scan ends before anything is
        // removed, so a refused deletion keeps the values.
        if (StrCmpA(n, ".") && StrCmpA(n, "..") && StrCmpA(n, VALUES_FILE) && StrCmpA(n, VALUES_TEMP)) subkeys = true;
    }
    closedir(dir);
    if (subkeys) return OS_ERROR_ACCESS_DENIED;
    char file[PATH_BYTES];
    for (const char* name : {VALUES_FILE, VALUES_TEMP}) {
        if (snprintf(file, sizeof(file), "%s/%s", folder, name) >= (int)sizeof(file)) return OS_ERROR_INVALID_PARAMETER;
        // A key that never stored a value has no file, so ENOENT is no error.
        if (unlink(file) != 0 && errno != ENOENT) return OsErrorFromErrno(errno);
    }
    // rmdir removes only an empty folder, so a subkey created since the scan makes this fail
    // rather than be lost.
    return rmdir(folder) == 0 ? OS_ERROR_SUCCESS : OsErrorFromErrno(errno);
}

void OsRegDeleteValue(HOsRegKey key, const char16_t* valueName) {
    ASSERT_TEXT(valueName, "value");
    char name[PATH_BYTES];
    // Type 0 asks StoreValues to drop the name and add nothing; its result is not reported.
    if (key && ValueName(valueName, name)) StoreValues(key, name, 0, nullptr, 0);
}

void OsRegReadString(HOsRegKey key, const char16_t* valueName, uint32_t chars, char16_t* dst) {
    ASSERT_TEXT(valueName, "value");
    ASSERT_TEXT(chars, "chars");
    ASSERT_TEXT(dst, "string");
    // Set before the checks, so a missing key, a missing value or one of another type all read as
    // an empty string.
    dst[0] = 0;
    char name[PATH_BYTES];
    if (!key || !ValueName(valueName, name)) return;
    Array<uint8_t> bytes;
    Array<Value> values;
    LoadValues(key, &bytes, &values);
    const Value* v = FindValue(bytes, values, name);
    if (!v || v->type != TYPE_TEXT) return;
    // The stored text has no terminator, hence the version that takes a byte count.
    StrUtf8ToUnicodeN(dst, chars, (const char*)bytes.Ptr() + v->dataAt, v->dataBytes);
    dst[chars - 1] = 0;
}

bool OsRegReadDword(HOsRegKey key, const char16_t* valueName, uint32_t* out) {
    ASSERT_TEXT(valueName, "value");
    ASSERT_TEXT(out, "result");
    *out = 0;
    char name[PATH_BYTES];
    if (!key || !ValueName(valueName, name)) return false;
    Array<uint8_t> bytes;
    Array<Value> values;
    LoadValues(key, &bytes, &values);
    const Value* v = FindValue(bytes, values, name);
    // No conversion is made: a text value such as "5" gives false and 0. The return value tells a
    // stored 0 from a missing one.
    if (!v || v->type != TYPE_NUMBER || v->dataBytes != 4) return false;
    *out = ByteLoadLe32(bytes.Ptr() + v->dataAt);
    return true;
}

bool OsRegWriteString(HOsRegKey key, const char16_t* valueName, const char16_t* text) {
    ASSERT_TEXT(valueName, "value");
    ASSERT_TEXT(text, "string");
    char name[PATH_BYTES];
    if (!key || !ValueName(valueName, name)) return false;
    uint32_t bytes = StrUtf8Size(text);
    Array<char> utf8;
    utf8.SetCount(bytes);
    StrUnicodeToUtf8(utf8.Ptr(), text, bytes);
    // The buffer has room for the terminator but the file gets the text alone: "abc" takes 4 bytes
    // here and 3 in the file.
    return StoreValues(key, name, TYPE_TEXT, utf8.Ptr(), StrLenA(utf8.Ptr()));
}

bool OsRegWriteDword(HOsRegKey key, const char16_t* valueName, uint32_t number) {
    ASSERT_TEXT(valueName, "value");
    char name[PATH_BYTES];
    if (!key || !ValueName(valueName, name)) return false;
    uint8_t data[4];
    ByteStoreLe32(data, number);
    return StoreValues(key, name, TYPE_NUMBER, data, 4);
}

void OsRegReadProgramString(const char16_t* programName, const char16_t* valueName, uint32_t chars, char16_t* dst) {
    ASSERT_TEXT(programName, "programName");
    ASSERT_TEXT(valueName, "valueName");
    ASSERT_TEXT(dst, "dest");
    ASSERT_TEXT(chars, "chars");
    dst[0] = 0;
    char16_t keyName[PATH_BYTES];
    StrPrintf(keyName, PATH_BYTES, u"Software\\%s", programName);
    HOsRegKey key = OsRegOpenKey(OS_REG_LOCAL_MACHINE, keyName, OS_REG_KEY_READ);
    // The user's key is tried only when the machine key cannot be opened. A machine key lacking
    // this value still decides the result, which is then empty.
    if (!key) key = OsRegOpenKey(OS_REG_CURRENT_USER, keyName, OS_REG_KEY_READ);
    if (!key) return;
    OsRegReadString(key, valueName, chars, dst);
    OsRegCloseKey(key);
}

// Null or an empty string returns that root to the environment's folder.
void OsRegTestSetRoots(const char* machineFolder, const char* userFolder) {
    StrCopyA(s_testRoots[ROOT_MACHINE], machineFolder ? machineFolder : "", PATH_BYTES);
    StrCopyA(s_testRoots[ROOT_USER], userFolder ? userFolder : "", PATH_BYTES);
}
