// A manifest of 10,000 file ids: the mission client's decode of its delta-coded stream into
// the file list, against the floor of the decode step alone: a plain LEB128 varint loop over
// the same ids, coded as deltas by this benchmark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "Game/Mission/Cli/MsCliRecord.h"

namespace {

constexpr uint32_t IDS = 10000;

std::vector<uint32_t> Ids() {
    std::mt19937 rng(73);
    // Mostly close ids, as an instance's files are, with a few far jumps.
    std::uniform_int_distribution<uint32_t> step(1, 40), jump(300, 70000), pick(0, 19);
    std::vector<uint32_t> ids = {1000};
    while (ids.size() < IDS) ids.push_back(ids.back() + (pick(rng) ? step(rng) : jump(rng)));
    return ids;
}

std::vector<uint8_t> ManifestStream(const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> out = {(uint8_t)ids.size(), (uint8_t)(ids.size() >> 8)};
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back((uint8_t)(v >> (8 * i)));
    };
    le(ids[0], 4);
    for (size_t i = 1; i < ids.size(); ++i) {
        uint32_t delta = ids[i] - ids[i - 1];
        if (delta - 1 < 254) {
            out.push_back((uint8_t)(delta - 1));
        } else if (delta - 255 <= 0xFFFF) {
            out.push_back(254);
            le(delta - 255, 2);
        } else {
            out.push_back(255);
            le(delta, 4);
        }
    }
    return out;
}

std::vector<uint8_t> Leb128Stream(const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> out;
    uint32_t previous = 0;
    for (uint32_t id : ids) {
        uint32_t delta = id - previous;
        previous = id;
        do {
            uint8_t byte = delta & 0x7F;
            delta >>= 7;
            out.push_back(delta ? byte | 0x80 : byte);
        } while (delta);
    }
    return out;
}

void BM_ManifestDecode(benchmark::State& state) {
    std::vector<uint8_t> stream = ManifestStream(Ids());
    for (auto _ : state) {
        std::vector<uint32_t> files;
        bool ok = MsCliManifestDecode(stream.data(), (uint32_t)stream.size(), &files);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(files.data());
    }
    state.SetItemsProcessed(state.iterations() * IDS);
}

void BM_Leb128Decode(benchmark::State& state) {
    std::vector<uint8_t> stream = Leb128Stream(Ids());
    for (auto _ : state) {
        std::vector<uint32_t> files;
        files.reserve(IDS);
        uint32_t id = 0;
        for (size_t at = 0; at < stream.size();) {
            uint32_t delta = 0;
            for (uint32_t shift = 0;; shift += 7) {
                uint8_t byte = stream[at++];
                delta |= (uint32_t)(byte & 0x7F) << shift;
                if (!(byte & 0x80)) break;
            }
            id += delta;
            files.push_back(id);
        }
        benchmark::DoNotOptimize(files.data());
    }
    state.SetItemsProcessed(state.iterations() * IDS);
}

}  // namespace

BENCHMARK(BM_ManifestDecode);
BENCHMARK(BM_Leb128Decode);
