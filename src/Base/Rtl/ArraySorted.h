// Sorted growable arrays: lower-bound search and ordered insertion over arrays kept in
// ascending key order, either of records whose first member is a u32 key or of pointers
// ordered by address. The caller keeps the order; the helpers only search and insert.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Base/Rtl/Array.h"

// The key-value record of the sorted helpers.
struct ArrayKeyValue {
    uint32_t key;
    uint32_t value;
};

// Sorted arrays of records whose first member is a u32 key, in ascending key order:
// the lower bound of `key` (the first record whose key is not below it) goes to *index;
// the result is that record when its key equals `key`, else null.
template <typename T>
T* ArraySortedFindKey(Array<T>* array, uint32_t key, uint32_t* index) {
    static_assert(std::is_standard_layout_v<T>, "the key is the record's first member");
    uint32_t low = 0;
    uint32_t high = array->Count();
    T* data = array->Ptr();
    auto keyOf = [](const T& record) {
        uint32_t k;
        memcpy(&k, (const void*)&record, sizeof(k));
        return k;
    };
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if (keyOf(data[mid]) < key) low = mid + 1;
        else high = mid;
    }
    *index = low;
    return (low < array->Count() && keyOf(data[low]) == key) ? data + low : nullptr;
}

inline ArrayKeyValue* ArraySortedFind(Array<ArrayKeyValue>* array, uint32_t key, uint32_t* index) {
    return ArraySortedFindKey(array, key, index);
}

// Inserts a record with `key` at `index` (the tail moves up one place) and returns it;
// the rest of the record is uninitialised.
template <typename T>
T* ArraySortedInsert(Array<T>* array, uint32_t key, uint32_t index) {
    static_assert(std::is_standard_layout_v<T>, "the key is the record's first member");
    ASSERT(index <= array->Count());
    array->AddRaw(1);
    T* record = array->Ptr() + index;
    memmove((void*)(record + 1), (const void*)record, (size_t)(array->Count() - 1 - index) * sizeof(T));
    memcpy((void*)record, &key, sizeof(key));
    return record;
}

// The same lower-bound search over a sorted array of pointers, by address.
template <typename T>
T** ArraySortedFindPtr(Array<T*>* array, const T* value, uint32_t* index) {
    uint32_t low = 0;
    uint32_t high = array->Count();
    T** data = array->Ptr();
    while (low < high) {
        uint32_t mid = low + (high - low) / 2;
        if ((uintptr_t)data[mid] < (uintptr_t)value) low = mid + 1;
        else high = mid;
    }
    *index = low;
    return (low < array->Count() && data[low] == value) ? data + low : nullptr;
}
