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
constexpr int32_t ENV_SELECTION_FORCE = -2;  // a signature no selection has: choose again

// Adds weight to the pair of that key, or appends the pair.
void EnvSelectionAdd(Array<EnvSelection>* selection, int32_t key, float weight);
// Divides every weight by a total of 1 or more; below 1 the global record takes the rest.
void EnvSelectionNormalize(Array<EnvSelection>* selection, float total);
// Heaviest first; more than two pairs keep the first two, their weights scaled to sum 1.
void EnvSelectionTrim(Array<EnvSelection>* selection);
// The keys in order, each shifted in by 8 bits.
int32_t EnvSelectionSignature(const Array<EnvSelection>& selection);
