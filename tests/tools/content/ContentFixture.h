// The test archive's content as the tool builds it from the sources in the tree, built once
// per test binary.
#pragma once

#include "CntContent.h"

const CntContent& ContentFixture();
// A chunk of a chunk file image by id (the file's own walk, written from the format), or
// null when absent.
const std::vector<uint8_t>* ContentChunk(const std::vector<uint8_t>& file, uint32_t id,
                                         std::vector<uint8_t>* storage);
