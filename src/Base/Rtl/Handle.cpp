#include "Base/Rtl/Handle.h"

#include <mutex>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// Records come one at a time from the memory API and go back to it on close; the table
// of chunks with its two free lists replaces this when handles get heavy use.
static std::mutex s_handleLock;
static uint32_t s_allocCount;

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
    HandleRec* rec = (HandleRec*)MEM_ALLOC(sizeof(HandleRec));
    {
        std::lock_guard<std::mutex> lock(s_handleLock);
        ++s_allocCount;
        ASSERT(s_allocCount);
    }
    *rec = HandleRec{object, typeName, accessKey, closeProc, dupProc};
    return rec;
}

CRefObj* HandleGet(HHandle rec, uint32_t accessKey) {
    if (!rec) return nullptr;
    ASSERT(rec->object);
    if (rec->accessKey && rec->accessKey != accessKey) {
        char text[80];
        StrPrintfA(text, arrsize(text), "accessKey (0x%x) != rec->accessKey (0x%x),  recObject (0x%x)", accessKey,
                   rec->accessKey, (uint32_t)(uintptr_t)rec->object);
        ErrAssertFailed(text, __FILE__, __LINE__);
    }
    return rec->object;
}

void HandleClose(HHandle rec) {
    ASSERT_TEXT(rec, "handle");
    ASSERT(rec->object);
    if (rec->closeProc) rec->closeProc(rec);
    CRefObj* object = rec->object;
    rec->object = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_handleLock);
        --s_allocCount;
    }
    MemFree(rec);
    object->Release();
}

void HandleRelease(HHandle rec) {
    if (rec) HandleClose(rec);
}

HHandle HandleDup(HHandle rec) {
    ASSERT_TEXT(rec, "handle");
    ASSERT(rec->object);
    HHandle dup = HandleCreate(rec->object, rec->typeName, rec->accessKey, rec->closeProc, rec->dupProc);
    if (rec->dupProc) rec->dupProc(rec, dup);
    return dup;
}
