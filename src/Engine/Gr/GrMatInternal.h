// The material module's objects, shared by its files: materials and collages (GrMat.cpp),
// shaders of the four kinds (GrMatShader.cpp), material files and the sources that hold
// their bytes (GrMatFile.cpp). Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatShader.h"

namespace IGrMat {

// Public flags to shader traits; material files have a conversion of their own and refuse
// the flags that only layered, multipass and program materials understand.
uint32_t ConvertFlags(uint32_t flags, uint32_t sortOrder);
uint32_t ConvertFileFlags(uint32_t flags);
constexpr uint32_t FILE_INVALID_FLAGS = 0x718418;

}  // namespace IGrMat

// The texture set of a material (id-object type 0; its id is the material key of drawing).
class GrCollage : public GrIdObject {
public:
    ~GrCollage() override;

    std::vector<CIGrTexture*> m_textures;  // one reference each, none null
    std::vector<uint32_t> m_ids;           // the textures' ids as of m_stamp
    uint32_t m_stamp = 0;
    uint32_t m_cubeMask = 0;  // bit i: texture i is a cube texture
    bool m_ready = false;     // every texture has been seen loaded
    uint32_t m_hash = 0;
    bool m_interned = false;
};

class GrMaterial : public CRefObj {
public:
    ~GrMaterial() override;

    GrCollage* m_collage = nullptr;  // one reference
    GrShader* m_shader = nullptr;    // one reference
    uint32_t m_flags = 0;            // the caller's public flags
    uint32_t m_sortOrder = 2;
    bool m_resolved = true;  // false until a file material is bound to its data
    bool m_valid = true;     // an invalid material is never drawn
    bool m_fileTable = false;
    bool m_interned = false;
    uint32_t m_hash = 0;
    // File materials: what binding checks against.
    uint32_t m_transformCount = 0;
};

class GrProgramConstants : public CRefObj {
public:
    std::vector<char*> m_names;  // private copies
    std::vector<const char*> m_view;
    uint32_t m_hash = 0;  // non-zero while in its table
    ~GrProgramConstants() override;
};

// Program data (id-object type 8 for kind 0, 9 for the others).
class GrMaterialProgram : public GrIdObject {
public:
    ~GrMaterialProgram() override;

    std::vector<uint8_t> m_bytes;
    uint32_t m_kind = 0;
    GrProgramConstants* m_constants = nullptr;  // one reference, or none
    uint32_t m_hash = 0;
    bool m_interned = false;
};

// --- Material files (GrMatFile.cpp) --------------------------------------------------------------

class GrMaterialFile;

// The bytes of one material file or one embedded block, shared by every binary shader made
// from them.
class GrMaterialSource : public CRefObj {
public:
    ~GrMaterialSource() override;  // destroys m_file, leaves the content table

    std::vector<uint8_t> m_data;
    bool m_hasData = false;            // false until the load has ended
    GrMaterialFile* m_file = nullptr;  // still to fill m_data, or none (embedded data)
    uint32_t m_values[4] = {};
    bool m_embedded = false;
    uint32_t m_hash = 0;
};

// The source of a material file by name: an existing one (possibly still loading) or a new
// one whose load has started. No reference added.
GrMaterialSource* IGrMatSourceForFile(const char16_t* filename);
// The source of embedded bytes (interned by content; the first 8 bytes are the header).
GrMaterialSource* IGrMatSourceForData(uint32_t bytes, const void* data);
// Completes the source's load now (it may wait for the file).
void IGrMatSourceForceLoad(GrMaterialSource* source);
// The chunk (at its id field) with that id, or null; only chunks that lie whole inside
// the data count.
const uint8_t* IGrMatSourceFindChunk(const GrMaterialSource* source, uint32_t id, uint32_t* chunkBytes);
// Binds a file material to its data once (sort order, validity, shader traits).
void IGrMatBind(GrMaterial* material);
// The printable name of a material file: "%#08x" of an archive file id, else the path.
void IGrMatSourceName(const GrMaterialSource* source, char16_t* out, uint32_t outChars);
