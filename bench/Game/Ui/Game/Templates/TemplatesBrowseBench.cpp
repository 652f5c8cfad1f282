// What refreshing the template browser costs over 100 and 1,000 skill template files: the
// account client's store lists the folder, reads and decodes every file, each build is
// checked against the own character and the names are put in natural order. Peers: the
// same names ordered by glibc's strverscmp with std::stable_sort, and a plain std::ifstream
// loop reading the same files, the floor of the I/O alone.
#include <benchmark/benchmark.h>

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Controls/CtlTextNatural.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTemplatesReads.h"

namespace fs = std::filesystem;

namespace {

// Agent id that stands for the own character: the fake's controlled agent and the id the apply
// check is asked about must be the same.
constexpr uint32_t OWN = 10;

// The user-data folder every run uses: the client takes it once.
const fs::path& Root() {
    // The static's lambda runs on the first call only, so every Folder shares one directory.
    // mkdtemp overwrites the X's in place, hence the mutable string.
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "tv-bench-templates-XXXXXX").string();
        if (!mkdtemp(pattern.data())) abort();
        OsSetUserDataDir(fs::path(pattern).u16string().c_str());
        return fs::path(pattern);
    }();
    return root;
}

// `count` skill templates named as players number them ("Build 7", "Build 12").
struct Folder {
    std::vector<fs::path> files;
    explicit Folder(uint32_t count) {
        // Whatever an earlier run left is removed first, since BM_BrowserRefresh expects exactly
        // `count` listed files.
        const fs::path skills = Root() / "Templates" / "Skills";
        std::error_code ignored;
        fs::remove_all(skills, ignored);
        fs::create_directories(skills);
        AccountTemplateDataSkill data = {};
        data.profPrimary = 1;
        Array<char16_t> code;
        AcctTemplateEncodeSkillsText(data, &code);
        const std::string text(code.Ptr(), code.Ptr() + code.Count() - 1);
        for (uint32_t i = 0; i < count; ++i) {
            // 7919 is prime and divides neither 100 nor 1000, so the product modulo count hits
            // each number below count once, out of order: for 100 files it gives 0, 19, 38, 57. A
            // count that is a multiple of 7919 would repeat names and leave fewer files.
            files.push_back(skills / ("Build " + std::to_string((i * 7919) % count) + ".txt"));
            // The temporary stream closes at the end of the statement, so each file is written out
            // before anything reads it.
            std::ofstream(files.back(), std::ios::binary) << text;
        }
    }
    ~Folder() {
        // The error_code overload reports failure without throwing, which matters in a destructor.
        // The root directory itself stays for the next Folder.
        std::error_code ignored;
        fs::remove_all(Root() / "Templates", ignored);
    }
};

void SetUpOnce() {
    // The library may call a benchmark function several times while it settles the iteration
    // count; the static keeps the registration to one.
    static bool done = [] {
        GameMsgRegister(AcctCliGetMsgTable());
        PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
        FakeTemplatesReset();
        g_fakeTemplates.controlled = OWN;
        // Matches the profPrimary of 1 that Folder encodes into every file; the refresh counts on
        // all builds being applicable.
        g_fakeTemplates.agents[OWN].primary = 1;
        return true;
    }();
    (void)done;
}

void BM_BrowserRefresh(benchmark::State& state) {
    SetUpOnce();
    Folder folder((uint32_t)state.range(0));
    for (auto _ : state) {
        PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
        AccountCliTemplateLoad(ACCOUNT_TEMPLATE_TYPE_SKILL);
        std::vector<std::u16string> names;
        uint32_t applicable = 0;
        // No increment here: the call itself moves id on through the pointer, and its false result
        // ends the loop.
        for (uint32_t id = 0; AccountCliTemplateNext(ACCOUNT_TEMPLATE_TYPE_SKILL, u"", &id);) {
            AccountTemplateDataSkill data = {};
            uint32_t error = 3;
            if (AccountCliTemplateGetSkillData(id, &data, &error))
                applicable += TemplatesSkillsCanApply(OWN, data, nullptr);
            names.push_back(AccountCliTemplateGetName(id));
        }
        std::stable_sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
            return CtlTextNaturalCompare(a.c_str(), b.c_str()) < 0;
        });
        // Guards the figure: a run that missed files or rejected builds would look faster than it
        // is.
        if (names.size() != (size_t)state.range(0) || applicable != names.size()) {
            state.SkipWithError("the store did not list and check every file");
            break;
        }
        benchmark::DoNotOptimize(applicable);
        // The client is destroyed while the slot still holds it, and the slot is cleared
        // afterwards so that it doesn't keep a dangling pointer.
        AcctCliDestroy((AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT));
        PropSetSlot(PROP_SLOT_ACCOUNT, nullptr);
        CallLogTake();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

void BM_StrverscmpStableSort(benchmark::State& state) {
    Folder folder((uint32_t)state.range(0));
    std::vector<std::string> names;
    for (const fs::path& file : folder.files) names.push_back(file.stem().string());
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs a fresh unsorted copy; the copying is
        // part of the measured time.
        std::vector<std::string> sorted = names;
        std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            return strverscmp(a.c_str(), b.c_str()) < 0;
        });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

void BM_IfstreamReadLoop(benchmark::State& state) {
    Folder folder((uint32_t)state.range(0));
    for (auto _ : state) {
        size_t bytes = 0;
        for (const fs::path& file : folder.files) {
            std::ifstream in(file, std::ios::binary);
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += text.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_BrowserRefresh)->Arg(100)->Arg(1000);
BENCHMARK(BM_StrverscmpStableSort)->Arg(100)->Arg(1000);
BENCHMARK(BM_IfstreamReadLoop)->Arg(100)->Arg(1000);
