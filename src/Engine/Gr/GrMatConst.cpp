/*
 * Keeps one process-wide table of constant names, reached from two sides. Registration hashes the
 * name, looks it up in the slots and either returns the known number or appends a new entry whose
 * number is the count so far. Lookups by name use the slots, lookups by number walk the list. The
 * table is built on first use, and entries stay until it is destroyed.
 */
#include "Engine/Gr/GrMatConst.h"

#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

// A chained hash by the runtime's string hash, doubling from 8 slots, plus the full list in
// registration order (which the name lookup walks: it only runs while shader text is made).

namespace {

struct Entry {
    char* name;  // owned
    uint32_t index;
    uint32_t registers;
    uint32_t hash;
    Entry* nextInSlot;
    Entry* nextInList;
};

struct Registry {
    Array<Entry*> slots;
    Entry* head = nullptr;
    Entry* tail = nullptr;
    uint32_t count = 0;  // also the next index

    Registry() {
        slots.SetCount(8);
        for (uint32_t i = 0; i < 8; ++i) slots[i] = nullptr;
    }
    ~Registry() {
        for (Entry* e = head; e;) {
            Entry* next = e->nextInList;
            MemFree(e->name);
            delete e;
            e = next;
        }
        slots.Free();
    }

    Entry* Find(const char* name, uint32_t hash) {
        // The mask picks a slot only while the slot count is a power of two, which starting at 8
        // and doubling keeps true.
        for (Entry* e = slots[hash & (slots.Count() - 1)]; e; e = e->nextInSlot)
            if (e->hash == hash && !strcmp(e->name, name)) return e;
        return nullptr;
    }

    // Relinks the existing entries through the list, so entry pointers and numbers survive. Hash
    // 13 moves from slot 5 of 8 to slot 13 of 16.
    void Grow() {
        uint32_t size = slots.Count() * 2;
        slots.SetCount(size);
        for (uint32_t i = 0; i < size; ++i) slots[i] = nullptr;
        for (Entry* e = head; e; e = e->nextInList) {
            Entry*& slot = slots[e->hash & (size - 1)];
            e->nextInSlot = slot;
            slot = e;
        }
    }
};

Registry& Reg() {
    static Registry s_registry;
    return s_registry;
}

}  // namespace

uint32_t DdiMatConstRegister(const char* name, uint32_t registers) {
    Registry& r = Reg();
    uint32_t hash = StrHashA(name);
    if (Entry* e = r.Find(name, hash)) {
        if (registers != e->registers) {
            LogMsgA(LOG_ERROR, "Constant %s already specified as %u registers not %u.", name, e->registers,
                    registers);
            if (registers < e->registers) e->registers = registers;
        }
        return e->index;
    }
    // The ninth name triggers the first growth. This must come before the slot is picked, since
    // growing changes the mask.
    if (r.count + 1 > r.slots.Count()) r.Grow();
    Entry* e = new Entry{StrDupA(name), r.count++, registers, hash, nullptr, nullptr};
    Entry*& slot = r.slots[hash & (r.slots.Count() - 1)];
    e->nextInSlot = slot;
    slot = e;
    if (r.tail)
        r.tail->nextInList = e;
    else
        r.head = e;
    r.tail = e;
    return e->index;
}

uint32_t GrMatConstRegister(const char* name) { return DdiMatConstRegister(name, 1); }

const char* DdiMatConstGetName(uint32_t index) {
    for (Entry* e = Reg().head; e; e = e->nextInList)
        if (e->index == index) return e->name;
    return "";
}

uint32_t GrMatConstGetRegisters(const char* name) {
    Entry* e = Reg().Find(name, StrHashA(name));
    return e ? e->registers : 0;
}
