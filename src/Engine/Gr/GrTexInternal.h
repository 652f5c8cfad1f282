// The texture modules' shared records: the texture data objects (2-D and cube) behind the
// texture objects, the file cache entries that fill them, and the queued modifications of
// 2-D data. Interactive thread only; reference counts are atomic, everything else plain.
#pragma once

#include <cstdint>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrTexture.h"

class GrTextureFileEntry;
struct GrTextureFileCache;
struct GrTextureMod;

// --- Texture data --------------------------------------------------------------------------

// The base of both data kinds: an id object of type DDI_ID_TEXTURE. Owners are texture
// objects; each holds one reference, and so does every queued modification naming the
// data as its source.
class CIGrTextureData : public GrIdObject {
public:
    explicit CIGrTextureData(uint32_t flags);  // normalised flags; registers the id
    ~CIGrTextureData() override;

    virtual void AddOwner(CIGrTexture* texture, bool readOnly);
    virtual void RemoveOwner(CIGrTexture* texture);  // may destroy the data
    virtual void DiscardBits() = 0;
    virtual CIGrTextureData* Clone(uint32_t flags) = 0;
    virtual void Resolve() = 0;
    // The description a back end uploads: 4x4 and one level while there are no pixels.
    virtual void GetInfo(Coord2u* dims, uint32_t* levels, uint32_t* flags) = 0;
    uint32_t GetFlags() const { return m_flags; }
    virtual uint32_t GetFormat() = 0;  // DXT1 while there are no pixels
    virtual uint32_t GetType() const = 0;
    virtual bool IsReady() const = 0;
    virtual bool MakeWritable() = 0;
    virtual bool Save(const char16_t* path) = 0;

    // File loading: decode a file's bytes and install them (or the placeholder), or install
    // the placeholder with a message format taking the path (the "%s").
    virtual void InstallFile(const void* data, uint32_t bytes, const char16_t* path) = 0;
    virtual void InstallPlaceholder(const char16_t* message, const char16_t* path) = 0;

    bool IsRenderTarget() const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }

    Coord2u m_dims = {0, 0};
    GrTextureFileEntry* m_file = nullptr;  // owned
    uint32_t m_flags = 0;
    uint32_t m_format = GR_FORMATS;
    uint32_t m_levels = 0;
    uint32_t m_ownerCount = 0;
    CIGrTexture* m_readOnlyTexture = nullptr;
    uint32_t m_ready = 0;
};

// Both data kinds normalise flags the same way.
uint32_t IGrTextureNormalizeFlags(uint32_t flags);
// The level count a creation ends with: the caller's with GR_TEXTURE_FORCE_MIP_LEVELS,
// else one with the single-level flag, else the full chain.
uint32_t IGrTextureLevelCount(uint32_t flags, Coord2u dims, uint32_t levels);
// Both sides powers of two of at least 4.
bool IGrTextureDimsBad(Coord2u dims);
// The transparent placeholder: one DXT1 block of 0xFF bytes.
extern const uint8_t GR_TEXTURE_PLACEHOLDER[8];
// Logs a placeholder message (severity 2) with the path, or an archive file id as "%#08x".
void IGrTextureLogFileMessage(const char16_t* message, const char16_t* path);
// The one-colour block and its format (DXT1 or DXT5).
uint32_t IGrTextureColorBlock(uint32_t color, uint8_t block[16]);
// A handle of type name "HGrTextureCube" on a texture object.
HGrTextureCube IGrTextureNewCubeHandle(CIGrTexture* texture);
// The candidate formats a back end may store a texture of `format` in, best first, the
// format itself at index 0; returns their count.
uint32_t IGrTextureFallbacks(uint32_t format, uint32_t out[16]);
// The level count an image of `format` ends with when `provided` of `count` levels are
// given: `count` (the rest is made by the format's mip filter), or `provided` for a format
// no filter takes (VU 88, DXTN), which a file may bring with fewer levels than wanted.
uint32_t IGrTextureLevelsKept(uint32_t format, uint32_t provided, uint32_t count);
// Copies levels of one format byte for byte: no converter is needed, whatever format a
// file gave.
void IGrTextureCopyLevels(uint8_t* const* dest, const uint8_t* const* source, uint32_t format, Coord2u dims,
                          uint32_t levels);
// The alpha at (u, v) of one level of any format but paletted ones.
uint32_t IGrTextureSampleLevelAlpha(const uint8_t* bits, uint32_t format, Coord2u dims, float u, float v);

class CIGrTexture2dData : public CIGrTextureData {
public:
    explicit CIGrTexture2dData(uint32_t flags);
    ~CIGrTexture2dData() override;

    void RemoveOwner(CIGrTexture* texture) override;
    void DiscardBits() override;
    CIGrTextureData* Clone(uint32_t flags) override;
    void Resolve() override;
    void GetInfo(Coord2u* dims, uint32_t* levels, uint32_t* flags) override;
    uint32_t GetFormat() override;
    uint32_t GetType() const override { return DDI_TEXTURE_2D; }
    bool IsReady() const override { return m_ready && !m_modHead; }
    bool MakeWritable() override;
    bool Save(const char16_t* path) override;
    void InstallFile(const void* data, uint32_t bytes, const char16_t* path) override;
    void InstallPlaceholder(const char16_t* message, const char16_t* path) override;

    // Installs pixels: `provided` levels of bits (null: none); `levels` as the caller gave
    // them. With transfer the block is adopted when it is exactly this image, else copied
    // and freed (*rejected then true).
    void InstallBits(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t provided, uint32_t levels, bool transfer,
                     bool* rejected);
    // A texture without pixels that is ready at once (empty textures, render targets).
    void InstallEmpty(uint32_t format, Coord2u dims, uint32_t levels);
    // Takes the content of source now (the copy step of copy on write).
    void CopyFrom(CIGrTexture2dData* source);
    void QueueDeviceUpdate();  // drop every device copy; the next use uploads anew
    void MarkDirty(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    void MarkAllDirty() { MarkDirty(0, 0, m_dims.x, m_dims.y); }
    // No CPU copy though one can come back from the file: load it again.
    void ReloadIfNeeded();
    void Reload(bool wait);
    // Finishes a pending file read of a texture that is not ready.
    void FinishPendingRead();
    // Level access for blits and sampling: null bits and format 27 without a CPU copy.
    const uint8_t* GetLevel(uint32_t level, uint32_t* format, Coord2u* dims);

    uint8_t** m_bits = nullptr;
    uint32_t m_dirty[4] = {};  // x0, y0, x1, y1 while on the dirty list
    bool m_deviceUpdate = false;
    uint32_t m_valid = 1;
    GrTextureMod* m_modHead = nullptr;
    GrTextureMod* m_modTail = nullptr;
    CLink m_modPendingLink;
    CLink m_dirtyLink;
};

class CIGrTextureCubeData : public CIGrTextureData {
public:
    explicit CIGrTextureCubeData(uint32_t flags);
    ~CIGrTextureCubeData() override;

    void DiscardBits() override {}
    CIGrTextureData* Clone(uint32_t flags) override;
    void Resolve() override {}
    void GetInfo(Coord2u* dims, uint32_t* levels, uint32_t* flags) override;
    uint32_t GetFormat() override;
    uint32_t GetType() const override { return DDI_TEXTURE_CUBE; }
    bool IsReady() const override { return m_ready != 0; }
    bool MakeWritable() override { return false; }
    bool Save(const char16_t*) override { return false; }
    void InstallFile(const void* data, uint32_t bytes, const char16_t* path) override;
    void InstallPlaceholder(const char16_t* message, const char16_t* path) override;

    void InstallBits(uint8_t*** bits, uint32_t format, Coord2u dims, uint32_t provided, uint32_t levels, bool transfer,
                     bool* rejected);

    uint8_t*** m_bits = nullptr;
    uint32_t m_releaseSent = 0;
};

// Process-wide counts of live data objects.
uint32_t IGrTexture2dGetCount();
uint32_t IGrTextureCubeGetCount();

// --- The 2-D device side -------------------------------------------------------------------

// The texture data of a DDI id for a query (a missing one is logged, then fatal).
CIGrTextureData* IGrTextureDataFromId(uint32_t textureId);
void IGrTextureDirtyListRemove(CIGrTexture2dData* data);

// --- File cache ----------------------------------------------------------------------------

// One file a data object is filled from. Owned by the data (m_file), or briefly by its
// creator; destroying it closes the file and takes it out of the cache and the pending list.
class GrTextureFileEntry {
public:
    GrTextureFileEntry(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey, CIGrTextureData* data);
    ~GrTextureFileEntry();
    bool IsPending() const { return m_pendingLink.IsLinked(); }
    void LeaveHash();

    std::u16string m_path;
    uint32_t m_mipKey;
    uint32_t m_hash;
    uint32_t m_lastTried = 0;
    CIGrTextureData* m_data;
    HFile m_file = nullptr;  // while a read is under way
    GrTextureFileCache* m_cache;
    bool m_inHash = false;
    CLink m_pendingLink;
};

// Two caches exist, one for 2-D files and one for cube files.
GrTextureFileCache* IGrTextureFileCache2d();
GrTextureFileCache* IGrTextureFileCacheCube();
// The entry of (path, mip key), or null.
GrTextureFileEntry* IGrTextureFileFind(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey);
// A new entry in the cache, at the tail of the pending list, stamped with this frame.
GrTextureFileEntry* IGrTextureFileAdd(GrTextureFileCache* cache, const char16_t* path, uint32_t mipKey,
                                      CIGrTextureData* data);
// One load step; false only when the file is missing for good (the placeholder is then in).
bool GrTextureLoadFile(GrTextureFileEntry* entry, bool wait, uint32_t* byteCounter);
// Moves the entry to the tail of its pending list.
void IGrTextureFileRequeue(GrTextureFileEntry* entry);
// The per-frame loads of a cache: entries not tried for 10 frames, until 64 KB were read.
void IGrTextureFileFrameLoads(GrTextureFileCache* cache);
