// The connection pool and the speaker-level pool.
#include <cstring>
#include <new>

#include "Mixer/MixConnection.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT ConnectionPool::Init(SystemI* system, int32_t wanted, int32_t outputChannels, int32_t inputChannels) {
    if (wanted < 0) return MIX_ERR_BAD_PARAM;
    m_system = system;
    // Rounds up to a multiple of 128, always past the wanted number: 0 and 100 give 128, 128 gives
    // 256, 300 gives 384. Later blocks use the same size.
    m_blockSize = (wanted / 128 + 1) * 128;
    m_outputChannels = outputChannels;
    m_inputChannels = inputChannels;
    // BuildBlock reads the block size and both channel counts from the members, so they are set
    // first.
    return BuildBlock(0);
}

MIX_RESULT ConnectionPool::BuildBlock(int32_t slot) {
    Block& b = m_blocks[slot];
    int32_t wide = m_outputChannels > m_inputChannels ? m_outputChannels : m_inputChannels;
    int32_t rows = m_outputChannels > 2 ? m_outputChannels : 2;
    if (rows > CONNECTION_MAX_ROWS) rows = CONNECTION_MAX_ROWS;
    b.m_connections = (DSPConnectionI*)MIX_ALLOC(sizeof(DSPConnectionI) * (size_t)m_blockSize);
    int32_t columns = wide > rows ? wide : rows;  // a matrix is at least square
    // The 12 is three arrays of 4-byte floats. With 2 output and 6 input channels there are 2 rows
    // and 6 columns, so each connection takes 2 x 6 x 12 = 144 bytes.
    b.m_levels = (float*)MIX_CALLOC((size_t)columns * m_blockSize * rows * 12);
    if (!b.m_connections || !b.m_levels) {
        MIX_FREE(b.m_connections);
        MIX_FREE(b.m_levels);
        // An emptied slot counts as not built, so a later Allocate can try it again.
        b = Block{};
        return MIX_ERR_NO_MEMORY;
    }
    float* cursor = b.m_levels;
    for (int32_t i = 0; i < m_blockSize; ++i) {
        // The block is raw memory, so each connection is constructed in place. All three links
        // name it as owner, so it can be found from whichever list is being walked.
        DSPConnectionI* c = new (&b.m_connections[i]) DSPConnectionI();
        c->m_inputLink.m_owner = c->m_outputLink.m_owner = c->m_poolLink.m_owner = c;
        // Each connection carves rows x columns floats three times (target, current, step).
        c->Attach(&cursor, rows, columns);
        c->Reset();
        m_free.PushFront(&c->m_poolLink);
    }
    return MIX_OK;
}

int32_t ConnectionPool::BlocksBuilt() const {
    int32_t n = 0;
    for (const Block& b : m_blocks) n += b.m_connections != nullptr;
    return n;
}

// Moves a connection from the free list to the used list, building one more block when none is
// free. With takeLock false the caller must itself keep other threads off the pool.
MIX_RESULT ConnectionPool::Allocate(DSPConnectionI** connection, bool takeLock) {
    if (!m_system) return MIX_ERR_NOT_INITIALISED;
    if (!connection) return MIX_ERR_BAD_PARAM;
    if (takeLock) OsCritEnter(m_system->m_connectionLock);
    MIX_RESULT result = MIX_OK;
    if (m_free.IsEmpty()) {
        // This error stands only if every slot is already built. Otherwise the first unbuilt slot
        // decides the result, and no second slot is tried.
        result = MIX_ERR_INTERNAL;
        for (int32_t slot = 0; slot < MAX_BLOCKS; ++slot) {
            if (!m_blocks[slot].m_connections) {
                result = BuildBlock(slot);
                break;
            }
        }
    }
    if (result == MIX_OK) {
        MixLink* node = m_free.m_next;
        node->Unlink();
        DSPConnectionI* c = node->Owner<DSPConnectionI>();
        c->m_input = c->m_output = nullptr;
        c->m_inputLink.Unlink();
        c->m_outputLink.Unlink();
        m_used.PushFront(node);
        *connection = c;
    }
    if (takeLock) OsCritLeave(m_system->m_connectionLock);
    return result;
}

MIX_RESULT ConnectionPool::Free(DSPConnectionI* c, bool takeLock) {
    if (!c) return MIX_ERR_BAD_PARAM;
    if (takeLock && m_system) OsCritEnter(m_system->m_connectionLock);
    c->m_inputLink.Unlink();
    c->m_outputLink.Unlink();
    c->m_input = c->m_output = nullptr;
    // Allocate resets the ends and links but not this field, so it has to be cleared on the way
    // back.
    c->m_levelsSet = 0;
    c->m_poolLink.Unlink();
    m_free.PushFront(&c->m_poolLink);
    if (takeLock && m_system) OsCritLeave(m_system->m_connectionLock);
    return MIX_OK;
}

void ConnectionPool::Close() {
    for (Block& b : m_blocks) {
        MIX_FREE(b.m_connections);
        MIX_FREE(b.m_levels);
        b = Block{};
    }
    // The nodes lived in the freed blocks: forget them without touching them.
    m_free.m_next = m_free.m_prev = &m_free;
    m_used.m_next = m_used.m_prev = &m_used;
    // Without a system, Allocate reports MIX_ERR_NOT_INITIALISED until Init runs again.
    m_system = nullptr;
}

MIX_RESULT SpeakerLevelPool::Get(float** buffer) {
    if (!buffer || !m_system) return MIX_ERR_BAD_PARAM;
    int32_t speakers = m_system->m_speakerMode == MIX_SPEAKERMODE_PROLOGIC ? 6 : m_system->m_speakerChannels;
    // A buffer has one float for each pair of speaker and input channel: 6 speakers and 2 inputs
    // make 12 floats, or 48 bytes. Buffers are reused without a size check, so neither count may
    // grow before Close.
    uint32_t floats = (uint32_t)speakers * (uint32_t)m_system->m_largestInputChannels;
    if (!m_entries) {
        // The table is made on the first Get, sized by the channel count at that time, with at
        // least one entry.
        m_count = m_system->m_channelCount > 0 ? m_system->m_channelCount : 1;
        m_entries = (Entry*)MIX_CALLOC(sizeof(Entry) * (size_t)m_count);
        if (!m_entries) return MIX_ERR_NO_MEMORY;
    }
    // Idle buffers are used before new ones are allocated. They are zeroed again, so both paths
    // hand out silent levels.
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].m_buffer && !m_entries[i].m_inUse) {
            memset(m_entries[i].m_buffer, 0, sizeof(float) * floats);
            m_entries[i].m_inUse = true;
            *buffer = m_entries[i].m_buffer;
            return MIX_OK;
        }
    }
    for (int32_t i = 0; i < m_count; ++i) {
        if (!m_entries[i].m_buffer) {
            m_entries[i].m_buffer = (float*)MIX_CALLOC(sizeof(float) * floats);
            if (!m_entries[i].m_buffer) return MIX_ERR_NO_MEMORY;
            m_entries[i].m_inUse = true;
            *buffer = m_entries[i].m_buffer;
            return MIX_OK;
        }
    }
    // One buffer per channel slot: every entry in use means a channel holds two.
    return MIX_ERR_INTERNAL;
}

MIX_RESULT SpeakerLevelPool::Release(float* buffer) {
    // The memory stays with its entry for the next Get. A pointer that matches no entry changes
    // nothing and still gives MIX_OK.
    for (int32_t i = 0; i < m_count; ++i)
        if (m_entries[i].m_buffer == buffer) m_entries[i].m_inUse = false;
    return MIX_OK;
}

void SpeakerLevelPool::Close() {
    for (int32_t i = 0; i < m_count; ++i) MIX_FREE(m_entries[i].m_buffer);
    MIX_FREE(m_entries);
    // A null table makes the next Get build a new one from the channel count it then finds.
    m_entries = nullptr;
    m_count = 0;
}

}  // namespace IMixer
