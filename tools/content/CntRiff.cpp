/*
 * Holds chunks in a flat list, searched from the front by id and written out in that order. Add
 * looks an id up first and replaces its data, which keeps ids unique and lets Remove stop at the
 * first match.
 */
#include "CntRiff.h"

#include <cstddef>

void CntRiff::Add(uint32_t id, const std::vector<uint8_t>& data) {
    if (std::vector<uint8_t>* chunk = Find(id)) {
        *chunk = data;
        return;
    }
    m_chunks.push_back({id, data});
}

void CntRiff::Remove(uint32_t id) {
    for (size_t i = 0; i < m_chunks.size(); ++i)
        if (m_chunks[i].id == id) {
            m_chunks.erase(m_chunks.begin() + (ptrdiff_t)i);
            return;
        }
}

const std::vector<uint8_t>* CntRiff::Find(uint32_t id) const {
    for (const Chunk& c : m_chunks)
        if (c.id == id) return &c.data;
    return nullptr;
}

// The pointer leads into the chunk list: adding a new id or removing a chunk can invalidate it.
std::vector<uint8_t>* CntRiff::Find(uint32_t id) {
    for (Chunk& c : m_chunks)
        if (c.id == id) return &c.data;
    return nullptr;
}

bool CntRiff::Empty() const {
    for (const Chunk& c : m_chunks)
        if (!c.data.empty()) return false;
    return true;
}

std::vector<uint8_t> CntRiff::Write() const {
    CntBytes out;
    out.U32(CNT_RIFF_SIGNATURE);
    out.U8(m_type);
    for (const Chunk& c : m_chunks) {
        if (c.data.empty()) continue;
        out.U32(c.id);
        out.U32((uint32_t)c.data.size());
        out.Bytes(c.data);
    }
    return out.Data();
}
