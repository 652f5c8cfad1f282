// Single 4 x 4 blocks of the terrain's block-compressed textures: the DXT5 alpha of a light
// map with its next mip level, the merge of three layered DXT3 tile blocks into one DXT1
// colour block, and the reduction of 2 x 2 DXT1 blocks to one block of the next level.
// Colours are the 5-6-5 endpoint fields; a colour's brightness key is 3 R + 5 G + B.
#pragma once

#include <cstdint>

constexpr uint32_t TRN_DXT3_BLOCK_BYTES = 16;
constexpr uint32_t TRN_DXT1_BLOCK_BYTES = 8;

// src: 16 light bytes, rows stride apart. out: {alpha of 255 - light, colour word, 0};
// half: the 2 x 2 averages, rows stride apart (may be src itself).
void TrnDxt5AlphaEncode(const uint8_t* src, uint32_t stride, uint32_t colourWord, uint8_t out[16], uint8_t* half);
// Three layered DXT3 blocks, bottom first, to one DXT1 colour block.
void TrnDxtMergeBlocks(const uint8_t layers[3][TRN_DXT3_BLOCK_BYTES], uint8_t out[TRN_DXT1_BLOCK_BYTES]);
// Blends the layers [first, end) over one another by their alpha.
void TrnDxtMergeColor(const uint8_t (*first)[TRN_DXT3_BLOCK_BYTES], const uint8_t (*end)[TRN_DXT3_BLOCK_BYTES],
                      uint8_t out[TRN_DXT1_BLOCK_BYTES]);
// blocks: DXT1 blocks, rows strideBlocks apart; reduces blocks 0, 1, stride, stride + 1.
void TrnDxtBlend(const uint8_t* blocks, uint32_t strideBlocks, uint8_t out[TRN_DXT1_BLOCK_BYTES]);
