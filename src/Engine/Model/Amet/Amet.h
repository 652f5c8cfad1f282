// The model effects file ('AMET'): read whole and used in place. Every array is reached
// through a self-relative offset (a signed 32-bit value added to the address of the field
// that holds it). The file comes from the archive or the art folder, so the reader checks
// that every offset, count, nested table and string lies inside the file before anyone
// follows them; a file that fails is refused whole. Any thread; no state.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t AMET_MAGIC = 0x54454D41;  // "AMET"
constexpr uint32_t AMET_VERSION = 1;

// Header fields.
constexpr uint32_t AMET_FLAGS = 0x0C;  // bit 0: texture references and material keys are archive file ids
constexpr uint32_t AMET_EFFECT_COUNT = 0x10;
constexpr uint32_t AMET_EFFECT_IDS = 0x14;
constexpr uint32_t AMET_LAYERED = 0x1C;
constexpr uint32_t AMET_KEY_COUNT = 0x20;
constexpr uint32_t AMET_KEYS = 0x24;
constexpr uint32_t AMET_BINARY = 0x28;
constexpr uint32_t AMET_NAMES = 0x30;
constexpr uint32_t AMET_TEX_COUNT = 0x34;
constexpr uint32_t AMET_TEXTURES = 0x38;
constexpr uint32_t AMET_COLOR_COUNT = 0x3C;
constexpr uint32_t AMET_COLORS = 0x40;
constexpr uint32_t AMET_VALUES = 0x48;
constexpr uint32_t AMET_HEADER_BYTES = 0x4C;
constexpr uint32_t AMET_FLAG_FILE_IDS = 0x1;

// A layered entry (one per effect): five arrays of `count` u32 each.
constexpr uint32_t AMET_LAYER_FLAGS = 0x00;  // bit 0 the model colour, bit 1 the projected matrix
constexpr uint32_t AMET_LAYER_COUNT = 0x04;
constexpr uint32_t AMET_LAYER_OPS = 0x08;
constexpr uint32_t AMET_LAYER_TYPES = 0x0C;  // 0 colour, 1 effect texture, 2 none
constexpr uint32_t AMET_LAYER_INDICES = 0x10;
constexpr uint32_t AMET_LAYER_TEXFLAGS = 0x14;
constexpr uint32_t AMET_LAYER_ARRAYS = 0x18;  // signed
constexpr uint32_t AMET_LAYER_BYTES = 0x1C;

// A binary entry (one per effect and material key).
constexpr uint32_t AMET_BIN_FILE = 0x00;  // file id, or offset of a 16-bit path; 0 none
constexpr uint32_t AMET_BIN_TEX_COUNT = 0x04;
constexpr uint32_t AMET_BIN_TEX_TYPES = 0x08;  // 1 effect texture, 2 the material's own
constexpr uint32_t AMET_BIN_TEX_INDICES = 0x0C;
constexpr uint32_t AMET_BIN_PARAM_COUNT = 0x10;
constexpr uint32_t AMET_BIN_PARAM_NAMES = 0x14;
constexpr uint32_t AMET_BIN_PARAM_TYPES = 0x18;  // 3 static, 4 animated
constexpr uint32_t AMET_BIN_PARAM_VALUES = 0x1C;
constexpr uint32_t AMET_BIN_BYTES = 0x20;

// Reads the file into buffer (appended) and sets *data to the buffer's start when it is a
// valid effects file; else false and *data null (the bytes stay; the caller empties them).
bool AmetRead(const char16_t* filename, Array<uint8_t>* buffer, const uint8_t** data);
// Whether bytes are a valid effects file whose every reference lies inside it.
bool AmetValidate(const uint8_t* bytes, uint32_t size);

// Reading validated data.
inline uint32_t AmetU32(const uint8_t* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
// The target of the self-relative offset held at field.
inline const uint8_t* AmetRel(const uint8_t* field) { return field + (int32_t)AmetU32(field); }
inline uint32_t AmetAt(const uint8_t* arrayField, uint32_t index) { return AmetU32(AmetRel(arrayField) + 4ull * index); }
// The effect's position among the ascending ids, or -1.
int32_t AmetFindEffect(const uint8_t* data, uint32_t key);
const uint8_t* AmetLayeredEntry(const uint8_t* data, uint32_t effect);
const uint8_t* AmetBinaryEntry(const uint8_t* data, uint32_t effect, uint32_t keyIndex);
// A 16-bit string at p (validated: terminated inside the file), copied with '\' as '/'.
void AmetCopyString(const uint8_t* p, char16_t* out, uint32_t outChars);
