// Byte order: loads and stores of fixed-width integers at any alignment, in the
// little-endian order of every file and wire format the client reads, and the big-endian
// order a few algorithms (SHA, network addresses) need. Pure functions; any thread.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline uint16_t ByteSwap16(uint16_t v) { return __builtin_bswap16(v); }
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

// `p` needs no alignment; the caller has checked that the bytes are there.
inline uint16_t ByteLoadLe16(const void* p) {
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? v : ByteSwap16(v);
}
inline uint32_t ByteLoadLe32(const void* p) {
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? v : ByteSwap32(v);
}
inline uint64_t ByteLoadLe64(const void* p) {
    uint64_t v;
    memcpy(&v, p, sizeof v);
    return std::endian::native == std::endian::little ? v : ByteSwap64(v);
}
inline uint16_t ByteLoadBe16(const void* p) { return ByteSwap16(ByteLoadLe16(p)); }
inline uint32_t ByteLoadBe32(const void* p) { return ByteSwap32(ByteLoadLe32(p)); }
inline uint64_t ByteLoadBe64(const void* p) { return ByteSwap64(ByteLoadLe64(p)); }

inline void ByteStoreLe16(void* p, uint16_t v) {
    if constexpr (std::endian::native != std::endian::little) v = ByteSwap16(v);
    memcpy(p, &v, sizeof v);
}
inline void ByteStoreLe32(void* p, uint32_t v) {
    if constexpr (std::endian::native != std::endian::little) v = ByteSwap32(v);
    memcpy(p, &v, sizeof v);
}
inline void ByteStoreLe64(void* p, uint64_t v) {
    if constexpr (std::endian::native != std::endian::little) v = ByteSwap64(v);
    memcpy(p, &v, sizeof v);
}
inline void ByteStoreBe16(void* p, uint16_t v) { ByteStoreLe16(p, ByteSwap16(v)); }
inline void ByteStoreBe32(void* p, uint32_t v) { ByteStoreLe32(p, ByteSwap32(v)); }
inline void ByteStoreBe64(void* p, uint64_t v) { ByteStoreLe64(p, ByteSwap64(v)); }

// Float bits in file order (IEEE single, little-endian).
inline float ByteLoadLeF32(const void* p) { return std::bit_cast<float>(ByteLoadLe32(p)); }
inline void ByteStoreLeF32(void* p, float v) { ByteStoreLe32(p, std::bit_cast<uint32_t>(v)); }
