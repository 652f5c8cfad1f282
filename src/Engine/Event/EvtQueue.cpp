// The event queue's buffers: 8 KB data areas, larger only for a record that needs more,
// reused through the free list so that steady posting does not allocate.
#include "Engine/Event/EvtQueue.h"

#include <cstring>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtRec.h"

constexpr uint32_t EVT_QUEUE_NODE_BYTES = 8192;
constexpr uint32_t EVT_QUEUE_LARGE_STEP = 1024;  // a larger area is a multiple of this
constexpr uint32_t EVT_QUEUE_HEADER_BYTES = 4;
constexpr uint32_t EVT_QUEUE_MAX_PAYLOAD = 0xFFFF;  // the header's 16-bit count
constexpr uint32_t EVT_QUEUE_APP_HEADER_BYTES = 12;

struct EvtQueueNode {
    CLink link;
    uint8_t* curr;  // read position
    uint8_t* term;  // write position
    uint32_t dataSize;
    uint8_t* Data() { return (uint8_t*)(this + 1); }
};
static_assert(sizeof(EvtQueueNode) % 8 == 0, "the data area stays 8-byte aligned");

static uint32_t EvtQueueRound4(uint32_t bytes) { return (bytes + 3) & ~3u; }

EvtQueue::EvtQueue()
    : m_readers(LINK_OFFSET(EvtQueueReader, link)),
      m_used(LINK_OFFSET(EvtQueueNode, link)),
      m_free(LINK_OFFSET(EvtQueueNode, link)) {}

static void EvtQueueNodeFree(EvtQueueNode* node) {
    node->~EvtQueueNode();
    MemFree(node);
}

static void EvtQueueFreeAll(List<EvtQueueNode>* list) {
    while (EvtQueueNode* node = list->Head()) EvtQueueNodeFree(node);
}

EvtQueue::~EvtQueue() {
    EvtQueueFreeAll(&m_used);
    EvtQueueFreeAll(&m_free);
}

EvtQueueReader::EvtQueueReader() : nodes(LINK_OFFSET(EvtQueueNode, link)) {}

static uint32_t EvtQueueRoom(EvtQueueNode* node) { return node->dataSize - (uint32_t)(node->term - node->Data()); }

// A node with room for a record of recordBytes at the end of the used list. Under m_lock.
static EvtQueueNode* EvtQueueNodeFor(EvtQueue* queue, uint32_t recordBytes) {
    EvtQueueNode* last = queue->m_used.Tail();
    if (last && EvtQueueRoom(last) >= recordBytes) return last;
    EvtQueueNode* node = queue->m_free.Head();
    while (node && node->dataSize < recordBytes) node = queue->m_free.Next(node);
    if (!node) {
        uint32_t dataSize = EVT_QUEUE_NODE_BYTES;
        if (recordBytes > dataSize) dataSize = (recordBytes + EVT_QUEUE_LARGE_STEP - 1) & ~(EVT_QUEUE_LARGE_STEP - 1);
        node = new (MEM_ALLOC(sizeof(EvtQueueNode) + dataSize)) EvtQueueNode;
        node->dataSize = dataSize;
        node->curr = node->term = node->Data();
    }
    ASSERT_TEXT(node->dataSize >= recordBytes, "ptr->dataSize >= totalBytes");
    queue->m_used.Link(node, LIST_LINK_BEFORE, nullptr);
    return node;
}

// Writes one record made of the given pieces after its header. Under m_lock.
static void EvtQueueWrite(EvtQueue* queue, uint32_t id, uint32_t payloadBytes, uint32_t pieces,
                          const void* const* pointers, const uint32_t* lengths) {
    EvtQueueNode* node = EvtQueueNodeFor(queue, EVT_QUEUE_HEADER_BYTES + payloadBytes);
    uint8_t* out = node->term;
    uint16_t header[2] = {(uint16_t)id, (uint16_t)payloadBytes};
    memcpy(out, header, sizeof(header));
    out += sizeof(header);
    for (uint32_t i = 0; i < pieces; ++i) {
        MemCopy(out, pointers[i], lengths[i]);
        out += lengths[i];
    }
    node->term = node->Data() + EvtQueueRound4((uint32_t)(out - node->Data()));
}

// False when the queue refuses a record of this id; EVENT_QUIT closes it. Under m_lock.
static bool EvtQueueAccept(EvtQueue* queue, uint32_t id) {
    if (queue->m_flags & EVT_QUEUE_CLOSED) return false;
    if (id == EVENT_QUIT) queue->m_flags |= EVT_QUEUE_CLOSED;
    return true;
}

enum EvtQueueSource : uint32_t { EVT_SOURCE_CLEAR, EVT_SOURCE_SET, EVT_SOURCE_OWN };

static bool EvtQueueAppendAs(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2,
                             const void* data2, EvtQueueSource source) {
    ASSERT_TEXT(!bytes || data, "!bytes || data");
    ASSERT_TEXT(!bytes2 || data2, "!bytes2 || data2");
    ASSERT_TEXT(id < SOURCE_FLAG, "hdr.id < SOURCE_FLAG");
    // The count is 16 bits: a longer payload would make the record unreadable.
    if ((uint64_t)bytes + bytes2 > EVT_QUEUE_MAX_PAYLOAD) return false;
    const void* pointers[2] = {data, data2};
    uint32_t lengths[2] = {bytes, bytes2};
    std::lock_guard<std::mutex> hold(queue->m_lock);
    if (!EvtQueueAccept(queue, id)) return false;
    bool marked = source == EVT_SOURCE_OWN ? (queue->m_flags & EVT_QUEUE_MARK_SOURCE) != 0 : source == EVT_SOURCE_SET;
    EvtQueueWrite(queue, id | (marked ? SOURCE_FLAG : 0), bytes + bytes2, 2, pointers, lengths);
    return true;
}

bool EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2,
                    bool source) {
    return EvtQueueAppendAs(queue, id, bytes, data, bytes2, data2, source ? EVT_SOURCE_SET : EVT_SOURCE_CLEAR);
}

bool EvtQueuePost(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2, const void* data2) {
    return EvtQueueAppendAs(queue, id, bytes, data, bytes2, data2, EVT_SOURCE_OWN);
}

void EvtQueueMarkSource(EvtQueue* queue) {
    std::lock_guard<std::mutex> hold(queue->m_lock);
    queue->m_flags |= EVT_QUEUE_MARK_SOURCE;
}

bool EvtQueueAppendApp(EvtQueue* queue, uint32_t target, uint32_t code, uint32_t pieces, const void* const* pointers,
                       const uint32_t* lengths) {
    uint64_t total = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        ASSERT_TEXT(!lengths[i] || pointers[i], "!bytes || data");
        total += lengths[i];
    }
    if (total > EVT_QUEUE_MAX_PAYLOAD - EVT_QUEUE_APP_HEADER_BYTES) return false;
    uint32_t appHeader[3] = {code, target, (uint32_t)total};
    std::lock_guard<std::mutex> hold(queue->m_lock);
    if (!EvtQueueAccept(queue, EVENT_APP)) return false;
    // The whole record is sized first, so it lands in one buffer without being moved.
    EvtQueueNode* node = EvtQueueNodeFor(queue, EVT_QUEUE_HEADER_BYTES + EVT_QUEUE_APP_HEADER_BYTES + (uint32_t)total);
    uint8_t* out = node->term;
    uint16_t header[2] = {(uint16_t)(EVENT_APP | ((queue->m_flags & EVT_QUEUE_MARK_SOURCE) ? SOURCE_FLAG : 0)),
                          (uint16_t)(EVT_QUEUE_APP_HEADER_BYTES + total)};
    memcpy(out, header, sizeof(header));
    out += sizeof(header);
    memcpy(out, appHeader, sizeof(appHeader));
    out += sizeof(appHeader);
    for (uint32_t i = 0; i < pieces; ++i) {
        MemCopy(out, pointers[i], lengths[i]);
        out += lengths[i];
    }
    node->term = node->Data() + EvtQueueRound4((uint32_t)(out - node->Data()));
    return true;
}

bool EvtQueueFeed(EvtQueue* queue, const void* data, uint32_t available, uint32_t* bytes) {
    ASSERT_TEXT(data, "data");
    ASSERT_TEXT(bytes, "bytes");
    const uint8_t* cursor = (const uint8_t*)data;
    const uint8_t* end = cursor + available;
    bool taken = false;
    for (;;) {
        const uint8_t* start = cursor;
        uint32_t id = 0, payloadBytes = 0;
        bool source = false;
        const void* payload = EvtRecNext(&cursor, end, &id, &payloadBytes, &source);
        if (!payload || !EvtQueueAppend(queue, id, payloadBytes, payload, 0, nullptr, source)) {
            cursor = start;
            break;
        }
        *bytes += (uint32_t)(cursor - start);
        taken = true;
    }
    return taken;
}

bool EvtQueueIsEmpty(EvtQueue* queue) { return !EvtQueueBytes(queue); }

uint32_t EvtQueueBytes(EvtQueue* queue) {
    std::lock_guard<std::mutex> hold(queue->m_lock);
    uint32_t bytes = 0;
    for (EvtQueueNode* node = queue->m_used.Head(); node; node = queue->m_used.Next(node))
        bytes += (uint32_t)(node->term - node->curr);
    return bytes;
}

void EvtQueueBeginRead(EvtQueue* queue, EvtQueueReader* reader) {
    reader->queue = queue;
    reader->current = nullptr;
    std::lock_guard<std::mutex> hold(queue->m_lock);
    // Spare buffers are kept only while nothing waits to be read.
    if (!queue->m_used.IsEmpty() && !queue->m_free.IsEmpty()) EvtQueueFreeAll(&queue->m_free);
    queue->m_readers.LinkNode(reader, LIST_LINK_BEFORE, nullptr);
    reader->nodes.Splice(&queue->m_used, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
}

// Gives a buffer the reader has used up back to the queue's free list.
static void EvtQueueRelease(EvtQueueReader* reader, EvtQueueNode* node) {
    reader->nodes.Unlink(node);
    node->curr = node->term = node->Data();
    std::lock_guard<std::mutex> hold(reader->queue->m_lock);
    reader->queue->m_free.Link(node, LIST_LINK_BEFORE, nullptr);
}

const void* EvtQueueNext(EvtQueueReader* reader, uint32_t* id, uint32_t* bytes, bool* source) {
    for (;;) {
        EvtQueueNode* node = reader->current ? reader->current : reader->nodes.Head();
        if (!node) return nullptr;
        if (node->curr == node->term) {
            EvtQueueRelease(reader, node);
            reader->current = nullptr;
            continue;
        }
        reader->current = node;
        ASSERT_TEXT(node->curr != nullptr, "node->curr != NULL");
        uint16_t header[2];
        memcpy(header, node->curr, sizeof(header));
        *id = header[0] & ~SOURCE_FLAG;
        *source = (header[0] & SOURCE_FLAG) != 0;
        *bytes = header[1];
        const uint8_t* payload = node->curr + EVT_QUEUE_HEADER_BYTES;
        node->curr += EvtQueueRound4(EVT_QUEUE_HEADER_BYTES + header[1]);
        ASSERT_TEXT(node->curr <= node->term, "data");
        return payload;
    }
}

void EvtQueueUnread(EvtQueueReader* reader, uint32_t id, uint32_t bytes, bool source) {
    EvtQueueNode* node = reader->current;
    ASSERT_TEXT(node, "node");
    ASSERT_TEXT((int64_t)(bytes + EVT_QUEUE_HEADER_BYTES) <= node->curr - node->Data(),
                "(int)(bytes + sizeof(QueueHdr)) <= node->curr - node->data");
    node->curr -= EvtQueueRound4(EVT_QUEUE_HEADER_BYTES + bytes);
    uint16_t header[2];
    memcpy(header, node->curr, sizeof(header));
    ASSERT_TEXT(header[0] == (source ? (id | SOURCE_FLAG) : id),
                "((QueueHdr *)node->curr)->id == source ? id & SOURCE_FLAG : id");
}

void EvtQueueEndRead(EvtQueueReader* reader) {
    EvtQueueNode* node = reader->current;
    if (node && node->curr == node->term) EvtQueueRelease(reader, node);
    reader->current = nullptr;
    EvtQueue* queue = reader->queue;
    std::lock_guard<std::mutex> hold(queue->m_lock);
    queue->m_used.Splice(&reader->nodes, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
    queue->m_readers.UnlinkNode(reader);
}
