/*
 * Provides two independent generators. The Rand functions look up their record in the current
 * context's random slot on each call, so switching context switches sequence; a static
 * registration object installs the slot's procedures and gives the default context a static
 * record. CRandom keeps its state in the object and touches no context.
 */
#include "Base/Rtl/Rand.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"

namespace {

const uint32_t RAND_DEFAULT_A = 0x1F123BB5;
const uint32_t RAND_DEFAULT_B = 0x159A55E5;
const uint32_t CRANDOM_ZERO_SEED = 123459876;

// The generator of one context (its random slot).
struct RandRecord {
    uint32_t seedA;
    uint32_t seedB;
    uint32_t w;
    uint32_t z;
};

RandRecord s_defaultRecord = {RAND_DEFAULT_A, RAND_DEFAULT_B, RAND_DEFAULT_A, RAND_DEFAULT_B};

void* RandCreate() {
    RandRecord* record = (RandRecord*)MemAlloc(sizeof(RandRecord), 0, __FILE__, __LINE__);
    *record = RandRecord{RAND_DEFAULT_A, RAND_DEFAULT_B, RAND_DEFAULT_A, RAND_DEFAULT_B};
    return record;
}

void RandDestroy(void* record) {
    // The default context's record has static storage and must not reach MemFree.
    if (record != &s_defaultRecord) MemFree(record);
}

struct RandRegister {
    RandRegister() {
        PropRegisterCreate(PROP_SLOT_RANDOM, RandCreate);
        PropRegisterDestroy(PROP_SLOT_RANDOM, RandDestroy);
        // PropSetSlot writes to the current context, so that is cleared for the write and then put
        // back.
        PropContext* previous = PropContextGet();
        PropContextSet(nullptr);  // the default context
        PropSetSlot(PROP_SLOT_RANDOM, &s_defaultRecord);
        PropContextSet(previous);
    }
} s_register;

RandRecord* RandContext() {
    RandRecord* context = (RandRecord*)PropGetSlot(PROP_SLOT_RANDOM);
    ASSERT(context);
    return context;
}

}  // namespace

void RandSeed(uint32_t seedA, uint32_t seedB) {
    RandRecord* r = RandContext();
    r->seedA = seedA ? seedA : RAND_DEFAULT_A;
    r->seedB = seedB ? seedB : RAND_DEFAULT_B;
    r->w = r->seedA;
    r->z = r->seedB;
}

uint32_t RandUnsigned() {
    RandRecord* r = RandContext();
    // The low half is multiplied and the high half is the carry; the largest sum, 36970 * 65535,
    // still fits 32 bits.
    r->z = 36969 * (r->z & 0xFFFF) + (r->z >> 16);
    // Zero would reproduce itself on every later step, so it is replaced.
    if (!r->z) r->z = RAND_DEFAULT_B;
    r->w = 18000 * (r->w & 0xFFFF) + (r->w >> 16);
    if (!r->w) r->w = RAND_DEFAULT_A;
    return (r->z << 16) + r->w;
}

// Equal bounds would divide by zero.
uint32_t RandRange(uint32_t min, uint32_t max) { return min + RandUnsigned() % (max - min); }

// The largest single-precision value below 2^-32, so that even 0xFFFFFFFF stays below 1.
float RandFloat() { return (float)RandUnsigned() * 2.3283063e-10f; }

float RandRangeFloat(float min, float max) { return min + RandFloat() * (max - min); }

void CRandom::Seed(uint32_t seed) {
    if (!seed) seed = CRANDOM_ZERO_SEED;
    m_seed = m_state = seed;
}

uint32_t CRandom::Next() {
    uint32_t s = m_state;
    uint32_t t = s * 48271u - (s / 44488u) * 0x7FFFFFFFu;
    // A set top bit means the subtraction went below zero; adding 0x80000000 clears it, keeping
    // the state below 2^31.
    if (t >= 0x80000000u) t += 0x80000000u;
    // A state of 0x7FFFFFFF gives 0 here, and 0 would then repeat for ever.
    if (!t) t = CRANDOM_ZERO_SEED;
    m_state = t;
    return t;
}

float CRandom::NextFloat() { return (float)Next() * (1.0f / 2147483648.0f); }

// The + 1 makes max reachable: 1 to 6 divides by 6. The range 0 to 0xFFFFFFFF would make the
// divisor 0.
uint32_t CRandom::NextRange(uint32_t min, uint32_t max) { return min + Next() % (max - min + 1); }
