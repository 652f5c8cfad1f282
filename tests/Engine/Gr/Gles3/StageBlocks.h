// Texture-stage and sampler blocks for stage-shader tests: a mask of states and one value per
// set bit, lowest state first.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace StageBlocks {

constexpr uint32_t COLOROP = 1, COLORARG1 = 2, COLORARG2 = 3, ALPHAOP = 4, ALPHAARG1 = 5, ALPHAARG2 = 6;
constexpr uint32_t TEXCOORDINDEX = 11;
constexpr uint32_t DIFFUSE = 0, CURRENT = 1, TEXTURE = 2, TFACTOR = 3, COMPLEMENT = 0x10, REPLICATE = 0x20;

// Appends one block of (state, value) pairs.
inline void Block(std::vector<uint32_t>* words, const std::map<uint32_t, uint32_t>& states) {
    uint32_t mask = 0;
    for (const auto& [state, value] : states) mask |= 1u << state;
    words->push_back(mask);
    for (const auto& [state, value] : states) words->push_back(value);
}

// A stage's texture-stage block and a sampler block with one filter state.
inline void Stage(std::vector<uint32_t>* words, const std::map<uint32_t, uint32_t>& states) {
    Block(words, states);
    Block(words, {{5, 2}});
}

// The pass's closing definition: both blocks empty.
inline void Close(std::vector<uint32_t>* words) {
    words->push_back(0);
    words->push_back(0);
}

}  // namespace StageBlocks
