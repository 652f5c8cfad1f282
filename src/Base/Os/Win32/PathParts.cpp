// Paths as text: joining, taking apart, extensions and the way from one path to another.
// Nothing here asks the file system.
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

static bool PathIsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

// Appends src to dst (length *len, room dstChars), cutting what does not fit.
static void PathAppend(char16_t* dst, uint32_t dstChars, uint32_t* len, const char16_t* src, uint32_t count) {
    // One place is always left for the terminator: with dstChars 4, "abcdef" is stored as "abc".
    // *len counts what was really stored, so later appends to a full buffer add nothing.
    for (uint32_t i = 0; i < count && *len + 1 < dstChars; ++i) {
        char16_t c = src[i];
        dst[(*len)++] = c == u'\\' ? u'/' : c;
    }
    dst[*len] = 0;
}

void PathMake(char16_t* dst, uint32_t dstChars, const char16_t* drive, const char16_t* dir, const char16_t* fname,
              const char16_t* ext) {
    ASSERT_TEXT(dst, "path");
    ASSERT_TEXT(dstChars, "dstChars");
    // dst is emptied before the parts are read, so a part sharing its buffer would be lost.
    ASSERT_TEXT(dst != drive, "path != drive");
    ASSERT_TEXT(dst != dir, "path != dir");
    ASSERT_TEXT(dst != fname, "path != fname");
    ASSERT_TEXT(dst != ext, "path != ext");
    uint32_t len = 0;
    dst[0] = 0;
    if (drive && *drive) {
        PathAppend(dst, dstChars, &len, drive, StrLen(drive));
        ASSERT_TEXT(!PathIsSlash(dst[len - 1]), "!IsSlash(path[-1])");
    }
    if (dir && *dir) {
        uint32_t n = StrLen(dir);
        PathAppend(dst, dstChars, &len, dir, n);
        if (!PathIsSlash(dir[n - 1])) PathAppend(dst, dstChars, &len, u"/", 1);
    }
    if (fname && *fname) {
        // The slash is dropped only when something stands before it. A full path given as fname
        // alone keeps its root slash, which PathSetExtension and PathSetDefaultExtension rely on.
        if (PathIsSlash(*fname) && len) ++fname;
        PathAppend(dst, dstChars, &len, fname, StrLen(fname));
    }
    if (ext && *ext) {
        if (*ext != u'.') PathAppend(dst, dstChars, &len, u".", 1);
        PathAppend(dst, dstChars, &len, ext, StrLen(ext));
    }
}

static void PathCopyPart(char16_t* part, const char16_t* from, uint32_t count) {
    // A part the caller does not want is null. A count of 0 still gives an empty, terminated part.
    if (!part) return;
    uint32_t len = 0;
    part[0] = 0;
    PathAppend(part, PATH_PART_CHARS, &len, from, count);
}

// "/a/b.c.txt" gives dir "/a/", fname "b.c" and ext ".txt"; the parts put together again are the
// path, unless one was cut. path is read again for each part, so no part may share its buffer.
void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext) {
    ASSERT_TEXT(path, "path");
    const char16_t* name = PathFindFileName(path);
    const char16_t* dot = PathFindExtension(path);
    const char16_t* end = path + StrLen(path);
    PathCopyPart(drive, path, 0);
    PathCopyPart(dir, path, (uint32_t)(name - path));
    PathCopyPart(fname, name, (uint32_t)(dot - name));
    PathCopyPart(ext, dot, (uint32_t)(end - dot));
}

// A name that begins with a slash is still placed under dir: "/a" and "/b" give "/a/b". Null
// counts as empty for both. The result is built in a local buffer, which is what lets dst be one
// of the inputs.
void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* name, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(dstChars, "dstChars");
    char16_t joined[PATH_MAX_CHARS * 2];
    StrCopy(joined, dir ? dir : u"", arrsize(joined));
    uint32_t len = StrLen(joined);
    while (name && PathIsSlash(*name)) ++name;
    if (len && !PathIsSlash(joined[len - 1])) PathAppend(joined, arrsize(joined), &len, u"/", 1);
    if (name) PathAppend(joined, arrsize(joined), &len, name, StrLen(name));
    // dir came in through StrCopy, which bypasses the slash conversion in PathAppend.
    for (char16_t* c = joined; *c; ++c)
        if (*c == u'\\') *c = u'/';
    StrCopy(dst, joined, dstChars);
}

void PathRemoveFileName(char16_t* dst, const char16_t* src, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(src, "src");
    ASSERT_TEXT(dstChars, "dstChars");
    uint32_t len = 0;
    char16_t copy[PATH_MAX_CHARS * 2];
    // The copy lets dst equal src, whose text would otherwise be gone once dst is emptied. Without
    // a slash in src the result is empty.
    StrCopy(copy, src, arrsize(copy));
    dst[0] = 0;
    PathAppend(dst, dstChars, &len, copy, (uint32_t)(PathFindFileName(copy) - copy));
}

void PathGetFileName(char16_t* dst, const char16_t* src, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(src, "src");
    ASSERT_TEXT(dstChars, "dstChars");
    char16_t copy[PATH_MAX_CHARS * 2];
    StrCopy(copy, src, arrsize(copy));
    StrCopy(dst, PathFindFileName(copy), dstChars);
}

void PathRemoveExtension(char16_t* dst, const char16_t* src, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(src, "src");
    ASSERT_TEXT(dstChars, "dstChars");
    uint32_t len = 0;
    char16_t copy[PATH_MAX_CHARS * 2];
    StrCopy(copy, src, arrsize(copy));
    dst[0] = 0;
    // Only the last component is searched for a dot, so "a.b/c" stays whole.
    PathAppend(dst, dstChars, &len, copy, (uint32_t)(PathFindExtension(copy) - copy));
}

void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t dstChars) {
    ASSERT_TEXT(dst != ext, "dst != ext");
    char16_t base[PATH_MAX_CHARS * 2];
    PathRemoveExtension(base, src, arrsize(base));
    // The whole path goes in as fname: "d/x.txt" with "bin" or ".bin" gives "d/x.bin". An empty or
    // null ext just removes the old one.
    PathMake(dst, dstChars, nullptr, nullptr, base, ext);
}

void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t dstChars) {
    ASSERT_TEXT(dst != ext, "dst != ext");
    ASSERT_TEXT(src, "src");
    // A name ending in a bare "." counts as having an extension and is left as it is.
    if (*PathFindExtension(src)) {
        if (dst != src) StrCopy(dst, src, dstChars);
        return;
    }
    char16_t base[PATH_MAX_CHARS * 2];
    StrCopy(base, src, arrsize(base));
    PathMake(dst, dstChars, nullptr, nullptr, base, ext);
}

// Returns a pointer into path, never null. A path that ends in a slash has an empty name, at its
// terminator.
const char16_t* PathFindFileName(const char16_t* path) {
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p)
        if (PathIsSlash(*p)) name = p + 1;
    return name;
}

// The result includes the dot, or is the terminator when there is none. It always lies between the
// file name and the end, so PathSplit and PathRemoveExtension can subtract pointers.
const char16_t* PathFindExtension(const char16_t* path) {
    const char16_t* name = PathFindFileName(path);
    const char16_t* dot = StrRChr(name, u'.');
    return dot ? dot : name + StrLen(name);
}

bool PathIsRelative(const char16_t* path) {
    ASSERT_TEXT(path, "path");
    return !PathIsSlash(path[0]);
}

// The components of a full path (at most PATH_MAX_CHARS of them): start and length.
struct PathComponents {
    // These point into the caller's path and are not terminated, so they need the matching length
    // and last only as long as that path.
    const char16_t* start[PATH_MAX_CHARS];
    uint32_t length[PATH_MAX_CHARS];
    uint32_t count = 0;
};

// Adds to what out already holds; the caller sets count to 0 first.
static void PathComponentsOf(const char16_t* path, bool isDirectory, PathComponents* out) {
    for (const char16_t* p = path; *p;) {
        while (PathIsSlash(*p)) ++p;
        if (!*p) break;
        const char16_t* start = p;
        while (*p && !PathIsSlash(*p)) ++p;
        if (out->count == PATH_MAX_CHARS) break;
        out->start[out->count] = start;
        out->length[out->count++] = (uint32_t)(p - start);
    }
    if (!isDirectory && out->count) --out->count;  // the file is not a folder to climb out of
}

// From the file "/a/b/f" to the file "/a/c/g", one folder is shared and one is left to climb,
// giving "../c/g"; from "/a/f" to "/a/g" it is "./g". dst may be neither from nor to, because it
// is emptied before they are read.
int PathMakeRelative(char16_t* dst, uint32_t dstChars, const char16_t* from, uint32_t fromFlags, const char16_t* to,
                     uint32_t toFlags) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(dstChars, "dstChars");
    ASSERT_TEXT(from && to, "path");
    dst[0] = 0;
    if (!PathIsSlash(from[0]) || !PathIsSlash(to[0])) return 0;  // only full paths share a root
    static thread_local PathComponents fromParts, toParts;
    // Static storage keeps the previous call's components, so the counts must be cleared; being
    // per thread, it is not shared between concurrent calls.
    fromParts.count = toParts.count = 0;
    PathComponentsOf(from, fromFlags & PATH_IS_DIRECTORY, &fromParts);
    PathComponentsOf(to, toFlags & PATH_IS_DIRECTORY, &toParts);
    uint32_t common = 0;
    // Lengths are compared first because a component runs on into the rest of its path: "ab" must
    // not match the start of "abc".
    while (common < fromParts.count && common < toParts.count && fromParts.length[common] == toParts.length[common] &&
           !StrCmp(fromParts.start[common], toParts.start[common], fromParts.length[common]))
        ++common;
    char16_t out[PATH_MAX_CHARS * 4];
    uint32_t len = 0;
    if (common == fromParts.count) PathAppend(out, arrsize(out), &len, u".", 1);
    for (uint32_t i = common; i < fromParts.count; ++i)
        PathAppend(out, arrsize(out), &len, i + 1 < fromParts.count ? u"../" : u"..", i + 1 < fromParts.count ? 3 : 2);
    // The rest of `to` starts at the slash after the shared folders.
    const char16_t* rest = common ? toParts.start[common - 1] + toParts.length[common - 1] : to;
    ASSERT_TEXT(!*rest || PathIsSlash(*rest), "IsSlash(to[prefixLength])");
    PathAppend(out, arrsize(out), &len, rest, StrLen(rest));
    // PathAppend cuts silently, so a completely filled buffer is treated as a result that did not
    // fit.
    if (len + 1 > dstChars || len + 1 >= arrsize(out)) return 0;
    StrCopy(dst, out, dstChars);
    return 1;
}
