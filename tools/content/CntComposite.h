// The composite data file from its readable table (data/composites/composites.txt says the
// source's lines). Written field by field from the format: a race count, the id lists of
// every race, profession and type, then one record per composite id from 0. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntSource.h"

std::vector<uint8_t> CntCompositesFromSource(const CntNode& root);
