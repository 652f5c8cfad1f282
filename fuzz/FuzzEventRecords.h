// The input shape of the frame-input fuzz targets: a run of records {event id byte, payload
// length byte, payload}. The id byte picks one of the target's events (modulo their count);
// a length past the input is cut to what is left. Each payload is handed over in a heap
// buffer of exactly its length (null when empty), so a read past it is caught and words in
// it are aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <size_t N, typename Fn>
void FuzzForEachEventRecord(const uint8_t* data, size_t size, const uint32_t (&events)[N], Fn&& onRecord) {
    size_t at = 0;
    while (at + 2 <= size) {
        const uint32_t id = events[data[at] % N];
        uint32_t bytes = data[at + 1];
        at += 2;
        if (bytes > size - at) bytes = (uint32_t)(size - at);
        std::vector<uint8_t> exact(data + at, data + at + bytes);
        at += bytes;
        onRecord(id, bytes, exact.empty() ? nullptr : exact.data());
    }
}
