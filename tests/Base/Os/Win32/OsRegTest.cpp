/*
 * Exercises a registry kept as plain files: each key is a folder below its root, and its values
 * sit together in a ".values" file inside that folder. The fixture points the machine and user
 * roots at a temporary folder before each test, so results can be checked both through the OsReg
 * calls and by looking at the disk. Keys that were opened are closed by the test itself.
 */
#include "Base/Os/Win32/OsReg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Rtl/Str.h"
#include "support/TempDir.h"

// The registry store on roots in a temporary folder.

namespace {

class OsRegTest : public testing::Test {
protected:
    // Declared before m_dir, whose initialiser asks it for the path.
    CTempDir m_temp;
    std::string m_dir = m_temp.Path();
    void SetUp() override {
        // Neither folder exists yet; creating a key makes the folders on its path.
        OsRegTestSetRoots((m_dir + "/machine").c_str(), (m_dir + "/user").c_str());
    }
    void TearDown() override {
        OsRegTestSetRoots(nullptr, nullptr);
    }
    bool Exists(const std::string& rel) {
        struct stat st;
        return stat((m_dir + "/" + rel).c_str(), &st) == 0;
    }
};

// chars may be at most 64, the size of the buffer. The result is built up to the terminator, so
// this relies on OsRegReadString terminating the text even when the read fails, which then gives
// an empty string.
std::u16string ReadString(HOsRegKey key, const char16_t* name, uint32_t chars = 64) {
    char16_t text[64];
    OsRegReadString(key, name, chars, text);
    return text;
}

TEST_F(OsRegTest, ValuesRoundTripAndKeepTheirTypes) {
    HOsRegKey key = OsRegCreateKey(OS_REG_CURRENT_USER, u"Software\\Ostrelan\\Torvane", OS_REG_KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(Exists("user/Software/Ostrelan/Torvane"));
    EXPECT_TRUE(OsRegWriteString(key, u"Path", u"/games/Torvane/Tv \u00e9"));
    // The top bit is set, so a value that passed through a narrower or signed form would show.
    EXPECT_TRUE(OsRegWriteDword(key, u"Territory", 0x80000001));
    EXPECT_TRUE(OsRegWriteString(key, u"Path", u"/other"));  // replaces
    OsRegCloseKey(key);

    // Forward slashes and a trailing one must reach the key that was created with backslashes.
    key = OsRegOpenKey(OS_REG_CURRENT_USER, u"Software/Ostrelan/Torvane/", OS_REG_KEY_READ);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(ReadString(key, u"Path"), u"/other");
    EXPECT_EQ(ReadString(key, u"Path", 4), u"/ot");  // cut and terminated
    uint32_t number = 7;
    EXPECT_TRUE(OsRegReadDword(key, u"Territory", &number));
    EXPECT_EQ(number, 0x80000001u);
    // Each type reads only as itself.
    EXPECT_EQ(ReadString(key, u"Territory"), u"");
    EXPECT_FALSE(OsRegReadDword(key, u"Path", &number));
    // The variable still held 0x80000001 from the earlier read, so this shows that a failed read
    // clears it.
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(ReadString(key, u"Missing"), u"");
    OsRegDeleteValue(key, u"Path");
    EXPECT_EQ(ReadString(key, u"Path"), u"");
    EXPECT_TRUE(OsRegReadDword(key, u"Territory", &number));
    OsRegCloseKey(key);

    // The machine root is another store.
    EXPECT_EQ(OsRegOpenKey(OS_REG_LOCAL_MACHINE, u"Software\\Ostrelan\\Torvane", OS_REG_KEY_READ), nullptr);
    // A null key reads and writes nothing.
    EXPECT_EQ(ReadString(nullptr, u"Path"), u"");
    EXPECT_FALSE(OsRegWriteDword(nullptr, u"Territory", 1));
}

TEST_F(OsRegTest, KeysStayInTheirRootAndDeleteOnlyWithoutSubkeys) {
    // Dot components are refused anywhere in the path, with either separator, and so is the name
    // of the file that holds a key's values.
    for (const char16_t* bad : {u"..", u"Software\\..\\..\\x", u"a/./b", u".values"}) {
        EXPECT_EQ(OsRegCreateKey(OS_REG_CURRENT_USER, bad, OS_REG_KEY_ALL_ACCESS), nullptr);
    }
    HOsRegKey key = OsRegCreateKey(OS_REG_CURRENT_USER, u"A\\B", OS_REG_KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    HOsRegKey child = OsRegCreateKey(key, u"C", OS_REG_KEY_ALL_ACCESS);  // below the given parent
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(OsRegWriteString(child, u"v", u"x"));
    EXPECT_TRUE(Exists("user/A/B/C"));
    OsRegCloseKey(child);
    OsRegCloseKey(key);
    // Refused because C is still below it. Once C is gone, the same call succeeds at the end of
    // the test.
    EXPECT_EQ(OsRegDeleteKey(OS_REG_CURRENT_USER, u"A\\B"), OS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(OsRegDeleteKey(OS_REG_CURRENT_USER, u"A\\B\\C"), OS_ERROR_SUCCESS);  // values go with it
    EXPECT_FALSE(Exists("user/A/B/C"));
    EXPECT_EQ(OsRegDeleteKey(OS_REG_CURRENT_USER, u"A\\B\\C"), OS_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(OsRegDeleteKey(OS_REG_CURRENT_USER, u"A\\B"), OS_ERROR_SUCCESS);
}

TEST_F(OsRegTest, ARootThatCannotBeWrittenRefusesNewKeys) {
    // A file where the machine root's folder would go: nothing can be created below it.
    std::string file = m_dir + "/file";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The call sets both roots, so the user root is passed again unchanged.
    OsRegTestSetRoots((file + "/machine").c_str(), (m_dir + "/user").c_str());
    EXPECT_EQ(OsRegCreateKey(OS_REG_LOCAL_MACHINE, u"Software", OS_REG_KEY_ALL_ACCESS), nullptr);
    EXPECT_EQ(OsRegOpenKey(OS_REG_LOCAL_MACHINE, u"Software", OS_REG_KEY_READ), nullptr);
}

// The whole file is 49 bytes: 12 of header, with the count 2 last, then 20 for Name and 17 for N.
// Each value is its type (1 for the string, 4 for the number), name length, name, data length and
// data.
TEST_F(OsRegTest, EveryTruncationOfAValueFileReadsAsNoValues) {
    HOsRegKey key = OsRegCreateKey(OS_REG_CURRENT_USER, u"K", OS_REG_KEY_ALL_ACCESS);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(OsRegWriteString(key, u"Name", u"text"));
    ASSERT_TRUE(OsRegWriteDword(key, u"N", 5));
    std::string path = m_dir + "/user/K/.values";
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string whole(4096, 0);
    whole.resize(fread(whole.data(), 1, whole.size(), f));
    fclose(f);
    // The exact bytes: header, then each value field by field, little-endian.
    const char expected[] = "TVRG\1\0\0\0\2\0\0\0\1\0\0\0\4\0\0\0Name\4\0\0\0text\4\0\0\0\1\0\0\0N\4\0\0\0\5\0\0\0";
    EXPECT_EQ(whole, std::string(expected, sizeof(expected) - 1));
    // Even at length 48, where only the last byte of N is lost, Name must read as empty too: a
    // damaged file is rejected whole. The key stays open throughout, so each read has to go back
    // to the file.
    for (size_t len = 0; len < whole.size(); ++len) {
        SCOPED_TRACE(len);
        f = fopen(path.c_str(), "wb");
        fwrite(whole.data(), 1, len, f);
        fclose(f);
        uint32_t n = 1;
        EXPECT_FALSE(OsRegReadDword(key, u"N", &n));
        EXPECT_EQ(ReadString(key, u"Name"), u"");
    }
    OsRegCloseKey(key);
}

TEST_F(OsRegTest, ProgramStringsComeFromTheMachineRootFirst) {
    HOsRegKey user = OsRegCreateKey(OS_REG_CURRENT_USER, u"Software\\Prog", OS_REG_KEY_ALL_ACCESS);
    OsRegWriteString(user, u"V", u"user");
    char16_t out[16];
    OsRegReadProgramString(u"Prog", u"V", 16, out);
    EXPECT_EQ(std::u16string(out), u"user");
    HOsRegKey machine = OsRegCreateKey(OS_REG_LOCAL_MACHINE, u"Software\\Prog", OS_REG_KEY_ALL_ACCESS);
    OsRegWriteString(machine, u"V", u"machine");
    OsRegReadProgramString(u"Prog", u"V", 16, out);
    EXPECT_EQ(std::u16string(out), u"machine");
    // The buffer still holds "machine", so an unknown program must overwrite it with an empty
    // string.
    OsRegReadProgramString(u"Other", u"V", 16, out);
    EXPECT_EQ(std::u16string(out), u"");
    OsRegCloseKey(user);
    OsRegCloseKey(machine);
}

// Unlike a null key, which just reads nothing, a null key name or result pointer stops the
// process.
TEST(OsRegDeath, NullNamesAreFatal) {
    EXPECT_DEATH(OsRegOpenKey(OS_REG_CURRENT_USER, nullptr, OS_REG_KEY_READ), "keyName");
    EXPECT_DEATH(OsRegReadDword(nullptr, nullptr, nullptr), "value");
}

}  // namespace
