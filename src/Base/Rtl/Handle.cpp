#include "Base/Rtl/Handle.h"

#include <mutex>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/HandleTestHooks.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Elements of a member array, for the chunk's assertion text.
#define marrsize(type, member) arrsize(((type*)nullptr)->member)

namespace {

struct HandleChunk {
    HandleRec rec[256];
    CLink link;
};

// The handle lock guards everything below. Closed records go onto the receiving free
// list; new handles come from the other one until it runs dry.
std::mutex s_handleLock;
HandleRec* s_freeList[2];
uint32_t s_receiveIndex;
uint32_t s_allocCount;
uint32_t s_chunkCount;

// Built on first use and never destroyed, so that handles created by static
// constructors or closed by static destructors of other files find it.
List<HandleChunk>* ChunkList() {
    alignas(List<HandleChunk>) static unsigned char storage[sizeof(List<HandleChunk>)];
    static List<HandleChunk>* list = new (storage) List<HandleChunk>(LINK_OFFSET(HandleChunk, link));
    return list;
}

}  // namespace

CRefObj::~CRefObj() { ASSERT(!m_refCount); }

void CRefObj::Release() {
    int32_t prevCount = m_refCount.fetch_sub(1);
    ASSERT(prevCount);
    if (prevCount == 1) delete this;
}

HHandle HandleCreate(CRefObj* object, const char* typeName, uint32_t accessKey, HandleCloseProc closeProc,
                     HandleDupProc dupProc) {
    ASSERT(object);
    object->AddRef();
    HandleRec* rec;
    {
        std::lock_guard<std::mutex> lock(s_handleLock);
        uint32_t takeIndex = s_receiveIndex ^ 1;
        if (!s_freeList[takeIndex]) {
            s_receiveIndex ^= 1;
            takeIndex ^= 1;
        }
        rec = s_freeList[takeIndex];
        if (rec) {
            s_freeList[takeIndex] = rec->nextFree;
        } else {
            ASSERT(s_allocCount == s_chunkCount * marrsize(HandleChunk, rec));
            HandleChunk* chunk = new (MEM_ALLOC(sizeof(HandleChunk))) HandleChunk;
            ChunkList()->Link(chunk, LIST_LINK_BEFORE, nullptr);
            ++s_chunkCount;
            rec = &chunk->rec[0];
            // The lowest free record ends on top.
            for (uint32_t i = marrsize(HandleChunk, rec); --i;) {
                HandleRec* spare = &chunk->rec[i];
                spare->object = nullptr;
                spare->accessKey = HANDLE_KEY_FREE;
                spare->nextFree = s_freeList[takeIndex];
                s_freeList[takeIndex] = spare;
            }
        }
        ++s_allocCount;
        ASSERT(s_allocCount);
    }
    rec->object = object;
    rec->typeName = typeName;
    rec->accessKey = accessKey;
    rec->closeProc = closeProc;
    rec->dupProc = dupProc;
    return rec;
}

CRefObj* HandleGet(HHandle handle, uint32_t accessKey) {
    if (!handle) return nullptr;
    HandleRec* rec = handle;
    ASSERT(rec->object);
    if (rec->accessKey && rec->accessKey != accessKey) {
        // The object's address is cut to 32 bits so the whole text fits its 80 characters.
        char text[80];
        StrPrintfA(text, arrsize(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)", accessKey,
                   rec->accessKey, (uint32_t)(uintptr_t)rec->object);
        ErrAssertFailed(text, __FILE__, __LINE__);
    }
    return rec->object;
}

void HandleClose(HHandle handle) {
    ASSERT(handle);
    HandleRec* rec = handle;
    ASSERT(rec->object);
    rec->object->Release();
    rec->object = nullptr;
    rec->accessKey = HANDLE_KEY_FREE;
    if (rec->closeProc) rec->closeProc(rec);

    std::lock_guard<std::mutex> lock(s_handleLock);
    rec->nextFree = s_freeList[s_receiveIndex];
    s_freeList[s_receiveIndex] = rec;
    ASSERT(s_allocCount);
    if (--s_allocCount) return;
    // The last handle is gone: give every chunk back.
    List<HandleChunk>* list = ChunkList();
    while (HandleChunk* chunk = list->Head()) {
        chunk->~HandleChunk();
        MemFree(chunk);
    }
    s_freeList[0] = s_freeList[1] = nullptr;
    s_chunkCount = 0;
}

void HandleRelease(HHandle handle) {
    if (handle) HandleClose(handle);
}

HHandle HandleDup(HHandle handle) {
    ASSERT(handle);
    HandleRec* rec = handle;
    ASSERT(rec->object);
    HHandle dup = HandleCreate(rec->object, rec->typeName, rec->accessKey, rec->closeProc, rec->dupProc);
    if (rec->dupProc) rec->dupProc(rec, dup);
    return dup;
}

uint32_t HandleTestChunkCount() {
    std::lock_guard<std::mutex> lock(s_handleLock);
    return s_chunkCount;
}

uint32_t HandleTestAllocCount() {
    std::lock_guard<std::mutex> lock(s_handleLock);
    return s_allocCount;
}
