// Reference-counted objects handed between modules through handles. A handle names a
// record holding the object, its type name and an access key, so a handle of the wrong
// type is caught where it is used. Any thread may create, look up and close handles.
#pragma once

#include <atomic>
#include <cstdint>

// Base of every object reached through a handle. The last release deletes it.
class CRefObj {
public:
    CRefObj() = default;
    CRefObj(const CRefObj&) = delete;
    CRefObj& operator=(const CRefObj&) = delete;
    virtual ~CRefObj();

    void AddRef() { m_refCount.fetch_add(1); }
    void Release();  // a count that was already 0 is fatal

    std::atomic<int32_t> m_refCount{0};
};

struct HandleRec;
typedef HandleRec* HHandle;
typedef void (*HandleCloseProc)(HandleRec* rec);
typedef void (*HandleDupProc)(HandleRec* oldRec, HandleRec* newRec);

struct HandleRec {
    CRefObj* object;  // null while the record is free
    const char* typeName;
    uint32_t accessKey;  // 0 = unchecked
    HandleCloseProc closeProc;
    HandleDupProc dupProc;
};

// Four characters as one big-endian code, the form of every access key.
constexpr uint32_t HandleKey(char a, char b, char c, char d) {
    return (uint32_t)(uint8_t)a << 24 | (uint32_t)(uint8_t)b << 16 | (uint32_t)(uint8_t)c << 8 | (uint8_t)d;
}

// Adds a reference to `object`; the creator closes the handle.
HHandle HandleCreate(CRefObj* object, const char* typeName, uint32_t accessKey, HandleCloseProc closeProc,
                     HandleDupProc dupProc);
// The object, or null for a null handle; a wrong key is fatal. Adds no reference.
CRefObj* HandleGet(HHandle handle, uint32_t accessKey);
void HandleClose(HHandle handle);    // a null handle is fatal
void HandleRelease(HHandle handle);  // null does nothing
HHandle HandleDup(HHandle handle);

// Typed handles: a distinct pointer type per handle kind over the same records.
#define HANDLE_TYPE(name) \
    struct name##__;      \
    typedef name##__* name

template <typename H>
inline HHandle HandleOf(H h) {
    return (HHandle)(void*)h;
}
