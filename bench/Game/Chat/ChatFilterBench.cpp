// ChatFilterApply with 1,000 phrases of the player's own censor list over 137-unit lines,
// against Hyperscan matching the same phrases ignoring case (block mode, leftmost start of
// match, the matches dashed out as ours are). Ours works on UTF-16 lines, Hyperscan on the
// same lines in 8 bits. The phrases and lines come from a seeded generator. Before timing,
// every line is filtered by both and the results compared; a line where they differ (two
// listed phrases overlapping: ours takes them in list order, so the later one no longer
// stands, Hyperscan dashes both) is counted and shown in the label.
#include <benchmark/benchmark.h>
#include <hs/hs.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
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

const Corpus& GetCorpus() {
    static Corpus corpus = [] {
        Corpus c;
        uint32_t state = 12345;
        for (uint32_t i = 0; i < PHRASES; ++i) c.phrases.push_back(Word(&state));
        for (uint32_t i = 0; i < LINES; ++i) {
            std::string line;
            while (line.size() < LINE_CHARS) {
                // About one word in twenty is a listed phrase, some of them in capitals.
                std::string word = Next(&state) % 20 == 0 ? c.phrases[Next(&state) % PHRASES] : Word(&state);
                if (Next(&state) % 4 == 0) word[0] = (char)(word[0] - 'a' + 'A');
                line += word + (Next(&state) % 8 == 0 ? ", " : " ");
            }
            line.resize(LINE_CHARS);
            c.lines.push_back(line);
        }
        return c;
    }();
    return corpus;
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
        for (uint32_t i = 0; i < PHRASES; ++i) {
            patterns.push_back(corpus.phrases[i].c_str());  // letters only: nothing to escape
            flags.push_back(HS_FLAG_CASELESS | HS_FLAG_SOM_LEFTMOST);
            ids.push_back(i);
        }
        hs_compile_error_t* compileError = nullptr;
        if (hs_compile_multi(patterns.data(), flags.data(), ids.data(), PHRASES, HS_MODE_BLOCK, nullptr, &database,
                             &compileError) != HS_SUCCESS) {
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

// How many of the lines the two filter differently (0 expected; see the header).
uint32_t Disagreements() {
    static const uint32_t s_count = [] {
        const Corpus& corpus = GetCorpus();
        LoadOurs(corpus);
        HsMatcher hs(corpus);
        if (!hs.error.empty()) return UINT32_MAX;
        uint32_t differ = 0;
        for (const std::string& line : corpus.lines) {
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
        return differ;
    }();
    return s_count;
}

void Label(benchmark::State& state, const char* what) {
    char text[160];
    std::snprintf(text, sizeof(text), "%s; %u phrases, %u-unit lines; lines filtered differently: %u of %u", what,
                  PHRASES, LINE_CHARS, Disagreements(), LINES);
    state.SetLabel(text);
}

void BM_ChatFilterApply(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    Label(state, "ours, UTF-16");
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

void BM_Hyperscan(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    Label(state, "Hyperscan block mode, 8-bit");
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

}  // namespace

BENCHMARK(BM_ChatFilterApply);
BENCHMARK(BM_Hyperscan);
