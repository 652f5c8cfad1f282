// The pictures of the download windows, encoded as image files for the image controls.
#pragma once

#include <cstdint>

enum DnImage : uint32_t {
    DN_IMAGE_BACKGROUND = 0,  // the splash window's background, 640 x 400
    DN_IMAGE_LOGO = 1,        // 256 x 96
    DN_IMAGE_BAR = 2,         // the progress bar's fill, 256 x 16
    DN_IMAGES
};

// The encoded bytes of a picture, made on first use and kept for the process.
const uint8_t* DnImageGet(uint32_t image, uint32_t* bytes);
