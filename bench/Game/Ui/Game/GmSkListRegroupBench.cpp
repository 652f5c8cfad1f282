// What regrouping the skill list costs over 1,300 skills: a change of sort method makes every
// group again and moves each entry, with its frames and decoded name, into its new group in
// name order; the next frame lays the moved entries out. Each entry's name then arrives again as
// the text engine would deliver it (a kept entry sees the same name and stays as it is). The
// frame system is the tests' one, on the recording device, with the clients as the tests'
// knobs. Peer: std::sort of the same 1,300 names by the same keys (group sort code, then the
// names' code units), the floor of the ordering alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmCtlSkListGroup.h"
#include "Game/Ui/Game/GmCtlSkListSort.h"
#include "Game/Ui/Game/GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t ENTRIES = 1300;
constexpr uint32_t SORT_A = GM_CTL_SKILL_LIST_SORT_ATTRIBUTE, SORT_B = GM_CTL_SKILL_LIST_SORT_COST;

// Names as varied as the game's: two or three syllables and a second word, from a fixed walk.
std::u16string NameOf(uint32_t i) {
    static const char* const SYLLABLES[] = {"ar", "bel", "cor", "dun", "el", "fal", "gor", "hal", "is", "jor",
                                            "kel", "lor", "mar", "nor", "or", "pel", "quin", "ras", "sol", "tor"};
    uint32_t x = i * 2654435761u + 12345u;
    std::string s;
    const uint32_t parts = 2 + (x & 1);
    for (uint32_t p = 0; p < parts; ++p, x = x * 1103515245u + 12345u) s += SYLLABLES[(x >> 8) % 20];
    s[0] = (char)(s[0] - 'a' + 'A');
    s += " ";
    s += SYLLABLES[(x >> 12) % 20];
    return std::u16string(s.begin(), s.end());
}

// The executive's I/O engine, as the program's main gives it, before the first frame system.
bool RegisterIoEngine() {
    NtRegister();
    return true;
}

struct Scene {
    bool io = [] {
        static const bool s_registered = RegisterIoEngine();
        return s_registered;
    }();
    GmHudKit::Hud hud;
    uint32_t list = 0;
    std::vector<uint32_t> skills;
    std::vector<std::u16string> names;  // by skill
    uint32_t method = SORT_A;
    Scene() : names(SKILLS) {
        FakeGmSkReset();
        FakeSkListReset();
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_VIEW] = GM_CTL_SKILL_LIST_VIEW_DETAILS;
        g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_SORT] = method;
        list = FrameCreate(hud.parent, GM_CTL_SKILL_LIST_STYLE_NO_CARD, 2, GmCtlSkListProc, nullptr, nullptr);
        for (uint32_t s = 1; s < SKILLS && skills.size() < ENTRIES; ++s) {
            if (!ConstSkillGet(s)->type) continue;
            skills.push_back(s);
            names[s] = NameOf(s);
            GmCtlSkListEntryRec rec = {s, 0};
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, &rec, nullptr);
        }
        NamesArrive();
    }
    ~Scene() { FrameDestroy(list); }
    uint32_t Page() const { return CtlViewGetPage(FrameGetChild(list, GM_CTL_SKILL_LIST_CHILD_VIEW)); }
    // Every entry's name, as the text engine's answer to the entry's own request.
    uint32_t NamesArrive() {
        std::vector<uint32_t> entries;
        for (uint32_t g = FrameGetRelated(Page(), FRAME_RELATION_CHILD_FIRST, 0); g;
             g = FrameGetRelated(Page(), FRAME_RELATION_CHILD_NEXT, g)) {
            const uint32_t items = FrameGetChild(g, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
            uint32_t e = 0, code = 0;
            if (items) CtlFrameListGetItem(items, CTL_FRAME_LIST_FIRST, 0, &e, &code);
            while (e) {
                entries.push_back(e);
                const uint32_t after = code;
                e = 0;
                CtlFrameListGetItem(items, CTL_FRAME_LIST_AFTER, after, &e, &code);
            }
        }
        for (uint32_t e : entries) {
            const FrameTextResolvedMsg m = {0, names[FrameGetChildCode(e) & 0xFFFF].c_str()};
            IFrame::FrameSendRecord(IFrame::FrameFromId(e), FRAME_MSG_TEXT_RESOLVED, (void*)&m, nullptr);
        }
        return (uint32_t)entries.size();
    }
    void Regroup() {
        method = method == SORT_A ? SORT_B : SORT_A;
        PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, method);
        // The names come back on a later frame, once the old groups are gone.
        hud.h.Run(16);
    }
};

void BM_SkillListRegroup(benchmark::State& state) {
    Scene scene;
    // The fewest entries any regroup named, kept by plain code: passed through
    // benchmark::DoNotOptimize as an lvalue, g++ 12's sanitizer build put the loop's count in
    // a temporary and never wrote it back, so the check after the loop read the 0 it started
    // with. The names' delivery has nothing to wait for: it is synchronous, below.
    uint32_t fewest = UINT32_MAX;
    for (auto _ : state) {
        scene.Regroup();
        fewest = std::min(fewest, scene.NamesArrive());
    }
    if (fewest != ENTRIES) state.SkipWithError("not every entry was named");
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_SkillListRegroup)->Unit(benchmark::kMillisecond);

void BM_StdSortSameKeys(benchmark::State& state) {
    Scene scene;
    std::vector<std::pair<uint32_t, std::u16string>> keys;
    uint32_t method = SORT_A;
    for (auto _ : state) {
        method = method == SORT_A ? SORT_B : SORT_A;
        keys.clear();
        for (uint32_t s : scene.skills)
            keys.emplace_back(GmCtlSkListGroupingOf(method, s, 0).sortCode, scene.names[s]);
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * ENTRIES);
}
BENCHMARK(BM_StdSortSameKeys)->Unit(benchmark::kMillisecond);

}  // namespace
