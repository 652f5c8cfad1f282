/*
 * Turns weighted record keys into the short list of layers to show. Weights are first added up by
 * key, then normalised, then sorted and cut to the layer limit; the keys taken from the result let
 * a caller see whether the shown records changed, whatever their weights.
 */
#include "Engine/Map/Environment/EnvSelection.h"

#include <algorithm>

void EnvSelectionAdd(Array<EnvSelection>* selection, int32_t key, float weight) {
    for (uint32_t i = 0; i < selection->Count(); ++i) {
        if ((*selection)[i].key == key) {
            (*selection)[i].weight += weight;
            return;
        }
    }
    selection->Add({key, weight});
}

void EnvSelectionNormalize(Array<EnvSelection>* selection, float total) {
    // Weights 0.5 and 1.5 with a total of 2 become 0.25 and 0.75; a total of 0.3 gives the global
    // record another 0.7.
    if (total >= 1.0f) {
        for (uint32_t i = 0; i < selection->Count(); ++i) (*selection)[i].weight /= total;
    } else {
        EnvSelectionAdd(selection, -1, 1.0f - total);
    }
}

// The sort is stable so that equal weights keep their order and the layers do not swap.
void EnvSelectionTrim(Array<EnvSelection>* selection) {
    if (selection->Count() > 1)
        std::stable_sort(selection->Ptr(), selection->Term(),
                         [](const EnvSelection& a, const EnvSelection& b) { return a.weight > b.weight; });
    if (selection->Count() <= ENV_MAX_LAYERS) return;
    selection->SetCount(ENV_MAX_LAYERS);
    // Weights 0.5, 0.3 and 0.2 leave 0.5 and 0.3, rescaled to 0.625 and 0.375; a sum of 0 is not
    // divided by.
    float sum = (*selection)[0].weight + (*selection)[1].weight;
    if (sum > 0.0f)
        for (uint32_t i = 0; i < ENV_MAX_LAYERS; ++i) (*selection)[i].weight /= sum;
}

EnvSelectionKeys EnvSelectionKeysOf(const Array<EnvSelection>& selection) {
    EnvSelectionKeys keys;
    keys.count = selection.Count() < ENV_MAX_LAYERS ? selection.Count() : ENV_MAX_LAYERS;
    for (uint32_t i = 0; i < keys.count; ++i) keys.key[i] = selection[i].key;
    return keys;
}
