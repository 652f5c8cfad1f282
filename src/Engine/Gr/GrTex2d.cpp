/*
 * Carries a 2-D texture from creation to the point where a back end reads it. The create functions
 * build a data object, install pixels or just a format and size, and wrap it in a handle; files
 * arrive through InstallFile, which falls back to a placeholder. m_ready says that an install has
 * happened, m_modHead that modifications are still queued, and readers settle both before relying
 * on the contents. m_deviceUpdate marks a pending full update, during which dirty rectangles are
 * pointless; GetInfo clears it, and MarkDirty then collects rectangles again until
 * GrTextureFlushDirtyRects sends them.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"

// 2-D texture data: the CPU copy of the levels, how pixels get in (bits, empty, render
// targets, files, copies), how the back ends learn of changes (a full update drops every
// device copy; smaller changes travel as dirty rectangles), and the CPU-side readers.

namespace {

// Counts live data objects, clones included, not handles.
uint32_t s_textureCount = 0;

// The link sits inside the data object, so a texture is on the list at most once and destroying it
// takes it off. The list is built on first use.
List<CIGrTexture2dData>& DirtyList() {
    static List<CIGrTexture2dData> s_list(LINK_OFFSET(CIGrTexture2dData, m_dirtyLink));
    return s_list;
}

// For arguments from calling code, where a mistake is fatal. Bad sizes in files take the
// placeholder route in InstallFile instead.
void CheckCreateArgs(uint32_t format, Coord2u dims) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    ASSERT_TEXT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED), "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)");
    ASSERT_TEXT(!IGrTextureDimsBad(dims), "!CIGrTexture2dData::CheckDimsError(dims)");
}

bool CursorSizeBad(uint32_t flags, Coord2u dims) {
    if (!(flags & GR_TEXTURE_CURSOR) || (dims.x == 32 && dims.y == 32)) return false;
    LogMsgA(LOG_ERROR, "Cursor dimensions must be %ux%u", 32u, 32u);
    return true;
}

// A side never drops below 1: level 3 of 16x4 is 2x1.
Coord2u LevelDims(Coord2u dims, uint32_t level) {
    uint32_t x = dims.x >> level, y = dims.y >> level;
    return {x ? x : 1, y ? y : 1};
}

// The type check is what makes the downcast valid. Unlike the member Resolve, this neither
// finishes a read nor runs modifications.
CIGrTexture2dData* Resolve2d(HGrTexture texture) {
    CIGrTexture* texturePtr = IGrTextureFromHandle(texture);
    ASSERT_TEXT(IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
    return static_cast<CIGrTexture2dData*>(texturePtr->m_data);
}

HGrTexture HandleFor(CIGrTexture2dData* data) {
    return IGrTextureNewHandle(IGrTextureCreateHandle(data, !(data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION)));
}

}  // namespace

uint32_t IGrTexture2dGetCount() { return s_textureCount; }

// --- The data object ------------------------------------------------------------------------

CIGrTexture2dData::CIGrTexture2dData(uint32_t flags) : CIGrTextureData(flags) { ++s_textureCount; }

CIGrTexture2dData::~CIGrTexture2dData() {
    // Queued modifications are dropped while the pixels and the file record still exist.
    IGrTextureModDiscardAll(this);
    GrImageFree(m_bits);
    delete m_file;
    m_file = nullptr;
    ASSERT(s_textureCount);
    --s_textureCount;
    // The list links leave their lists as they go.
}

// `provided` is the number of levels in `bits`, `levels` the number asked for. With `transfer` the
// block belongs to this function on every path: it is adopted, or freed after any copy. `rejected`
// reports a block that was handed over but could not be adopted. Null bits still make the texture
// ready, only without a CPU copy.
void CIGrTexture2dData::InstallBits(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t provided, uint32_t levels,
                                    bool transfer, bool* rejected) {
    // A reload must come after the old pixels were freed and the pointer cleared, as DiscardBits
    // does; otherwise the old block would leak.
    ASSERT(!m_bits);
    if (rejected) *rejected = false;
    if (CursorSizeBad(m_flags, dims)) {
        // The texture stays empty; a block handed over must not be lost with it.
        if (transfer) GrImageFree(bits);
        return;
    }
    uint32_t count = IGrTextureLevelCount(m_flags, dims, levels);
    if (bits) count = IGrTextureLevelsKept(format, provided, count);
    m_format = format;
    m_dims = dims;
    m_levels = count;
    // Adoption needs a block that passes validation for the final level count, not for the count
    // provided, since missing levels are generated in place further down.
    bool adopt = transfer && bits && ImgMemValidate(bits, format, dims, count, false);
    if (transfer && bits && !adopt && rejected) *rejected = true;
    if (adopt) {
        m_bits = bits;
    } else {
        if (bits && !IsRenderTarget()) {
            m_bits = ImgMemAlloc(format, dims, count, nullptr);
            IGrTextureCopyLevels(m_bits, bits, format, dims, provided < count ? provided : count);
        }
        if (transfer) GrImageFree(bits);
    }
    // With 1 level provided and 5 kept, levels 1 to 4 are generated from the existing one.
    if (m_bits && provided && provided < count) ImgMipGenerate(m_bits, format, dims, nullptr, provided, count);
    // Queued modifications get their turn only after the pixels are in place and the texture
    // counts as ready.
    m_ready = 1;
    QueueDeviceUpdate();
    IGrTextureModProcess(this, false);
}

void CIGrTexture2dData::InstallEmpty(uint32_t format, Coord2u dims, uint32_t levels) {
    if (CursorSizeBad(m_flags, dims)) return;
    m_format = format;
    m_dims = dims;
    m_levels = IGrTextureLevelCount(m_flags, dims, levels);
    m_ready = 1;
    QueueDeviceUpdate();
    IGrTextureModProcess(this, false);
}

// Replaces the pixels but keeps this texture's own flags, so the level count can differ from the
// source's: shared levels are copied and missing ones generated. The source must be another
// object, because this one's pixels are freed first.
void CIGrTexture2dData::CopyFrom(CIGrTexture2dData* source) {
    GrImageFree(m_bits);
    m_bits = nullptr;
    m_format = source->m_format;
    m_dims = source->m_dims;
    m_levels = (m_flags & GR_TEXTURE_SINGLE_LEVEL) ? 1 : ImgCalcLevelCount(m_dims);
    m_valid = source->m_valid;
    if (source->m_bits) {
        uint32_t copied = source->m_levels < m_levels ? source->m_levels : m_levels;
        m_levels = IGrTextureLevelsKept(m_format, copied, m_levels);
        m_bits = ImgMemAlloc(m_format, m_dims, m_levels, nullptr);
        IGrTextureCopyLevels(m_bits, source->m_bits, m_format, m_dims, copied);
        if (copied < m_levels) ImgMipGenerate(m_bits, m_format, m_dims, nullptr, copied, m_levels);
    }
    m_ready = 1;
    QueueDeviceUpdate();
}

void CIGrTexture2dData::QueueDeviceUpdate() {
    // An update already pending has released the device copies, and no rectangle can have been
    // queued since.
    if (m_deviceUpdate) return;
    m_deviceUpdate = true;
    // The full update covers whatever the rectangle described.
    m_dirtyLink.Unlink();
    GrIdRelease(DDI_ID_TEXTURE, m_id);
}

// Keeps one rectangle per texture, grown to enclose every change: (0, 0, 8, 8) and then (16, 4,
// 24, 12) give (0, 0, 24, 12). The corners are stored only on the first change after a flush, when
// the texture is not yet linked.
void CIGrTexture2dData::MarkDirty(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    if (m_deviceUpdate) return;
    if (!m_dirtyLink.IsLinked()) {
        m_dirty[0] = x0, m_dirty[1] = y0, m_dirty[2] = x1, m_dirty[3] = y1;
        DirtyList().Link(this, LIST_LINK_BEFORE, nullptr);
        return;
    }
    if (x0 < m_dirty[0]) m_dirty[0] = x0;
    if (y0 < m_dirty[1]) m_dirty[1] = y0;
    if (x1 > m_dirty[2]) m_dirty[2] = x1;
    if (y1 > m_dirty[3]) m_dirty[3] = y1;
}

void CIGrTexture2dData::RemoveOwner(CIGrTexture* texture) {
    if (m_readOnlyTexture == texture) m_readOnlyTexture = nullptr;
    ASSERT(m_ownerCount);
    // Must run while the last owner is still counted and the data still exists.
    if (m_ownerCount == 1) IGrTextureModDiscardOnLastOwner(this);
    --m_ownerCount;
    // This may destroy the object, so no member may be touched after it.
    Release();
}

void CIGrTexture2dData::FinishPendingRead() {
    if (m_file && m_file->m_file && !m_ready) GrTextureLoadFile(m_file, true, nullptr);
}

// The read comes first because modifications need installed pixels. Installing already processes
// the queue, so m_modHead is tested only afterwards.
void CIGrTexture2dData::Resolve() {
    FinishPendingRead();
    if (m_modHead) IGrTextureModProcess(this, true);
}

// Brings back pixels that DiscardBits dropped. InstallPlaceholder clears m_valid, so a file that
// could not be used is not read again.
void CIGrTexture2dData::ReloadIfNeeded() {
    if (!m_bits && m_valid && (m_flags & DDI_TEXTURE_TRANSFER_DEVICE)) Reload(true);
}

void CIGrTexture2dData::GetInfo(Coord2u* dims, uint32_t* levels, uint32_t* flags) {
    if (m_modHead || !m_ready) {
        FinishPendingRead();
        IGrTextureModProcess(this, true);
    }
    // From here on smaller changes count again, and MarkDirty stops ignoring them.
    m_deviceUpdate = false;
    ReloadIfNeeded();
    if (m_bits || IsRenderTarget()) {
        *dims = m_dims;
        *levels = m_levels;
    } else {
        *dims = {4, 4};
        *levels = 1;
    }
    *flags = m_flags;
}

// Without pixels the answer is DXT1, which goes with the 4x4 single level that GetInfo reports in
// the same case.
uint32_t CIGrTexture2dData::GetFormat() {
    ReloadIfNeeded();
    return (m_bits || IsRenderTarget()) ? m_format : GR_FORMAT_DXT1;
}

// The pointer leads into the texture's own block and is good only until those pixels are freed or
// replaced. Without a CPU copy the result is null, with GR_FORMATS as the format, and the level is
// not checked.
const uint8_t* CIGrTexture2dData::GetLevel(uint32_t level, uint32_t* format, Coord2u* dims) {
    ASSERT_TEXT(!(m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
    ReloadIfNeeded();
    if (!m_bits) {
        *format = GR_FORMATS;
        *dims = LevelDims({4, 4}, level);
        return nullptr;
    }
    ASSERT_TEXT(level < m_levels, "level < m_levels");
    *format = m_format;
    *dims = LevelDims(m_dims, level);
    return m_bits[level];
}

// Allowed only where the file can supply the same pixels again: there must be a file record, and
// neither queued modifications nor permission to modify. Format, size and level count stay as they
// were.
void CIGrTexture2dData::DiscardBits() {
    ASSERT_TEXT(!m_modHead, "!m_modHead");
    ASSERT_TEXT(m_flags & DDI_TEXTURE_TRANSFER_DEVICE, "m_flags & DDI_TEXTURE_TRANSFER_DEVICE");
    ASSERT_TEXT(!(m_flags & GR_TEXTURE_BLIT_SOURCE), "!(m_flags & GR_TEXTURE_BLIT_SOURCE)");
    ASSERT_TEXT(!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION), "!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION)");
    ASSERT(m_file);
    GrImageFree(m_bits);
    m_bits = nullptr;
}

CIGrTextureData* CIGrTexture2dData::Clone(uint32_t flags) {
    ASSERT_TEXT(!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE), "!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE)");
    CIGrTexture2dData* copy = new CIGrTexture2dData(flags);
    copy->m_valid = m_valid;
    // Settled pixels are copied at once. Otherwise the copy is queued as a modification of the new
    // texture, so cloning does not have to wait for a read.
    if (!m_modHead && m_ready) {
        copy->CopyFrom(this);
    } else {
        GrTextureMod op;
        op.m_modType = GR_TEXMOD_COPY;
        IGrTextureModQueue(copy, this, op);
    }
    copy->QueueDeviceUpdate();
    return copy;
}

// False means that other owners share the data and nothing was changed. On success the file record
// is dropped or taken out of the hash, so that later requests for the file do not get the modified
// pixels.
bool CIGrTexture2dData::MakeWritable() {
    if (m_ownerCount > 1) return false;
    if (m_file) {
        if (m_file->IsPending()) {
            m_file->LeaveHash();  // still loading into this data: keep reading, but share no more
        } else {
            delete m_file;
            m_file = nullptr;
        }
    }
    return true;
}

// Neither finishes a pending read nor reloads discarded pixels, so the caller must make sure they
// are present.
bool CIGrTexture2dData::Save(const char16_t* path) {
    ASSERT(m_bits);
    return GrImageWriteFile(path, m_bits, nullptr, m_format, m_dims, m_levels);
}

void CIGrTexture2dData::InstallFile(const void* data, uint32_t bytes, const char16_t* path) {
    uint8_t** bits = nullptr;
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    bool result = GrImageReadMemory(bytes, data, &bits, nullptr, &format, &dims, &levels);
    ASSERT_TEXT(result == (bits != nullptr), "result == (bits != NULL)");
    if (!bits) return InstallPlaceholder(u"Texture '%s' format unrecognized", path);
    // The size test comes first and picks the message: 2x64 is reported as too small, although
    // both sides are powers of two. The block is freed here because the placeholder brings its
    // own.
    if (dims.x < 4 || dims.y < 4 || IGrTextureDimsBad(dims)) {
        GrImageFree(bits);
        return InstallPlaceholder((dims.x < 4 || dims.y < 4) ? u"Texture '%s' dimensions too small"
                                                             : u"Texture '%s' dimensions not a power of two",
                                  path);
    }
    // The reader's block holds the full chain; a single-level texture cannot adopt it and
    // takes a copy instead (the block is freed either way).
    InstallBits(bits, format, dims, levels, levels, true, nullptr);
}

void CIGrTexture2dData::InstallPlaceholder(const char16_t* message, const char16_t* path) {
    IGrTextureLogFileMessage(message, path);
    m_valid = 0;
    // One 4x4 DXT1 block takes 8 bytes. It lives on the stack, so it is passed without transfer
    // and InstallBits copies it.
    uint8_t block[8];
    for (int i = 0; i < 8; ++i) block[i] = GR_TEXTURE_PLACEHOLDER[i];
    uint8_t* levels[1] = {block};
    InstallBits(levels, GR_FORMAT_DXT1, {4, 4}, 1, 1, false, nullptr);
}

// --- Public -------------------------------------------------------------------------------------

CIGrTexture* IGrTextureCreate(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags) {
    ASSERT(bits);
    CheckCreateArgs(format, dims);
    ASSERT(levels);
    CIGrTexture2dData* data = new CIGrTexture2dData(flags);
    // With GR_TEXTURE_TRANSFER_OWNERSHIP the caller gives up the block even if it cannot be
    // adopted, and is not told which happened. Without the flag the caller keeps it.
    data->InstallBits(bits, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, nullptr);
    CIGrTexture* texture = IGrTextureCreateHandle(data, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    texture->AddRef();
    return texture;
}

HGrTexture GrTextureCreate(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags) {
    CIGrTexture* texture = IGrTextureCreate(bits, format, dims, levels, flags);
    HGrTexture handle = IGrTextureNewHandle(texture);
    // Drops the reference IGrTextureCreate took for its caller, now that the handle exists.
    texture->Release();
    return handle;
}

HGrTexture GrTextureCreateEmpty(uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags) {
    CheckCreateArgs(format, dims);
    ASSERT_TEXT(!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS), "!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)");
    // Modification is always enabled, since the texture starts without pixels.
    CIGrTexture2dData* data = new CIGrTexture2dData(flags | GR_TEXTURE_ENABLE_MODIFICATION);
    data->InstallEmpty(format, dims, levels);
    return HandleFor(data);
}

HGrTexture GrTextureCreateRenderTargetEx(Coord2u dims, uint32_t format, bool flag) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    uint32_t flags = DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_DETAIL_REDUCTION;
    if (flag) flags |= GR_TEXTURE_RENDER_TARGET_EX;
    CIGrTexture2dData* data = new CIGrTexture2dData(flags);
    data->InstallEmpty(format, dims, 1);
    return HandleFor(data);
}

HGrTexture GrTextureCreateRenderTarget(Coord2u dims, bool alpha) {
    return GrTextureCreateRenderTargetEx(dims, alpha ? GR_FORMAT_ARGB8888 : GR_FORMAT_XRGB8888, false);
}

void GrTextureResizeRenderTarget(HGrTexture texture, Coord2u dims, uint32_t format) {
    CIGrTexture2dData* data = Resolve2d(texture);
    ASSERT_TEXT(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET, "data->GetFlags() & DDI_TEXTURE_RENDER_TARGET");
    data->m_dims = dims;
    data->m_format = format;
    // Released directly, because QueueDeviceUpdate does nothing while an update is pending and the
    // device copy of the old size would remain.
    GrIdRelease(DDI_ID_TEXTURE, data->m_id);
}

uint32_t GrTextureSampleAlpha(HGrTexture texture, float u, float v, uint32_t level) {
    CIGrTexture2dData* data = Resolve2d(texture);
    data->ReloadIfNeeded();
    // A pending read must finish before m_levels is used, because installing sets it.
    if (data->m_modHead || !data->m_ready) {
        data->FinishPendingRead();
        data->Resolve();
    }
    // Levels past the end use the smallest one: level 5 of 4 becomes 3.
    if (data->m_levels && level >= data->m_levels) level = data->m_levels - 1;
    uint32_t format;
    Coord2u dims;
    const uint8_t* bits = data->GetLevel(level, &format, &dims);
    // Without a CPU copy the texture shows the transparent placeholder.
    return bits ? IGrTextureSampleLevelAlpha(bits, format, dims, u, v) : 0;
}

// --- Per frame ----------------------------------------------------------------------------------

void GrTextureFrameReset() { IGrTextureModFrameReset(); }

void GrTextureFrameUpdate() {
    // Loads go first, so modifications that wait for a file's pixels can run in the same frame.
    IGrTextureFileFrameLoads(IGrTextureFileCache2d());
    IGrTextureModFrameUpdate();
}

void GrTextureFlushDirtyRects() {
    List<CIGrTexture2dData>& list = DirtyList();
    while (CIGrTexture2dData* data = list.Head()) {
        GrIdTextureOp(data->m_id, data->m_dirty[0], data->m_dirty[1], data->m_dirty[2], data->m_dirty[3]);
        // Unlinking ends the loop and also makes the next MarkDirty start a fresh rectangle.
        list.Unlink(data);
    }
}
