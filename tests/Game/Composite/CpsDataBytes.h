// Composite data files written byte by byte for the parser's tests and the fuzz corpus: a
// race count, the 220 id lists of each race (empty unless given), then records.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

struct CpsDataBytes {
    uint8_t races = 0;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::vector<uint16_t>> lists;  // race, profession, type
    std::vector<uint8_t> records;

    // A record: its flags, then the file ids of its set bits 0..10 in order.
    CpsDataBytes& Record(uint32_t flags, std::vector<uint32_t> files = {}) {
        Put32(flags);
        for (uint32_t id : files) Put32(id);
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out{races};
        for (uint32_t r = 0; r < races; ++r)
            for (uint32_t p = 0; p < 11; ++p)
                for (uint32_t t = 0; t < 20; ++t) {
                    auto found = lists.find({r, p, t});
                    const std::vector<uint16_t> ids = found == lists.end() ? std::vector<uint16_t>{} : found->second;
                    out.push_back((uint8_t)ids.size());
                    out.push_back((uint8_t)(ids.size() >> 8));
                    for (uint16_t id : ids) {
                        out.push_back((uint8_t)id);
                        out.push_back((uint8_t)(id >> 8));
                    }
                }
        out.insert(out.end(), records.begin(), records.end());
        return out;
    }

private:
    void Put32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) records.push_back((uint8_t)(v >> shift));
    }
};
