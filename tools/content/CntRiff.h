// Chunk files: the 5-byte header {'ffzq' signature, u8 type}, then chunks {u32 id, u32 byte
// count, data} in the order they were added. Empty chunks are not written (a well-formed
// file holds none), and an id added twice keeps its first place and its last data.
#pragma once

#include <cstdint>
#include <vector>

#include "CntBytes.h"

constexpr uint32_t CNT_RIFF_SIGNATURE = 0x717A6666;

class CntRiff {
public:
    explicit CntRiff(uint32_t type) : m_type(type) {}
    void Add(uint32_t id, const std::vector<uint8_t>& data);
    void Add(uint32_t id, const CntBytes& data) { Add(id, data.Data()); }
    // Leaves a chunk out (a variant of a fixture); no effect when absent.
    void Remove(uint32_t id);
    // The chunk's data, or null when the file has none.
    const std::vector<uint8_t>* Find(uint32_t id) const;
    std::vector<uint8_t>* Find(uint32_t id);
    bool Empty() const;
    uint32_t Type() const { return m_type; }
    std::vector<uint8_t> Write() const;

private:
    struct Chunk {
        uint32_t id;
        std::vector<uint8_t> data;
    };
    uint32_t m_type;
    std::vector<Chunk> m_chunks;
};
