// Template files in a temporary user data folder: names, saving, renaming, deleting and
// reading, checked against the files on disk.
#include <filesystem>
#include <fstream>

#include "Base/Os/Win32/Os.h"
#include "Game/Account/Cli/AcctCliFixture.h"
#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Const/ConstSkill.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Keeps one user data folder for the suite and clears its templates before each test. Save and
// Find go through the client, while Read, Write and Files touch the disk directly, so a test can
// compare the two.
class AcctCliTemplates : public AcctCliFixture {
protected:
    static void SetUpTestSuite() {
        // This method hides the base's, so the message registration has to be called by name.
        AcctCliFixture::SetUpTestSuite();
        static CTempDir s_dir;
        s_root = s_dir.Path();
        OsSetUserDataDir(std::u16string(s_root.begin(), s_root.end()).c_str());
    }
    void SetUp() override {
        AcctCliFixture::SetUp();
        // Removes the whole Templates folder, the parent of Skills, so equipment templates go too.
        fs::remove_all(Skills().parent_path());
    }

    static fs::path Skills() { return fs::path(s_root) / "Templates" / "Skills"; }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a following load.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Gives paths relative to Skills, sorted because directory iteration has no set order; a
    // missing folder gives an empty list.
    static std::vector<std::string> Files() {
        std::vector<std::string> out;
        if (!fs::exists(Skills())) return out;
        for (const auto& entry : fs::recursive_directory_iterator(Skills()))
            if (entry.is_regular_file()) out.push_back(entry.path().lexically_relative(Skills()).string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The id of the template listed under this name, 0 when none.
    static uint32_t Find(const std::u16string& name) {
        // The id is both cursor and result: 0 starts the walk and each call moves it on. The empty
        // filter covers the top level only, so a template inside a folder is not found here.
        uint32_t id = 0;
        while (AccountCliTemplateNext(ACCOUNT_TEMPLATE_TYPE_SKILL, u"", &id))
            if (AccountCliTemplateGetName(id) == name) return id;
        return 0;
    }
    static AccountTemplateDataSkill Build(uint32_t skill = 0) {
        AccountTemplateDataSkill data = {};
        data.profPrimary = 1;
        data.skill[0] = skill;
        return data;
    }
    static uint32_t Save(const char16_t* name, const AccountTemplateDataSkill& data = Build()) {
        uint32_t error = 9;
        AccountCliTemplateSaveSkill(ACCOUNT_TEMPLATE_STORE_LOCAL, name, data, &error);
        return error;
    }

    static std::string s_root;
};

std::string AcctCliTemplates::s_root;

TEST_F(AcctCliTemplates, NamesAreCleanedAndStayInsideTheTypeFolder) {
    struct Case {
        const char16_t* name;
        uint32_t error;
        const char* file;
    };
    // A backslash separates folders and each part is cleaned by itself. "  ..Fi:re?ball  " loses
    // its outer spaces and dots, the colon and the question mark. In the fourth case the middle
    // part ".." cleans to nothing and drops out, leaving a/b. A forward slash is no separator but
    // a removed character, so "d/e" becomes "de". A name with nothing left is refused.
    const Case CASES[] = {
        {u" . .. ", ACCT_TEMPLATE_ERR_NAME, nullptr},
        {u"  ..Fi:re?ball  ", ACCT_TEMPLATE_ERR_NONE, "Fireball.txt"},
        {u"\\x", ACCT_TEMPLATE_ERR_NONE, "x.txt"},
        {u"a\\..\\b", ACCT_TEMPLATE_ERR_NONE, "a/b.txt"},
        {u"c\\\\d/e", ACCT_TEMPLATE_ERR_NONE, "c/de.txt"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.file ? c.file : "refused");
        fs::remove_all(Skills());
        EXPECT_EQ(Save(c.name), c.error);
        EXPECT_EQ(Files(), c.file ? Lines{c.file} : Lines{});
    }
}

TEST_F(AcctCliTemplates, SavingAgainOverwritesTheOneFileWhateverTheCase) {
    ASSERT_EQ(Save(u"Build"), ACCT_TEMPLATE_ERR_NONE);
    const uint32_t id = Find(u"Build");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Calls(), Lines{"FrameBroadcastMsg(0x10000002,=" + std::to_string(id) + ")"});
    // The name matches without regard to case, so the id stays the same and the broadcast is
    // 0x10000005 instead of the 0x10000002 of a new template. The file keeps its first spelling.
    ASSERT_EQ(Save(u"BUILD", Build(0)), ACCT_TEMPLATE_ERR_NONE);
    EXPECT_EQ(Calls(), Lines{"FrameBroadcastMsg(0x10000005,=" + std::to_string(id) + ")"});
    EXPECT_EQ(Files(), Lines{"Build.txt"});
}

TEST_F(AcctCliTemplates, RenamingOntoAnExistingFileKeepsBoth) {
    ASSERT_EQ(Save(u"one"), ACCT_TEMPLATE_ERR_NONE);
    ASSERT_EQ(Save(u"two"), ACCT_TEMPLATE_ERR_NONE);
    uint32_t error = 9;
    // "Two" clashes with "two" only when case is ignored. The refusal has to leave both files and
    // the record of "one" in place.
    AccountCliTemplateRename(Find(u"one"), u"Two", &error);
    EXPECT_EQ(error, ACCT_TEMPLATE_ERR_FILE);
    EXPECT_EQ(Files(), (Lines{"one.txt", "two.txt"}));
    EXPECT_NE(Find(u"one"), 0u);
}

// A template listed from disk has no data until read: the rename reads it first, and when
// that fails the original stays.
TEST_F(AcctCliTemplates, ANeverReadTemplateSurvivesARename) {
    ASSERT_EQ(Save(u"old"), ACCT_TEMPLATE_ERR_NONE);
    const std::string code = Read(Skills() / "old.txt");
    // Drops the saved record and lists the file afresh, which gives the unread state this test
    // needs.
    AccountCliTemplateUnload(ACCOUNT_TEMPLATE_TYPE_SKILL);
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    uint32_t error = 9;
    AccountCliTemplateRename(Find(u"old"), u"new", &error);
    EXPECT_EQ(error, ACCT_TEMPLATE_ERR_NONE);
    EXPECT_EQ(Files(), Lines{"new.txt"});
    EXPECT_EQ(Read(Skills() / "new.txt"), code);

    Write(Skills() / "junk.txt", "!!!");
    AccountCliTemplateUnload(ACCOUNT_TEMPLATE_TYPE_SKILL);
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    AccountCliTemplateRename(Find(u"junk"), u"other", &error);
    // The text is no valid code, so the read inside the rename fails. The rename reports this as a
    // file error, while AccountCliTemplateGetSkillData reports such text as a code error.
    EXPECT_EQ(error, ACCT_TEMPLATE_ERR_FILE);
    EXPECT_EQ(Files(), (Lines{"junk.txt", "new.txt"}));
    EXPECT_EQ(Read(Skills() / "junk.txt"), "!!!");
    EXPECT_NE(Find(u"junk"), 0u);
}

TEST_F(AcctCliTemplates, DeletingAFileRemovedOutsideFailsAndKeepsTheRecord) {
    ASSERT_EQ(Save(u"gone"), ACCT_TEMPLATE_ERR_NONE);
    // Removed behind the client's back: the record still exists, so Find gives an id but the
    // delete has no file to remove.
    fs::remove(Skills() / "gone.txt");
    uint32_t error = 9;
    EXPECT_FALSE(AccountCliTemplateDelete(Find(u"gone"), &error));
    EXPECT_EQ(error, ACCT_TEMPLATE_ERR_FILE);
    EXPECT_NE(Find(u"gone"), 0u);
}

// A code naming a skill players may not equip is no valid code: such a file does not load.
TEST_F(AcctCliTemplates, FilesAreReadLazilyAndOnlySkillsPlayersMayEquipLoad) {
    uint32_t usable = 0, unusable = 0;
    // Looks for one skill of each sort and stops when it has both; 0 means not yet found, so the
    // scan starts at 1. The usable one needs a profession of 0 or 1 to suit the primary profession
    // 1 that Build sets.
    for (uint32_t s = 1; s < SKILLS && (!usable || !unusable); ++s) {
        const ConstSkill* row = ConstSkillGet(s);
        if (row->availability != 1) {
            unusable = s;
        } else if (row->profession <= 1) {
            usable = s;
        }
    }
    ASSERT_TRUE(usable && unusable);
    ASSERT_EQ(Save(u"good", Build(usable)), ACCT_TEMPLATE_ERR_NONE);
    // Saving does not refuse the unusable skill; the check shows only when the file is read back.
    ASSERT_EQ(Save(u"bad", Build(unusable)), ACCT_TEMPLATE_ERR_NONE);
    const std::string good = Read(Skills() / "good.txt");
    // A trailing line break must not stop the code from being read.
    Write(Skills() / "good.txt", good + "\r\n");
    Write(Skills() / "junk.txt", "!!!");
    AccountCliTemplateUnload(ACCOUNT_TEMPLATE_TYPE_SKILL);
    Calls();
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    // A second load while loaded does nothing more: one broadcast stands for both.
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_EQ(Calls(), Lines{"FrameBroadcastMsg(0x10000004,=0)"});
    EXPECT_TRUE(AccountCliTemplateIsReady(ACCOUNT_TEMPLATE_TYPE_SKILL));

    struct Case {
        const char16_t* name;
        bool ok;
        uint32_t error;
        uint32_t skill;
    };
    const Case CASES[] = {
        {u"good", true, ACCT_TEMPLATE_ERR_NONE, usable},
        {u"bad", false, ACCT_TEMPLATE_ERR_CODE, 0},
        {u"junk", false, ACCT_TEMPLATE_ERR_CODE, 0},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        AccountTemplateDataSkill data = {};
        uint32_t error = 9;
        // Find succeeds for all three, because listing does not look at the contents; a bad file
        // fails only here, and the skill stays 0.
        EXPECT_EQ(AccountCliTemplateGetSkillData(Find(c.name), &data, &error), c.ok);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(data.skill[0], c.skill);
    }
}

}  // namespace

// What a load lists from disk: every folder under the type's folder, every file as a template
// named by its path without the extension; a filter walks one folder's level.
TEST_F(AcctCliTemplates, LoadingListsTheFoldersAndFilesAndAFilterWalksOneLevel) {
    // A load while loaded lists nothing new, so the unload is needed for the files written below
    // to appear.
    AccountCliTemplateUnload(ACCOUNT_TEMPLATE_TYPE_SKILL);
    Write(Skills() / "Top.txt", "x");
    Write(Skills() / "PvP" / "Duel.txt", "x");
    Write(Skills() / "PvP" / "Deep" / "Inner.txt", "x");
    fs::create_directories(Skills() / "Empty");
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    auto folders = [](const char16_t* filter) {
        std::vector<std::u16string> out;
        uint32_t id = 0;
        // The id returns to 0 when the walk ends, which the check below relies on.
        while (AccountCliTemplateNextFolder(ACCOUNT_TEMPLATE_TYPE_SKILL, filter, &id))
            out.push_back(AccountCliTemplateGetFolderName(id));
        EXPECT_EQ(id, 0u);
        std::sort(out.begin(), out.end());
        return out;
    };
    auto templates = [](const char16_t* filter) {
        std::vector<std::u16string> out;
        uint32_t id = 0;
        while (AccountCliTemplateNext(ACCOUNT_TEMPLATE_TYPE_SKILL, filter, &id)) {
            EXPECT_EQ(AccountCliTemplateGetType(id), (uint32_t)ACCOUNT_TEMPLATE_TYPE_SKILL);
            out.push_back(AccountCliTemplateGetName(id));
        }
        return out;
    };
    using Names = std::vector<std::u16string>;
    EXPECT_EQ(folders(u""), (Names{u"Empty", u"PvP"}));
    // A filter ends in a backslash. Folder names come back as full paths, such as PvP\Deep, but
    // template names as the last part alone, such as Duel.
    EXPECT_EQ(folders(u"PvP\\"), (Names{u"PvP\\Deep"}));
    EXPECT_EQ(folders(u"Empty\\"), Names{});
    EXPECT_EQ(templates(u""), Names{u"Top"});
    EXPECT_EQ(templates(u"PvP\\"), Names{u"Duel"});
    EXPECT_EQ(templates(u"PvP\\Deep\\"), Names{u"Inner"});
    uint32_t id = 0;
    EXPECT_FALSE(AccountCliTemplateNext(ACCOUNT_TEMPLATE_TYPE_EQUIP, u"", &id));  // another type
}

// A folder path is a path from the top: "Deep\\" is not the "Deep" inside another folder.
// The lookup a window does for a typed name is the store's own, cleaning included.
TEST_F(AcctCliTemplates, AFilterIsAPathFromTheTopAndTypedNamesFindTheStoresRecords) {
    AccountCliTemplateUnload(ACCOUNT_TEMPLATE_TYPE_SKILL);
    Write(Skills() / "PvP" / "Deep" / "Inner.txt", "x");
    Write(Skills() / "Deep" / "Own.txt", "x");
    AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
    std::vector<std::u16string> names;
    for (uint32_t id = 0; AccountCliTemplateNext(ACCOUNT_TEMPLATE_TYPE_SKILL, u"Deep\\", &id);)
        names.push_back(AccountCliTemplateGetName(id));
    EXPECT_EQ(names, std::vector<std::u16string>{u"Own"});
    const uint32_t inner = AccountCliTemplateFind(ACCOUNT_TEMPLATE_TYPE_SKILL, u"pvp\\DEEP\\inner");
    ASSERT_NE(inner, 0u);
    EXPECT_EQ(std::u16string(AccountCliTemplateGetName(inner)), u"Inner");
    // Each part is cleaned before the lookup: the outer spaces and the dot in "De.ep" go, which
    // gives the same record.
    EXPECT_EQ(AccountCliTemplateFind(ACCOUNT_TEMPLATE_TYPE_SKILL, u" PvP\\De.ep\\Inner "), inner);
    // Without its folders the name is looked up at the top, where there is no Inner.
    EXPECT_EQ(AccountCliTemplateFind(ACCOUNT_TEMPLATE_TYPE_SKILL, u"Inner"), 0u);
    EXPECT_EQ(AccountCliTemplateFind(ACCOUNT_TEMPLATE_TYPE_EQUIP, u"PvP\\Deep\\Inner"), 0u);
    EXPECT_EQ(AccountCliTemplateFind(ACCOUNT_TEMPLATE_TYPE_SKILL, u".."), 0u);
    const uint32_t deep = AccountCliTemplateFindFolder(ACCOUNT_TEMPLATE_TYPE_SKILL, u"pvp\\deep");
    ASSERT_NE(deep, 0u);
    EXPECT_EQ(std::u16string(AccountCliTemplateGetFolderName(deep)), u"PvP\\Deep");
    EXPECT_EQ(AccountCliTemplateFindFolder(ACCOUNT_TEMPLATE_TYPE_SKILL, u"Nowhere"), 0u);
}

// The chat recognises template codes by their kind: a skill build, an equipment set or none.
TEST_F(AcctCliTemplates, ACodeIsClassifiedByItsKind) {
    ASSERT_EQ(Save(u"build"), ACCT_TEMPLATE_ERR_NONE);
    AccountTemplateDataEquip equipment = {};
    equipment.itemCount = 1;
    equipment.items[0] = {2, 1, 0, {0, 0, 0}, 0};
    uint32_t error = 9;
    ASSERT_TRUE(AccountCliTemplateSaveEquip(ACCOUNT_TEMPLATE_STORE_LOCAL, u"set", equipment, &error));
    const std::string skill = Read(Skills() / "build.txt");
    const std::string equip = Read(Skills().parent_path() / "Equipment" / "set.txt");
    auto wide = [](const std::string& text) { return std::u16string(text.begin(), text.end()); };
    EXPECT_EQ(AccountCliTemplateClassify(wide(skill).c_str()), (uint32_t)ACCOUNT_TEMPLATE_TYPE_SKILL);
    EXPECT_EQ(AccountCliTemplateClassify(wide(equip).c_str()), (uint32_t)ACCOUNT_TEMPLATE_TYPE_EQUIP);
    // ACCOUNT_TEMPLATE_TYPES is the answer for text of no kind, the empty string included.
    EXPECT_EQ(AccountCliTemplateClassify(u"!!!"), (uint32_t)ACCOUNT_TEMPLATE_TYPES);
    EXPECT_EQ(AccountCliTemplateClassify(u""), (uint32_t)ACCOUNT_TEMPLATE_TYPES);
}
