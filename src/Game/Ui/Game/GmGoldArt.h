// The two money pictures both gold controls cut from one art file: platinum and gold.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"

constexpr uint32_t GOLD_ART_FILE = 122674;  // 64 x 32: two 32 x 32 pictures
constexpr uint32_t GOLD_ART_IMAGE_PLATINUM = 0;
constexpr uint32_t GOLD_ART_IMAGE_GOLD = 1;

// A new list of the two pictures; the caller closes it.
HFrameImageList GmGoldArtCreateList();
