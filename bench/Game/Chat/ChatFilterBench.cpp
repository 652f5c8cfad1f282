// ChatFilterApply with 1,000 phrases of the player's own censor list over 137-unit lines,
// against Hyperscan matching the same phrases ignoring case (block mode, leftmost start of
// match, the matches dashed out as ours are). Ours works on UTF-16 lines, Hyperscan on the
// same lines in 8 bits. The phrases and lines come from a seeded generator. Before timing,
// every line is filtered by both and the results compared; a line where they differ (two
// listed phrases overlapping: ours takes them in list order, so the later one no longer
// stands, Hyperscan dashes both) is counted and shown in the label. The dashed case: 1,000
// and 10,000 phrases of two words joined by a dash ("word-word"), which ours can also find
// in dashes an earlier phrase wrote (Hyperscan cannot: another source of lines filtered
// differently); and the building of a 10,000-phrase list, against Hyperscan's compile.
#include <benchmark/benchmark.h>
#include <hs/hs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Chat/ChatFilter.h"
#include "Game/Chat/ChatFilterTestHooks.h"
#include "Game/Net/Cli/NetGameClient.h"

// The server's lists stay out: only the player's own are measured.
uint32_t NetGameClientIsMotdPending() { return 1; }

namespace {

constexpr uint32_t PHRASES = 1000;
constexpr uint32_t LINES = 256;
constexpr uint32_t LINE_CHARS = 137;

struct Corpus {
    std::vector<std::string> phrases;
    std::vector<std::string> lines;
};

uint32_t Next(uint32_t* state) {
    *state = *state * 214013u + 2531011u;
    return (*state >> 16) & 0x7FFF;
}

std::string Word(uint32_t* state) {
    std::string word;
    uint32_t length = 4 + Next(state) % 5;
    for (uint32_t i = 0; i < length; ++i) word += (char)('a' + Next(state) % 26);
    return word;
}

Corpus MakeCorpus(uint32_t phrases, bool dashed) {
    Corpus c;
    uint32_t state = 12345;
    for (uint32_t i = 0; i < phrases; ++i) c.phrases.push_back(dashed ? Word(&state) + "-" + Word(&state) : Word(&state));
    for (uint32_t i = 0; i < LINES; ++i) {
        std::string line;
        while (line.size() < LINE_CHARS) {
            // About one word in twenty is a listed phrase, some of them in capitals.
            std::string word = Next(&state) % 20 == 0 ? c.phrases[Next(&state) % phrases] : Word(&state);
            if (Next(&state) % 4 == 0) word[0] = (char)(word[0] - 'a' + 'A');
            line += word + (Next(&state) % 8 == 0 ? ", " : " ");
        }
        line.resize(LINE_CHARS);
        c.lines.push_back(line);
    }
    return c;
}

const Corpus& GetCorpus(uint32_t phrases = PHRASES, bool dashed = false) {
    static std::map<std::pair<uint32_t, bool>, Corpus> s_corpora;
    auto found = s_corpora.find({phrases, dashed});
    if (found == s_corpora.end()) found = s_corpora.emplace(std::make_pair(phrases, dashed), MakeCorpus(phrases, dashed)).first;
    return found->second;
}

void LoadOurs(const Corpus& corpus) {
    std::u16string profile = u"\xFEFF[ChatFilter]\n";
    for (const std::string& phrase : corpus.phrases) profile += std::u16string(phrase.begin(), phrase.end()) + u"=Censor\n";
    ChatFilterTestReset();
    ChatFilterTestLoadUserText(profile.c_str(), (uint32_t)profile.size());
}

int DashOut(unsigned int, unsigned long long from, unsigned long long to, unsigned int, void* context) {
    std::string* line = (std::string*)context;
    for (unsigned long long at = from; at < to; ++at) (*line)[at] = '-';
    return 0;
}

struct HsMatcher {
    hs_database_t* database = nullptr;
    hs_scratch_t* scratch = nullptr;
    std::string error;

    explicit HsMatcher(const Corpus& corpus) {
        std::vector<const char*> patterns;
        std::vector<unsigned int> flags, ids;
        for (uint32_t i = 0; i < corpus.phrases.size(); ++i) {
            patterns.push_back(corpus.phrases[i].c_str());  // letters and dashes: nothing to escape
            flags.push_back(HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST);
            ids.push_back(i);
        }
        hs_compile_error_t* compileError = nullptr;
        if (hs_compile_multi(patterns.data(), flags.data(), ids.data(), (unsigned int)patterns.size(), HS_MODE_BLOCK,
                             nullptr, &database, &compileError) != HS_SUCCESS) {
            error = compileError ? compileError->message : "hs_compile_multi";
            hs_free_compile_error(compileError);
            return;
        }
        hs_alloc_scratch(database, &scratch);
    }
    ~HsMatcher() {
        hs_free_scratch(scratch);
        hs_free_database(database);
    }
    void Filter(std::string* line) const {
        hs_scan(database, line->data(), (unsigned int)line->size(), 0, scratch, DashOut, line);
    }
};

// How many of the lines the two filter differently (0 expected for the plain phrases; see the
// header).
uint32_t Disagreements(uint32_t phrases, bool dashed) {
    static std::map<std::pair<uint32_t, bool>, uint32_t> s_counts;
    auto known = s_counts.find({phrases, dashed});
    if (known != s_counts.end()) return known->second;
    const Corpus& corpus = GetCorpus(phrases, dashed);
    LoadOurs(corpus);
    HsMatcher hs(corpus);
    uint32_t differ = 0;
    if (!hs.error.empty()) differ = UINT32_MAX;
    for (const std::string& line : corpus.lines) {
        if (differ == UINT32_MAX) break;
        std::u16string ours(line.begin(), line.end());
        ChatFilterApply(ours.data(), 0);
        std::string theirs = line;
        hs.Filter(&theirs);
        if (std::string(ours.begin(), ours.end()) != theirs) {
            if (!differ) std::fprintf(stderr, "first line filtered differently:\n  ours       %s\n  Hyperscan  %s\n",
                                      std::string(ours.begin(), ours.end()).c_str(), theirs.c_str());
            ++differ;
        }
    }
    s_counts[{phrases, dashed}] = differ;
    return differ;
}

void Label(benchmark::State& state, const char* what, uint32_t phrases, bool dashed) {
    char text[200];
    std::snprintf(text, sizeof(text), "%s; %u %sphrases, %u-unit lines; lines filtered differently: %u of %u", what,
                  phrases, dashed ? "dashed " : "", LINE_CHARS, Disagreements(phrases, dashed), LINES);
    state.SetLabel(text);
}

void ApplyOurs(benchmark::State& state, uint32_t phrases, bool dashed) {
    const Corpus& corpus = GetCorpus(phrases, dashed);
    Label(state, "ours, UTF-16", phrases, dashed);
    LoadOurs(corpus);
    std::vector<std::u16string> lines;
    for (const std::string& line : corpus.lines) lines.emplace_back(line.begin(), line.end());
    std::u16string work;
    uint32_t i = 0;
    for (auto _ : state) {
        work = lines[i++ % LINES];
        ChatFilterApply(work.data(), 0);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void ApplyHyperscan(benchmark::State& state, uint32_t phrases, bool dashed) {
    const Corpus& corpus = GetCorpus(phrases, dashed);
    Label(state, "Hyperscan block mode, 8-bit", phrases, dashed);
    HsMatcher hs(corpus);
    if (!hs.error.empty()) {
        state.SkipWithError(hs.error.c_str());
        return;
    }
    std::string work;
    uint32_t i = 0;
    for (auto _ : state) {
        work = corpus.lines[i++ % LINES];
        hs.Filter(&work);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ChatFilterApply(benchmark::State& state) { ApplyOurs(state, PHRASES, false); }
void BM_Hyperscan(benchmark::State& state) { ApplyHyperscan(state, PHRASES, false); }
void BM_ChatFilterApplyDashed(benchmark::State& state) { ApplyOurs(state, (uint32_t)state.range(0), true); }
void BM_HyperscanDashed(benchmark::State& state) { ApplyHyperscan(state, (uint32_t)state.range(0), true); }

// Building the lists when the file loads (ours: the profile read and both automatons;
// Hyperscan: its compile of the same phrases).
void BM_ChatFilterLoadDashed(benchmark::State& state) {
    const Corpus& corpus = GetCorpus((uint32_t)state.range(0), true);
    for (auto _ : state) LoadOurs(corpus);
}
void BM_HyperscanCompileDashed(benchmark::State& state) {
    const Corpus& corpus = GetCorpus((uint32_t)state.range(0), true);
    for (auto _ : state) {
        HsMatcher hs(corpus);
        if (!hs.error.empty()) state.SkipWithError(hs.error.c_str());
    }
}

}  // namespace

BENCHMARK(BM_ChatFilterApply);
BENCHMARK(BM_Hyperscan);
BENCHMARK(BM_ChatFilterApplyDashed)->Arg(1000)->Arg(10000);
BENCHMARK(BM_HyperscanDashed)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ChatFilterLoadDashed)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HyperscanCompileDashed)->Arg(10000)->Unit(benchmark::kMillisecond);
