/*
 * Exercises the path functions on UTF-16 strings: taking paths apart and joining them, swapping
 * extensions, finding relative and full paths, and working on real folders. Inputs and expected
 * results are mostly tables of cases, with results narrowed to plain strings for comparing. The
 * tests that touch the disk first build a small tree in a temporary folder, then compare what the
 * functions report with what was put there. Bad arguments are expected to end the process with an
 * assertion message.
 */
#include "Base/Os/Win32/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// Widens one char to one unit with no decoding, so it is right only for ASCII.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }
// Reads up to the first zero unit, so an output buffer must be terminated before it comes here.
std::string Narrow(const char16_t* wide) { return std::string(wide, wide + std::char_traits<char16_t>::length(wide)); }

// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // Set after the base is constructed. The call needs the CTempDir:: prefix because the Path
    // below hides the base's.
    std::string dir = CTempDir::Path();
    std::u16string Path(const std::string& name) const { return Wide(dir + "/" + name); }
    // The temporary stream closes at the end of the statement, so the one-byte file is on disk on
    // return. The parent folder must exist already; a failure is not reported.
    void Touch(const std::string& name) const { std::ofstream(dir + "/" + name) << "x"; }
    // Makes one level only and ignores the result, so parents have to be made first.
    void Mkdir(const std::string& name) const { mkdir((dir + "/" + name).c_str(), 0755); }
};

// There is no drive field because the drive part is expected to be empty for each path.
struct SplitCase {
    const char16_t* path;
    const char* dir;
    const char* fname;
    const char* ext;
};

TEST(Path, SplitTakesAPathApart) {
    const SplitCase cases[] = {
        {u"name", "", "name", ""},
        {u"/a/b/name.tar.gz", "/a/b/", "name.tar", ".gz"},
        {u"a\\b\\c.txt", "a/b/", "c", ".txt"},  // data paths may come with backslashes
        {u"/a.d/name", "/a.d/", "name", ""},    // a dot in a folder is no extension
        {u"/a/b/", "/a/b/", "", ""},
        {u".profile", "", "", ".profile"},
        {u"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(Narrow(c.path));
        char16_t drive[PATH_PART_CHARS], dir[PATH_PART_CHARS], fname[PATH_PART_CHARS], ext[PATH_PART_CHARS];
        // No sizes are passed, so each buffer is given the full PATH_PART_CHARS.
        PathSplit(c.path, drive, dir, fname, ext);
        EXPECT_EQ(Narrow(drive), "");
        EXPECT_EQ(Narrow(dir), c.dir);
        EXPECT_EQ(Narrow(fname), c.fname);
        EXPECT_EQ(Narrow(ext), c.ext);
        // Made again from its parts, it is the path (with '/' for '\').
        char16_t made[PATH_MAX_CHARS];
        PathMake(made, PATH_MAX_CHARS, drive, dir, fname, ext);
        std::string want = Narrow(c.path);
        std::replace(want.begin(), want.end(), '\\', '/');
        EXPECT_EQ(Narrow(made), want);
    }
    char16_t fname[PATH_PART_CHARS];
    // Parts the caller does not want may be null.
    PathSplit(u"/only/the/name.x", nullptr, nullptr, fname, nullptr);
    EXPECT_EQ(Narrow(fname), "name");
}

// Joining supplies a missing separator or dot and merges doubled ones: "a\b\" with "\c" has two
// separators at the joint but gives a/b/c. The size counts the terminator, so 6 leaves room for
// the five characters of "abc/d".
TEST(Path, MakeJoinsItsParts) {
    struct {
        const char16_t *dir, *fname, *ext;
        uint32_t chars;
        const char* want;
    } cases[] = {
        {u"a/b", u"c", nullptr, PATH_MAX_CHARS, "a/b/c"},
        {u"a\\b\\", u"\\c", u"txt", PATH_MAX_CHARS, "a/b/c.txt"},
        {nullptr, u"c", u".txt", PATH_MAX_CHARS, "c.txt"},
        {u"/", u"etc", nullptr, PATH_MAX_CHARS, "/etc"},
        {u"abc", u"def", u"g", 6, "abc/d"},  // cut to fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        char16_t out[PATH_MAX_CHARS];
        PathMake(out, c.chars, nullptr, c.dir, c.fname, c.ext);
        EXPECT_EQ(Narrow(out), c.want);
    }
}

// The new extension may come with or without its dot. A dot in a folder name, as in /a.b/c, is not
// taken for an extension, and the default extension is added only where there is none.
TEST(Path, ExtensionsAndNames) {
    char16_t out[PATH_MAX_CHARS];
    PathSetExtension(out, u"/a.b/c.old", u"new", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "/a.b/c.new");
    PathSetExtension(out, u"/a.b/c", u".new", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "/a.b/c.new");
    PathSetDefaultExtension(out, u"c.txt", u"ini", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "c.txt");
    PathSetDefaultExtension(out, u"c", u"ini", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "c.ini");
    PathRemoveExtension(out, u"/x/y.z", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "/x/y");
    PathRemoveFileName(out, u"/x/y.z", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "/x/");
    PathGetFileName(out, u"/x/y.z", PATH_MAX_CHARS);
    EXPECT_EQ(Narrow(out), "y.z");
    // dst may be src.
    PathRemoveFileName(out, out, PATH_MAX_CHARS);
    // The buffer held "y.z", which has no folder part, so nothing is left.
    EXPECT_EQ(Narrow(out), "");
    EXPECT_TRUE(PathIsRelative(u""));
    EXPECT_TRUE(PathIsRelative(u"a/b"));
    EXPECT_FALSE(PathIsRelative(u"/a"));
    EXPECT_FALSE(PathIsRelative(u"\\a"));
}

// Without PATH_IS_DIRECTORY the last part of the starting path counts as a file name and is
// dropped. From /a/b/c.txt the start is /a/b, which shares /a with the target: one step up, then
// d/e.txt.
TEST(Path, MakeRelativeFindsTheWayBetweenTwoPaths) {
    struct {
        const char16_t* from;
        uint32_t fromFlags;
        const char16_t* to;
        uint32_t toFlags;
        const char* want;  // null: fails
    } cases[] = {
        {u"/a/b/c.txt", 0, u"/a/d/e.txt", 0, "../d/e.txt"},
        {u"/a/b", PATH_IS_DIRECTORY, u"/a/b/c/d.txt", 0, "./c/d.txt"},
        {u"/a/b/c", PATH_IS_DIRECTORY, u"/x/y", PATH_IS_DIRECTORY, "../../../x/y"},
        {u"/a/B/f", 0, u"/a/b/f", 0, "../b/f"},  // names compare exactly
        {u"/a/b/", PATH_IS_DIRECTORY, u"/a/b", PATH_IS_DIRECTORY, "."},
        {u"a/b", 0, u"/a/b", 0, nullptr},  // not full paths
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.from) + " -> " + Narrow(c.to));
        // Filled beforehand, so the failing case proves that the buffer is emptied.
        char16_t out[PATH_MAX_CHARS] = u"junk";
        EXPECT_EQ(PathMakeRelative(out, PATH_MAX_CHARS, c.from, c.fromFlags, c.to, c.toFlags), c.want ? 1 : 0);
        EXPECT_EQ(Narrow(out), c.want ? c.want : "");
    }
    char16_t small[4];
    // The answer "../d/e.txt" needs 11 units with its terminator. Unlike PathMake, this call fails
    // and leaves an empty string instead of a cut one.
    EXPECT_EQ(PathMakeRelative(small, 4, u"/a/b/c.txt", 0, u"/a/d/e.txt", 0), 0);
    EXPECT_EQ(small[0], 0);
}

TEST(Path, FullPathsRelativeToAFolder) {
    char16_t out[PATH_MAX_CHARS];
    // The base is put in front and "c/.." cancels out, giving /a/b/d.txt. A path that is already
    // absolute ignores the base.
    EXPECT_EQ(PathFromStringRelative(out, u"c/../d.txt", PATH_MAX_CHARS, u"/a/b"), 1);
    EXPECT_EQ(Narrow(out), "/a/b/d.txt");
    EXPECT_EQ(PathFromStringRelative(out, u"/abs", PATH_MAX_CHARS, u"/a/b"), 1);
    EXPECT_EQ(Narrow(out), "/abs");
}

TEST(Path, CreatingAFolderThatIsThere) {
    TempDir temp;
    temp.Mkdir("d");
    temp.Touch("f");
    // An existing folder counts as success (0) unless PATH_CREATE_FAIL_EXISTING is given, which
    // yields 4. A file in the way yields 3 even without flags.
    EXPECT_EQ(PathCreateDirectory(temp.Path("d").c_str(), 0), 0u);
    EXPECT_EQ(PathCreateDirectory(temp.Path("d").c_str(), PATH_CREATE_FAIL_EXISTING), 4u);
    EXPECT_EQ(PathCreateDirectory(temp.Path("f").c_str(), 0), 3u);
    EXPECT_EQ(PathCreateDirectory(temp.Path("x/y/z").c_str(), PATH_CREATE_PARENTS), 0u);
    // Removing climbs only as far as the folders are empty.
    temp.Touch("x/keep");
    // PATH_CREATE_FOR_FILE makes the last part a file name, so removal starts at x/y/z. It goes on
    // to x/y and stops at x, which still holds "keep".
    PathRemoveDirectory(temp.Path("x/y/z/file").c_str(), PATH_CREATE_PARENTS | PATH_CREATE_FOR_FILE);
    EXPECT_FALSE(std::filesystem::exists(temp.dir + "/x/y"));
    EXPECT_TRUE(std::filesystem::exists(temp.dir + "/x/keep"));
    EXPECT_TRUE(PathDeleteFile(temp.Path("f").c_str()));
    EXPECT_FALSE(PathIsFile(temp.Path("f").c_str()));
}

// Turns results into sorted names relative to dir, with "/" after folders, so the tests do not
// depend on search order. Each path must start with dir and a separator, since that many
// characters are cut off.
std::vector<std::string> Found(const Array<PathFindFilesEntry>& results, const std::string& dir) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < results.Count(); ++i) {
        std::string path = Narrow(results[i].path);
        names.push_back(path.substr(dir.size() + 1) + ((results[i].kind & PATH_KIND_DIRECTORY) ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// When recursing, the name pattern applies at each level. A "**" recurses without the flag, and
// names starting with a dot appear only with PATH_FIND_HIDDEN.
TEST(Path, FindFilesByKindAndDepth) {
    TempDir temp;
    temp.Touch("a.txt");
    temp.Touch(".hidden");
    temp.Mkdir("sub");
    temp.Touch("sub/b.txt");
    temp.Mkdir("sub/deep");
    temp.Touch("sub/deep/c.txt");
    struct {
        const char* pattern;
        uint32_t flags;
        std::vector<std::string> want;
    } cases[] = {
        {"*", PATH_FIND_FILES | PATH_FIND_DIRECTORIES, {"a.txt", "sub/"}},
        {"*", PATH_FIND_FILES | PATH_FIND_HIDDEN, {".hidden", "a.txt"}},
        {"*.txt", PATH_FIND_FILES | PATH_FIND_RECURSE, {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
        {"**.txt", PATH_FIND_FILES, {"a.txt", "sub/b.txt", "sub/deep/c.txt"}},
        {"*", PATH_FIND_DIRECTORIES | PATH_FIND_RECURSE, {"sub/", "sub/deep/"}},
        {"nothing*", PATH_FIND_FILES, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        Array<PathFindFilesEntry> results;
        PathFindFiles(&results, Wide(temp.dir + "/" + c.pattern).c_str(), c.flags);
        EXPECT_EQ(Found(results, temp.dir), c.want);
        // Holds for the pattern that matches nothing as well.
        EXPECT_GE(results.Chunk(), 64u);
    }
}

// A recursive search lists linked folders but never enters them: a link back to a folder
// above would otherwise give the same entries again and again.
TEST(Path, FindFilesDoesNotFollowLinkedFolders) {
    TempDir temp;
    temp.Touch("a.txt");
    temp.Mkdir("sub");
    temp.Touch("sub/b.txt");
    // A link target is resolved from the folder holding the link, so ".." here leads back to the
    // top of the tree.
    ASSERT_EQ(symlink("..", (temp.dir + "/sub/loop").c_str()), 0);
    ASSERT_EQ(symlink("sub", (temp.dir + "/same").c_str()), 0);
    ASSERT_EQ(symlink("a.txt", (temp.dir + "/link.txt").c_str()), 0);
    Array<PathFindFilesEntry> results;
    PathFindFiles(&results, Wide(temp.dir + "/*").c_str(), PATH_FIND_FILES | PATH_FIND_DIRECTORIES | PATH_FIND_RECURSE);
    // "same/" and "sub/loop/" are marked as folders, yet nothing below them is listed, such as
    // same/b.txt.
    EXPECT_EQ(Found(results, temp.dir),
              (std::vector<std::string>{"a.txt", "link.txt", "same/", "sub/", "sub/b.txt", "sub/loop/"}));
}

// Three units cannot hold the TMPDIR value. The result "/t" is the start of the fallback folder,
// as cutting TMPDIR would give "/a". With enough room the value comes back with a "/" added.
TEST(Path, TheTempFolderFallsBackCut) {
    EXPECT_IN_CHILD({
        setenv("TMPDIR", "/a/temporary/folder/far/too/long/for/three/characters", 1);
        char16_t out[3];
        PathGetTempDir(out, 3);
        EXPECT_EQ(Narrow(out), "/t");
        char16_t full[PATH_MAX_CHARS];
        PathGetTempDir(full, PATH_MAX_CHARS);
        EXPECT_EQ(Narrow(full), "/a/temporary/folder/far/too/long/for/three/characters/");
    });
}

TEST(PathDeathTest, BadArgumentsAreFatal) {
    char16_t out[PATH_MAX_CHARS];
    // The output may not double as the folder or the extension, although the extension and name
    // functions accept it as their source path.
    EXPECT_DEATH(PathMake(out, PATH_MAX_CHARS, nullptr, out, nullptr, nullptr), "Assertion: path != dir");
    EXPECT_DEATH(PathSetExtension(out, u"a", out, PATH_MAX_CHARS), "Assertion: dst != ext");
    EXPECT_DEATH(PathFromStringRelative(out, u"a", PATH_MAX_CHARS, nullptr), "Assertion: baseDir");
}

}  // namespace
