// JPEG files through libjpeg-turbo: level 0 of an XRGB 8888 image, quality 95, chroma
// subsampled 2 x 2 (what screenshots usually get). The encoder's bytes go straight into
// the output array as it produces them. libjpeg reports a failure by calling back; the
// callback jumps out of the encoder, so nothing between the jump and its target may own
// resources: the encoder object is destroyed after the jump instead.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <atomic>
#include <csetjmp>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgTestHooks.h"

namespace {

constexpr int JPEG_QUALITY = 95;
constexpr size_t JPEG_CHUNK = 16384;

std::atomic<bool> s_unavailable{false};

struct JpegError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void JpegMessage(j_common_ptr) {}  // warnings are not errors here, and stderr is not ours

struct JpegDest {
    jpeg_destination_mgr pub;
    Array<uint8_t>* out;
    JOCTET buffer[JPEG_CHUNK];
};

void JpegInitDest(j_compress_ptr cinfo) {
    JpegDest* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = JPEG_CHUNK;
}

boolean JpegEmptyDest(j_compress_ptr cinfo) {
    JpegDest* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    dest->out->Append(dest->buffer, JPEG_CHUNK);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = JPEG_CHUNK;
    return TRUE;
}

void JpegTermDest(j_compress_ptr cinfo) {
    JpegDest* dest = reinterpret_cast<JpegDest*>(cinfo->dest);
    dest->out->Append(dest->buffer, (uint32_t)(JPEG_CHUNK - dest->pub.free_in_buffer));
}

// Kept out of line so that its locals live in a frame the jump leaves whole.
bool JpegEncode(const uint8_t* level, Coord2u dims, Array<uint8_t>* out) {
    jpeg_compress_struct cinfo;
    JpegError error;
    JpegDest dest;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = JpegErrorExit;
    error.pub.output_message = JpegMessage;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest.pub.init_destination = JpegInitDest;
    dest.pub.empty_output_buffer = JpegEmptyDest;
    dest.pub.term_destination = JpegTermDest;
    dest.out = out;
    cinfo.dest = &dest.pub;
    cinfo.image_width = dims.x;
    cinfo.image_height = dims.y;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;  // XRGB 8888 in memory: blue, green, red, unused
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, JPEG_QUALITY, TRUE);
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(level + (size_t)cinfo.next_scanline * dims.x * 4);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

void ImgJpegTestSetUnavailable(bool unavailable) { s_unavailable = unavailable; }

bool ImgJpegWrite(const uint8_t* const* bits, const uint32_t*, uint32_t format, Coord2u dims, uint32_t levels,
                  Array<uint8_t>* out) {
    if (format != GR_FORMAT_XRGB8888 || !dims.x || !dims.y || levels != 1) return false;
    if (s_unavailable) return false;
    out->SetCount(0);
    if (JpegEncode(bits[0], dims, out)) return true;
    out->SetCount(0);
    return false;
}
