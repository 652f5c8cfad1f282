// Reference-counted objects handed between modules through handles. A handle is the
// address of a record in the one process-wide handle table; the record names the object,
// its type name and an access key, so a handle of the wrong type is caught where it is
// used. Records come in chunks of 256, and closed records wait on one free list while new
// handles come from the other, so a closed handle is unlikely to name a live object soon.
// Any thread may create and close handles; a handle must not be closed while another
// thread uses it (lookups take no lock).
#pragma once

#include <atomic>
#include <cstdint>

// Base of every object reached through a handle. The last release deletes it.
class CRefObj {
public:
    CRefObj() = default;
    CRefObj(const CRefObj&) = delete;
    CRefObj& operator=(const CRefObj&) = delete;
    virtual ~CRefObj();  // references left are fatal ("!m_refCount")

    void AddRef() { m_refCount.fetch_add(1); }
    void Release();  // a count that was already 0 is fatal ("prevCount")

    std::atomic<int32_t> m_refCount{0};
};

struct HandleRec;
typedef HandleRec* HHandle;
typedef void (*HandleCloseProc)(HandleRec* rec);
typedef void (*HandleDupProc)(HandleRec* oldRec, HandleRec* newRec);

// Four characters as one big-endian code, the form of every access key.
constexpr uint32_t HandleKey(char a, char b, char c, char d) {
    return (uint32_t)(uint8_t)a << 24 | (uint32_t)(uint8_t)b << 16 | (uint32_t)(uint8_t)c << 8 | (uint8_t)d;
}

// Adds a reference to `object` ("object": not null); the creator closes the handle.
HHandle HandleCreate(CRefObj* object, const char* typeName, uint32_t accessKey, HandleCloseProc closeProc,
                     HandleDupProc dupProc);
// The object, or null for a null handle; adds no reference. A closed handle
// ("rec->object") or, for a record with a non-zero key, another key is fatal.
CRefObj* HandleGet(HHandle handle, uint32_t accessKey);
// Drops the handle's reference (the object may be destroyed here), then calls the close
// callback with the emptied record. A null handle is fatal ("handle").
void HandleClose(HHandle handle);
void HandleRelease(HHandle handle);  // null does nothing
// A second handle to the same object with the same type name, key and callbacks; then
// the duplicate callback gets (old, new).
HHandle HandleDup(HHandle handle);

// Typed handles: a distinct pointer type per handle kind over the same records.
#define HANDLE_TYPE(name) \
    struct name##__;      \
    typedef name##__* name

template <typename H>
inline HHandle HandleOf(H h) {
    return (HHandle)(void*)h;
}

constexpr uint32_t HANDLE_KEY_FREE = 0xFFFFFFFF;  // the key of a record not in use

struct HandleRec {
    CRefObj* object;  // null while the record is free
    union {
        const char* typeName;  // for reports
        HandleRec* nextFree;   // while the record is free
    };
    uint32_t accessKey;  // 0 = unchecked
    HandleCloseProc closeProc;
    HandleDupProc dupProc;
};
