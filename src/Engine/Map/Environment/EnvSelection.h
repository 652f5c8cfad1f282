// The cloud and sky selections: (record key, weight) pairs filled by the blend, of which the
// two heaviest are shown. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct EnvSelection {
    int32_t key;  // a zone record's index, -1 for the global record
    float weight;
    bool operator==(const EnvSelection&) const = default;
};

constexpr uint32_t ENV_MAX_LAYERS = 2;

// The records whose layers are shown. Kept whole rather than as keys shifted into one word:
// a global record's key (-1) shifted in last would hide every key before it, and the
// layers would not follow a zone that comes into view.
struct EnvSelectionKeys {
    uint32_t count = UINT32_MAX;  // UINT32_MAX matches no selection: choose again
    int32_t key[ENV_MAX_LAYERS] = {};
    bool operator==(const EnvSelectionKeys&) const = default;
};

// Adds weight to the pair of that key, or appends the pair.
void EnvSelectionAdd(Array<EnvSelection>* selection, int32_t key, float weight);
// Divides every weight by a total of 1 or more; below 1 the global record takes the rest.
void EnvSelectionNormalize(Array<EnvSelection>* selection, float total);
// Heaviest first; more than two pairs keep the first two, their weights scaled to sum 1.
void EnvSelectionTrim(Array<EnvSelection>* selection);
// The keys of a trimmed selection.
EnvSelectionKeys EnvSelectionKeysOf(const Array<EnvSelection>& selection);
