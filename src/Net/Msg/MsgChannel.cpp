/*
 * Keeps a process-wide list of message tables, one channel per pair of key and owner, and works
 * out how large a received record can become. Registration checks each format through
 * IMsg::FormatSize and stores it by message id; connections then take counted references and size
 * their record buffer from the largest receive format. One mutex guards the list and the reference
 * counts, and the list helpers expect the caller to hold it. The registry holds one reference of
 * its own per channel, and tables can be added only while that is the sole one.
 */
#include <cstdlib>
#include <mutex>

#include "Base/Rtl/Err.h"
#include "Net/Msg/MsgInternal.h"

// The channel registry. Modules register their tables from start-up initialisers, so the
// lock must exist before any constructor runs: a constant-initialised mutex does.

namespace {

std::mutex s_lock;
List<MsgChannel> s_channels{LINK_OFFSET(MsgChannel, m_link)};
bool s_destroyAtExit;  // MsgChannelsDestroy is registered to run at exit

// Field byte limits: the client's channels (no owner, keys 0 and 3) allow 512 bytes per
// sent field and 4096 per received one.
constexpr uint32_t MSG_FIELD_BYTES_SMALL = 512;
constexpr uint32_t MSG_FIELD_BYTES_LARGE = 4096;
constexpr uint32_t MSG_KEY_LARGE_FIELDS = 0x80;

// Mirrors the send limit: an owner lowers the received field to 512 bytes, while bit 0x80 in the
// key gives 4096 in both directions.
uint32_t MsgRecvFieldLimit(uint32_t key, const void* owner) {
    return owner && !(key & MSG_KEY_LARGE_FIELDS) ? MSG_FIELD_BYTES_SMALL : MSG_FIELD_BYTES_LARGE;
}

uint32_t MsgSendFieldLimit(uint32_t key, const void* owner) {
    return owner || (key & MSG_KEY_LARGE_FIELDS) ? MSG_FIELD_BYTES_LARGE : MSG_FIELD_BYTES_SMALL;
}

// The caller holds s_lock. Key and owner must both match, so the same key under two owners names
// two separate channels.
MsgChannel* MsgChannelFind(uint32_t key, const void* owner) {
    for (MsgChannel* channel = s_channels.Head(); channel; channel = s_channels.Next(channel))
        if (channel->m_key == key && channel->m_owner == owner) return channel;
    return nullptr;
}

// Stores each definition at the index of its id. Send and receive definitions have the
// same leading fields, so one walk serves both arrays.
template <typename Def>
void MsgChannelStore(Array<Def>* dst, const Def* defs, uint32_t count, uint32_t maxFieldBytes, uint32_t* maxBytes) {
    // The first code of a format is its message id. Ids may come in any order, so the highest is
    // found first and the array grows once, before entries are placed.
    uint32_t maxId = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_TEXT(defs[i].count, "msgs[i].count");
        ASSERT_TEXT(defs[i].format, "cmds");
        if (defs[i].format[0] > maxId) maxId = defs[i].format[0];
    }
    if (count) dst->GrowCount(maxId, true);
    for (uint32_t i = 0; i < count; ++i) {
        const Def* src = &defs[i];
        Def* entry = dst->At(src->format[0]);
        // A nonzero count marks a taken slot. Several calls may add to one channel, but an id
        // given twice, in one table or across calls, fails here.
        ASSERT_TEXT(!entry->count, "!dst->count");
        // Runs for send tables too, where maxBytes is null: the size is dropped but the format is
        // still checked.
        uint32_t bytes = IMsg::FormatSize(src->format, src->count, maxFieldBytes);
        if (maxBytes && bytes > *maxBytes) *maxBytes = bytes;
        *entry = *src;
    }
}

// Ignores the reference count, unlike MsgChannelRelease. The caller holds s_lock.
void MsgChannelFree(MsgChannel* channel) {
    s_channels.Unlink(channel);
    delete channel;
}

}  // namespace

// Adds up the space MsgParseField fills, field by field. For example, an id, one word, a variable
// count of at most 10 two-byte elements and its bytes give 4 + 4 + 4 + 20 = 32.
uint32_t IMsg::FormatSize(const uint32_t* cmds, uint32_t count, uint32_t maxFieldBytes) {
    ASSERT(cmds);
    ASSERT(count);
    // 64-bit sums: a count shifted by its size must not wrap past the checks.
    uint64_t bytes = sizeof(uint32_t);  // the id
    // Nonzero only between a variable count and the bytes that must follow it directly.
    uint64_t lastFieldMaxVarBytes = 0;
    // Offset of the first struct element. The id and the element count precede it, so zero can
    // stand for "no struct yet".
    uint64_t structCmdStartBytes = 0;
    uint64_t structMaxCount = 0;
    for (uint32_t i = 1; i < count; ++i) {
        uint32_t type = MSG_FIELD_TYPE_GET(cmds[i]);
        uint64_t fieldCount = MSG_FIELD_COUNT_GET(cmds[i]);
        uint32_t shift = MSG_FIELD_INDEX_GET(cmds[i]);
        if (type == MSG_FIELD_VAR_BYTES || type == MSG_FIELD_VAR_BYTES_ALT) {
            ASSERT_TEXT(lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes),
                        "lastFieldMaxVarBytes && (lastFieldMaxVarBytes <= maxFieldBytes)");
            // The full maximum is reserved however little arrives, which keeps the fields behind
            // it at fixed offsets.
            bytes += lastFieldMaxVarBytes;
            lastFieldMaxVarBytes = 0;
            continue;
        }
        ASSERT_TEXT(!lastFieldMaxVarBytes, "!lastFieldMaxVarBytes");
        switch (type) {
            case MSG_FIELD_WORD:
            case MSG_FIELD_WORD_ALT: bytes += sizeof(uint32_t); break;
            case MSG_FIELD_WORD2: bytes += 2 * sizeof(uint32_t); break;
            case MSG_FIELD_WORD3: bytes += 3 * sizeof(uint32_t); break;
            case MSG_FIELD_INT:
            case MSG_FIELD_INT_ALT: {
                uint64_t cmdBytes = fieldCount;
                ASSERT_TEXT(cmdBytes && (cmdBytes <= maxFieldBytes), "cmdBytes && (cmdBytes <= maxFieldBytes)");
                ASSERT_TEXT(cmdBytes <= sizeof(uint32_t), "cmdBytes <= sizeof(dword)");
                // One to four bytes on the wire still fill a whole word of the record.
                bytes += sizeof(uint32_t);
                break;
            }
            case MSG_FIELD_BYTES:
            case MSG_FIELD_BYTES_ALT: {
                uint64_t cmdBytes = fieldCount;
                ASSERT_TEXT(cmdBytes && (cmdBytes <= maxFieldBytes), "cmdBytes && (cmdBytes <= maxFieldBytes)");
                bytes += cmdBytes;
                break;
            }
            case MSG_FIELD_STRING: {
                ASSERT_TEXT(1u << shift == sizeof(char16_t), "1 << MSG_FIELD_INDEX_GET(cmds[i]) == sizeof(wchar)");
                uint64_t strChars = fieldCount;
                ASSERT_TEXT(strChars && (strChars <= maxFieldBytes / sizeof(char16_t)),
                            "strChars && (strChars <= maxFieldBytes / sizeof(wchar))");
                // An even number of characters makes the string fill whole 4-byte words: 6
                // characters add 12 bytes, 5 are refused.
                ASSERT_TEXT(!(strChars & (sizeof(uint32_t) / sizeof(char16_t) - 1)),
                            "! (strChars & (sizeof(dword) / sizeof(wchar) - 1))");
                bytes += strChars * sizeof(char16_t);
                break;
            }
            case MSG_FIELD_VAR_COUNT: {
                // A count of 300 with shift 2 is 1200 bytes, which passes a limit of 4096 but not
                // one of 512.
                uint64_t currFieldMaxVarBytes = fieldCount << shift;
                ASSERT_TEXT(currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes),
                            "currFieldMaxVarBytes && (currFieldMaxVarBytes <= maxFieldBytes)");
                lastFieldMaxVarBytes = currFieldMaxVarBytes;
                bytes += sizeof(uint32_t);
                break;
            }
            case MSG_FIELD_STRUCT:
                // A format holds at most one struct, and all codes after it belong to its element.
                ASSERT_TEXT(!structCmdStartBytes, "!structCmdStartBytes");
                structMaxCount = fieldCount;
                ASSERT_TEXT(structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT),
                            "structMaxCount && (structMaxCount <= MSG_FIELD_MAX_STRUCT_COUNT)");
                bytes += sizeof(uint32_t);
                structCmdStartBytes = bytes;
                break;
            default: FATAL_SWITCH(cmds[i]);
        }
    }
    ASSERT_TEXT(!lastFieldMaxVarBytes, "!lastFieldMaxVarBytes");
    if (structCmdStartBytes) {
        // What was added since the struct code is the size of one element. With a start of 8, an
        // element of 12 bytes and at most 5 elements, the bound is 8 + 6 * 12 = 80.
        uint64_t structItemBytes = bytes - structCmdStartBytes;
        ASSERT(structItemBytes);
        // Room for one element more than a record holds.
        bytes = structCmdStartBytes + (structMaxCount + 1) * structItemBytes;
    }
    ASSERT(bytes <= MSG_MAX_BUFFER_SIZE);
    return (uint32_t)bytes;
}

void MsgChannelRegister(uint32_t key, const void* owner, const MsgSendDef* sendDefs, uint32_t sendCount,
                        const MsgRecvDef* recvDefs, uint32_t recvCount) {
    std::lock_guard<std::mutex> hold(s_lock);
    MsgChannel* channel = MsgChannelFind(key, owner);
    if (!channel) {
        if (!s_destroyAtExit) {
            s_destroyAtExit = true;
            atexit(MsgChannelsDestroy);
        }
        channel = new MsgChannel;
        channel->m_key = key;
        channel->m_owner = owner;
        s_channels.Link(channel, LIST_LINK_BEFORE, nullptr);
    }
    // One is the registry's own reference. A higher count means a connection holds the channel and
    // may point into the arrays that storing can grow.
    ASSERT_TEXT(channel->GetRefCount() == 1, "channel->GetRefCount() == 1");
    // DispatchStream calls the handler without a null test, so a missing one must be caught here.
    for (uint32_t i = 0; i < recvCount; ++i) ASSERT_TEXT(recvDefs[i].handler, "src->dispatch");
    MsgChannelStore(&channel->m_sendMsgs, sendDefs, sendCount, MsgSendFieldLimit(key, owner), nullptr);
    MsgChannelStore(&channel->m_recvMsgs, recvDefs, recvCount, MsgRecvFieldLimit(key, owner), &channel->m_maxRecvBytes);
}

void MsgChannelUnregister(uint32_t key, const void* owner) {
    std::lock_guard<std::mutex> hold(s_lock);
    MsgChannel* channel = MsgChannelFind(key, owner);
    if (!channel) return;
    // Off the list first, so no new connection can find it. Connections that hold it keep it
    // alive, and the last MsgChannelRelease deletes it.
    s_channels.Unlink(channel);
    if (!--channel->m_refCount) delete channel;
}

MsgChannel* MsgChannelAcquire(uint32_t key, const void* owner, uint32_t* maxRecvBytes) {
    std::lock_guard<std::mutex> hold(s_lock);
    MsgChannel* channel = MsgChannelFind(key, owner);
    if (channel) ++channel->m_refCount;
    // Read under the same lock as the lookup. An unknown channel gives size 0 and null, with no
    // reference to release.
    if (maxRecvBytes) *maxRecvBytes = channel ? channel->m_maxRecvBytes : 0;
    return channel;
}

void MsgChannelRelease(MsgChannel* channel) {
    std::lock_guard<std::mutex> hold(s_lock);
    ASSERT(channel->m_refCount);
    if (!--channel->m_refCount) {
        // By the time the last reference goes, MsgChannelUnregister may already have taken the
        // channel off the list.
        channel->m_link.Unlink();
        delete channel;
    }
}

void MsgChannelsDestroy() {
    std::lock_guard<std::mutex> hold(s_lock);
    while (MsgChannel* channel = s_channels.Head()) MsgChannelFree(channel);
}
