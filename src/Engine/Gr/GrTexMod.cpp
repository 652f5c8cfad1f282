/*
 * Changes the pixels of 2-D textures, either at once or through ops linked into the lists of the
 * textures they touch. The public calls build an op on the stack and pass it to RunOrQueue, which
 * applies it directly or has IGrTextureModQueue make a counted heap copy. IGrTextureModProcess
 * later takes ops from the heads of those lists, dispatches them to the same Apply functions and
 * frees them. Direct and queued work draw on one shared unit counter, which
 * IGrTextureModFrameReset must clear each frame, or budgeted work stalls once the limit is
 * reached.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/GrTexMod.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgColorAdjust.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"

// Modifications of 2-D textures. A change runs at once when its textures are ready and
// nothing is queued ahead of it; otherwise it waits, in order, on the list of every
// texture it touches (target and source), so a blit from a texture that is still loading
// lands after the source's pixels and before anything queued later on either texture.
// A per-frame budget spreads the expensive steps (blending blits, colour adjustments,
// unpacking) over frames; a reader of final pixels forces everything through.

namespace {

// Units a frame: one for a colour adjust, an unpack or a blending blit from a source of at
// most 64x64, ten for a larger blending blit.
constexpr uint32_t GR_TEXMOD_BUDGET = 60;
constexpr uint32_t GR_TEXMOD_NO_BUDGET = 0xFFFFFFFF;

// Units spent since the last frame reset, by direct calls and queued ops alike. Only the Apply
// functions add to it.
uint32_t s_modCounter = 0;
uint32_t s_modBudget = GR_TEXMOD_BUDGET;

// Textures with at least one queued op, whether as target or as source. They are linked through
// their own m_modPendingLink, which the local list in IGrTextureModFrameUpdate borrows too, so a
// texture sits on one of the two at a time.
List<CIGrTexture2dData>& PendingList() {
    static List<CIGrTexture2dData> s_list(LINK_OFFSET(CIGrTexture2dData, m_modPendingLink));
    return s_list;
}

// The link of op that continues data's list.
GrTextureModLink& LinkOf(GrTextureMod* op, CIGrTexture2dData* data) {
    // An op carries two links, so walking one texture's list means picking the right one at each
    // op. The target is tested first and the source is assumed otherwise, which works only because
    // an op never has the same texture as both.
    return op->m_linkTarget.data == data ? op->m_linkTarget : op->m_linkSource;
}

// Adds op at the tail of one texture's list. The old tail may hold this texture in either role, so
// its next pointer is found through LinkOf rather than by using the same kind of link.
void Append(GrTextureMod* op, GrTextureModLink& link, CIGrTexture2dData* data) {
    link.data = data;
    link.prev = data->m_modTail;
    link.next = nullptr;
    if (data->m_modTail) {
        ASSERT_TEXT(data->m_modHead, "!data->m_modHead || data->m_modTail");
        LinkOf(data->m_modTail, data).next = op;
    } else {
        data->m_modHead = op;
    }
    data->m_modTail = op;
    PendingList().Link(data, LIST_LINK_BEFORE, nullptr);
}

// Unhooks op from one of its two lists; a link without data, as in ops that have no source, is
// left alone. The neighbours are patched through LinkOf, since each may know this texture in the
// other role.
void Remove(GrTextureMod* op, GrTextureModLink& link) {
    CIGrTexture2dData* data = link.data;
    if (!data) return;
    if (link.prev) {
        ASSERT_TEXT(LinkOf(link.prev, data).data == data, "prev->m_linkTarget.data == data");
        LinkOf(link.prev, data).next = link.next;
    } else {
        ASSERT_TEXT(data->m_modHead == op, "!prev");
        data->m_modHead = link.next;
    }
    if (link.next) {
        ASSERT_TEXT(LinkOf(link.next, data).data == data, "next->m_linkTarget.data == data");
        LinkOf(link.next, data).prev = link.prev;
    } else {
        ASSERT_TEXT(data->m_modTail == op, "!next");
        data->m_modTail = link.prev;
    }
    // The link is cleared only after its neighbours were joined, as it is a reference into op
    // itself. A texture whose list has run empty leaves the pending list here, so the frame update
    // no longer visits it.
    link = GrTextureModLink();
    if (!data->m_modHead) data->m_modPendingLink.Unlink();
}

// Takes op out of both lists, drops its source reference and frees it.
void Drop(GrTextureMod* op) {
    // Both lists are left before the source is released: the release may destroy the source, whose
    // list must not still name this op.
    Remove(op, op->m_linkTarget);
    Remove(op, op->m_linkSource);
    if (op->source) op->source->Release();
    delete op;
}

// The preconditions of every step but the copy. Queuing asserts only the render target part, so
// the modification flag is checked again when the op is applied.
void CheckTarget(CIGrTexture2dData* t) {
    ASSERT_TEXT(t->m_flags & GR_TEXTURE_ENABLE_MODIFICATION, "m_flags & GR_TEXTURE_ENABLE_MODIFICATION");
    ASSERT_TEXT(!(t->m_flags & DDI_TEXTURE_RENDER_TARGET), "!(m_flags & DDI_TEXTURE_RENDER_TARGET)");
}

// A file may give a modifiable texture a format the step has no code for (no colour to
// adjust, no alpha range to unpack): the step is refused and logged, the pixels stay.
// `message` takes the format's name (%S).
bool Refused(const CIGrTexture2dData* t, bool supported, const char* message) {
    // Without a CPU copy there are no pixels to refuse, so the caller carries on, skips the pixel
    // work and still marks the texture dirty.
    if (!t->m_bits || supported) return false;
    LogMsgA(LOG_ERROR, message, ImgFmtGetName(t->m_format));
    return true;
}

// Folds all five values into one colour matrix, so the pixels are passed over once. An invalid
// texture is skipped without error, and when that happens to a queued op it is still used up.
void ApplyAdjust(CIGrTexture2dData* t, const float* a) {
    if (!t->m_valid) return;
    CheckTarget(t);
    if (Refused(t, ImgAdjFind(t->m_format) != nullptr, "ProcessColorAdjust(): No adjustment for format %S"))
        return;
    ImgAdjMatrix matrix;
    ImgAdjMatrixIdentity(&matrix);
    // The neutral values are 0 and 1 for brightness and contrast, and 0, 1, 1 for hue, saturation
    // and value. A neutral group adds nothing to the matrix.
    if (a[0] != 0 || a[1] != 1) ImgAdjMatrixBrightnessContrast(a[0], a[1], &matrix);
    if (a[2] != 0 || a[3] != 1 || a[4] != 1) ImgAdjMatrixHueSaturationValue(a[2], a[3], a[4], &matrix);
    if (t->m_bits) ImgAdjApply(t->m_bits, t->m_format, t->m_dims, t->m_levels, &matrix);
    t->MarkAllDirty();
    s_modCounter += 1;
}

// Keeps a shifted size usable: 8x2 at level 2 gives 2x0, which becomes 2x1.
Coord2u AtLeastOne(uint32_t x, uint32_t y) { return {x ? x : 1, y ? y : 1}; }

// All four edges must fall on the format's block grid. With 4x4 blocks, x from 4 to 12 passes,
// while 4 to 10 fails because the last block would be cut.
bool OnBlocks(uint32_t format, const ImgRect& r) {
    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    return !(r.x0 % block.x) && !(r.y0 % block.y) && !(r.x1 % block.x) && !(r.y1 % block.y);
}

// A blit the formats of the two textures do not allow is refused and logged: either may
// have its format from a file. No conversion between them; a rectangle off the block grid
// of either; lower levels of the target that its format has no mip filter to rebuild.
bool BltRefused(const CIGrTexture2dData* t, const CIGrTexture2dData* s, bool whole, const ImgRect& dest,
                const ImgRect& source, uint32_t levels, uint32_t flags) {
    if (!ImgBltCanConvert(t->m_format, s->m_format, flags)) {
        LogMsgA(LOG_ERROR, "ProcessBlt(): No conversion from %S to %S", ImgFmtGetName(s->m_format),
                ImgFmtGetName(t->m_format));
        return true;
    }
    // A whole-image blit is exempt from the grid test, since a 2x2 image of a 4x4 block format is
    // valid though its edges are off the grid.
    if (!whole && !(OnBlocks(t->m_format, dest) && OnBlocks(s->m_format, source))) {
        LogMsgA(LOG_ERROR, "ProcessBlt(): Rectangle not on the blocks of %S and %S", ImgFmtGetName(t->m_format),
                ImgFmtGetName(s->m_format));
        return true;
    }
    // A whole blit needs the filter only for levels the source cannot supply; a partial one needs
    // it as soon as more than one level is touched.
    if ((whole ? levels < t->m_levels : levels > 1) && !ImgShrinkFind(t->m_format)) {
        LogMsgA(LOG_ERROR, "ProcessBlt(): No mip filter for %S", ImgFmtGetName(t->m_format));
        return true;
    }
    return false;
}

// Copies a rectangle of one source level, clipped to both images, into the target and brings the
// target's lower levels along. A blit that is refused or lies outside is logged and dropped, not
// retried.
void ApplyBlt(CIGrTexture2dData* t, CIGrTexture2dData* s, const GrTextureMod& op) {
    if (!t->m_valid) return;
    CheckTarget(t);
    ASSERT(t->m_ready);
    uint32_t x = op.destPos.x, y = op.destPos.y;
    uint32_t x0 = op.rect.x0, y0 = op.rect.y0, x1 = op.rect.x1, y1 = op.rect.y1;
    uint32_t level = op.level, f = op.flags;
    bool newLevels = false;
    // A target that has levels but no CPU pixels gets memory now. It is zeroed unless the
    // rectangle has exactly the target's size, so texels the blit leaves out are defined. The
    // rectangle is not clipped yet, so one with 0xFFFFFFFF ends is zeroed as well.
    if (!t->m_bits && t->m_levels) {
        t->m_bits = ImgMemAlloc(t->m_format, t->m_dims, t->m_levels, nullptr);
        if (!(x1 - x0 == t->m_dims.x && y1 - y0 == t->m_dims.y))
            for (uint32_t l = 0; l < t->m_levels; ++l)
                for (uint32_t i = 0, n = ImgCalcFormatLevelSize(t->m_format, t->m_dims, l); i < n; ++i)
                    t->m_bits[l][i] = 0;
        newLevels = true;
    }
    t->ReloadIfNeeded();
    ASSERT_TEXT(s->m_bits, "source.m_bits");
    ASSERT_TEXT(s->m_ready, "source.m_ready");
    if (!s->m_valid) return;
    if (!t->m_levels || level >= s->m_levels) {
        LogMsgA(LOG_ERROR, "ProcessBlt(): Level offset beyond available level data");
        return;
    }
    Coord2u big = AtLeastOne(t->m_dims.x, t->m_dims.y);
    uint32_t W = big.x, H = big.y;
    // The size of the chosen source level: a 64x64 source at level 1 counts as 32x32 from here on,
    // also for the whole-image test.
    Coord2u small = AtLeastOne(s->m_dims.x >> level, s->m_dims.y >> level);
    uint32_t w = small.x, h = small.y;
    // Unsigned throughout, as the rectangle arrives (0xFFFFFFFF ends mean "to the edge").
    if (x > W) x = W;
    if (y > H) y = H;
    // Clips first to the source level, then to the room left in the target. Source 32x32 into
    // target 64x64 at (48, 0) with ends 0xFFFFFFFF: x1 becomes 32, then 0 + 64 - 48 = 16, and y1
    // becomes 32, so a 16x32 piece lands at x 48 to 64. A position at or past the target's edge
    // leaves no width and ends in the log below.
    if (x1 > w) x1 = w;
    if (y1 > h) y1 = h;
    if (x1 > x0 + W - x) x1 = x0 + W - x;
    if (y1 > y0 + H - y) y1 = y0 + H - y;
    if (x0 >= x1 || y0 >= y1) {
        LogMsgA(LOG_ERROR, "ProcessBlt(): Rectangle entirely outside bounds");
        return;
    }
    // Levels both sides can supply, counted from the chosen source level. With 6 source levels,
    // level 2 and a 7-level target, n is 4; a whole blit then has levels 4 to 6 made by
    // ImgMipGenerate.
    uint32_t n = s->m_levels - level < t->m_levels ? s->m_levels - level : t->m_levels;
    const uint8_t* const* sourceLevels = s->m_bits + level;
    bool whole = w == W && h == H && x0 == 0 && y0 == 0 && x1 == w && y1 == h;
    if (BltRefused(t, s, whole, {x, y, x + x1 - x0, y + y1 - y0}, {x0, y0, x1, y1}, n, f)) return;
    if (whole) {
        ImgBlt(t->m_bits, nullptr, t->m_format, nullptr, sourceLevels, nullptr, s->m_format, nullptr, t->m_dims, n, f,
               nullptr);
        if (n < t->m_levels) ImgMipGenerate(t->m_bits, t->m_format, t->m_dims, nullptr, n, t->m_levels);
    } else {
        ImgBltRect(t->m_bits, nullptr, t->m_format, {x, y}, t->m_dims, nullptr, sourceLevels, nullptr, s->m_format,
                   {x0, y0, x1, y1}, small, nullptr, n, f, nullptr);
    }
    // Freshly allocated pixels replace everything the device has, so its copies are dropped.
    // Otherwise only the written rectangle is marked, in target coordinates, or the full image
    // when a lower source level was used.
    if (newLevels) t->QueueDeviceUpdate();
    else if (level > 0) t->MarkAllDirty();
    else t->MarkDirty(x, y, x + x1 - x0, y + y1 - y0);
    // The cost goes by the source's top level, not by the rectangle or the level read: a small
    // blended piece of a 128x16 source still costs 10. A blit without blending is free.
    if (f & GR_BLT_BLEND) s_modCounter += (s->m_dims.x > 64 || s->m_dims.y > 64) ? 10 : 1;
}

// Drops the largest level: 256x128 with 9 levels becomes 128x64 with 8. It stops at the last
// level, or when either side is down to one block, taken as 4 texels for compressed formats and 1
// for others.
void ApplyRemoveLevel(CIGrTexture2dData* t, uint32_t deviceUpdate) {
    if (!t->m_valid) return;
    CheckTarget(t);
    uint32_t block = (ImgFmtClassify(t->m_format) & IMG_FMT_COMPRESSED) ? 4 : 1;
    if (t->m_levels <= 1 || t->m_dims.x == block || t->m_dims.y == block) {
        LogMsgA(LOG_ERROR, "ProcessRemoveLevel(): Attempted to remove last level");
        return;
    }
    t->m_levels -= 1;
    t->m_dims = AtLeastOne(t->m_dims.x >> 1, t->m_dims.y >> 1);
    // ImgMemResize is given the new size and count, so both members must be updated before this
    // call.
    if (t->m_bits) t->m_bits = ImgMemResize(t->m_bits, t->m_format, t->m_dims, t->m_levels);
    if (deviceUpdate) t->QueueDeviceUpdate();
}

// Any non-zero flag selects variant 1. The check and the work must use the same variant, as a
// format may support just one of them.
void ApplyUnpack(CIGrTexture2dData* t, uint32_t flag) {
    if (!t->m_valid) return;
    CheckTarget(t);
    if (Refused(t, ImgUnpackFind(t->m_format, flag ? 1 : 0) != nullptr,
                "ProcessUnpack(): No alpha unpacking for format %S"))
        return;
    if (t->m_bits) ImgUnpackApply(t->m_bits, t->m_format, t->m_dims, t->m_levels, flag ? 1 : 0);
    t->MarkAllDirty();
    s_modCounter += 1;
}

// Runs one queued op, which must head the lists of both its textures; that is what keeps changes
// in the order they were made. The op stays linked, and the caller drops it afterwards.
void Dispatch(GrTextureMod* op) {
    ASSERT_TEXT(op->m_linkTarget.data->m_modHead == op, "m_linkTarget.data->m_modHead == this");
    ASSERT_TEXT(!op->m_linkSource.data || op->m_linkSource.data->m_modHead == op,
                "!m_linkSource.data || (m_linkSource.data->m_modHead == this)");
    CIGrTexture2dData* t = op->m_linkTarget.data;
    switch (op->m_modType) {
        case GR_TEXMOD_ADJUST_COLOR: ApplyAdjust(t, op->adjust); break;
        case GR_TEXMOD_BLT: ApplyBlt(t, op->source, *op); break;
        // A copy makes the target anew, validity included, so it runs for an invalid
        // target too: otherwise the copy of a placeholder would never become ready.
        case GR_TEXMOD_COPY: t->CopyFrom(op->source); break;
        case GR_TEXMOD_REMOVE_LEVEL: ApplyRemoveLevel(t, op->flags); break;
        case GR_TEXMOD_UNPACK: ApplyUnpack(t, op->flags); break;
        default: ErrAssertFailed("No valid case for switch variable 'm_modType'", __FILE__, __LINE__);
    }
}

// The one case where a texture that is not ready may be worked on: the copy itself supplies its
// pixels.
bool IsCopyInto(const GrTextureMod* op, const CIGrTexture2dData* data) {
    return op->m_modType == GR_TEXMOD_COPY && op->m_linkTarget.data == data;
}

// Tested before a step, not after, so a frame may overshoot: at 59 units a large blending blit
// still runs and leaves 69.
bool OverBudget() { return s_modCounter >= s_modBudget; }

}  // namespace

void IGrTextureModQueue(CIGrTexture2dData* target, CIGrTexture2dData* source, const GrTextureMod& args) {
    ASSERT_TEXT(!target->IsRenderTarget(), "!target->IsRenderTarget()");
    if (source) {
        ASSERT_TEXT(target != source, "target != source");
        ASSERT_TEXT(!source->IsRenderTarget(), "!source || !source->IsRenderTarget()");
    }
    // The op is a copy of the caller's, and its links start out empty, whatever args held.
    GrTextureMod* op = new GrTextureMod(args);
    op->m_linkSource = GrTextureModLink();
    op->m_linkTarget = GrTextureModLink();
    op->source = source;
    // The reference keeps the source alive until Drop, even if its last owner goes meanwhile. The
    // target is not counted by the op.
    if (source) {
        source->AddRef();
        Append(op, op->m_linkSource, source);
    }
    Append(op, op->m_linkTarget, target);
    target->QueueDeviceUpdate();
}

void IGrTextureModProcess(CIGrTexture2dData* a, bool force) {
    if (!a->m_modHead) return;
    if (!a->m_ready && !IsCopyInto(a->m_modHead, a)) return;
    if (!force && OverBudget()) return;
    // Dropping an op may release the last reference on this texture when it is the source, so it
    // is held until the loop is done.
    a->AddRef();
    while (GrTextureMod* c = a->m_modHead) {
        if (!force && OverBudget()) break;
        // The other texture of the op, null when it has none. The op may run only if it also heads
        // that list and that texture is ready, or is about to be filled by this very copy.
        CIGrTexture2dData* q = c->m_linkTarget.data == a ? c->m_linkSource.data : c->m_linkTarget.data;
        if (q && (q->m_modHead != c || (!q->m_ready && !IsCopyInto(c, q)))) {
            // A file the op waits for is read now when forced; anything else waits.
            if (force && q->m_file && q->m_file->m_file && !q->m_ready) {
                GrTextureLoadFile(q->m_file, true, nullptr);
                // Looks at the head again rather than going on with c, since the load has changed
                // the state the test rests on.
                continue;
            }
            break;
        }
        // Drop gives up the op's reference on its source, which may be q, and q is still needed
        // after it.
        if (q) q->AddRef();
        Dispatch(c);
        Drop(c);
        if (q) {
            // Taking c away may have freed the next op on q's list, so q is processed straight
            // away. This can also run ops of this texture, which is why the loop reads the head
            // anew each time.
            IGrTextureModProcess(q, force);
            q->Release();
        }
    }
    if (!a->m_modHead) a->m_modPendingLink.Unlink();
    a->Release();
}

void IGrTextureModDiscardOnLastOwner(CIGrTexture2dData* data) {
    // Works back from the tail and stops at the first op still needed, because earlier ops shape
    // the pixels that op will read. With adjust, blit to an owned texture, adjust queued on data,
    // the last adjust goes while the blit and the first adjust stay.
    while (GrTextureMod* op = data->m_modTail) {
        if (op->m_linkTarget.data != data) {
            // Only the source here: the op still matters to its target unless nobody can see
            // that either.
            CIGrTexture2dData* target = op->m_linkTarget.data;
            if (target->m_modTail != op || target->m_ownerCount) break;
        }
        Drop(op);
    }
}

// Drops every op on the list, in whichever role the texture takes part. Each Drop unhooks the
// head, so the loop ends.
void IGrTextureModDiscardAll(CIGrTexture2dData* data) {
    while (GrTextureMod* op = data->m_modHead) Drop(op);
    data->m_modPendingLink.Unlink();
}

void IGrTextureModFrameReset() { s_modCounter = 0; }

// Gives each pending texture a turn until the budget is spent; those not reached stay on the list.
void IGrTextureModFrameUpdate() {
    List<CIGrTexture2dData>& pending = PendingList();
    List<CIGrTexture2dData> blocked(LINK_OFFSET(CIGrTexture2dData, m_modPendingLink));
    while (CIGrTexture2dData* a = pending.Head()) {
        IGrTextureModProcess(a, false);
        if (OverBudget()) break;
        // Still at the head means it could not finish, for example while a file is loading. It is
        // set aside, or the loop would pick it again without end.
        if (pending.Head() == a) blocked.Link(a, LIST_LINK_BEFORE, nullptr);
    }
    // The blocked textures must return to the pending list before the local list goes out of
    // scope, or later frames would not find them.
    pending.Splice(&blocked, nullptr, nullptr, LIST_LINK_AFTER, nullptr);
}

// --- Public -------------------------------------------------------------------------------------

namespace {

// Resolves a handle to data that may be changed. m_data is read only after IGrTextureMakePrivate,
// so the result is what the texture holds after that step. The pointer returned carries no
// reference.
CIGrTexture2dData* Modifiable(HGrTexture texture, const char* flagText) {
    CIGrTexture* texturePtr = IGrTextureFromHandle(texture);
    ASSERT_TEXT(IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D, "IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D");
    IGrTextureMakePrivate(texturePtr);
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(texturePtr->m_data);
    ASSERT_TEXT(data->GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION, flagText);
    return data;
}

// Applies the op now if neither texture has ops waiting and both are ready. Running it past a
// waiting op would break the order of changes, so in every other case it is queued.
void RunOrQueue(CIGrTexture2dData* target, CIGrTexture2dData* source, GrTextureMod& op, bool budgeted) {
    bool now = !target->m_modHead && target->m_ready && (!budgeted || !OverBudget());
    if (source) now = now && !source->m_modHead && source->m_ready;
    if (!now) return IGrTextureModQueue(target, source, op);
    // No reference is taken on this path: the op lives on the caller's stack and never reaches
    // Drop.
    op.source = source;
    switch (op.m_modType) {
        case GR_TEXMOD_ADJUST_COLOR: ApplyAdjust(target, op.adjust); break;
        case GR_TEXMOD_BLT: ApplyBlt(target, source, op); break;
        case GR_TEXMOD_REMOVE_LEVEL: ApplyRemoveLevel(target, op.flags); break;
        case GR_TEXMOD_UNPACK: ApplyUnpack(target, op.flags); break;
        default: ErrAssertFailed("No valid case for switch variable 'm_modType'", __FILE__, __LINE__);
    }
}

}  // namespace

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                          float value) {
    CIGrTexture2dData* data = Modifiable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTextureMod op;
    op.m_modType = GR_TEXMOD_ADJUST_COLOR;
    float args[5] = {brightness, contrast, hue, saturation, value};
    for (int i = 0; i < 5; ++i) op.adjust[i] = args[i];
    RunOrQueue(data, nullptr, op, true);
}

void GrTextureBltRect(HGrTexture dest, Coord2u destPos, HGrTexture source, ImgRect sourceRect, uint32_t sourceLevel,
                      uint32_t bltFlags) {
    CIGrTexture* sourcePtr = IGrTextureFromHandle(source);
    ASSERT_TEXT(IGrTextureGetType(sourcePtr) == DDI_TEXTURE_2D, "IGrTextureGetType(sourcePtr) == DDI_TEXTURE_2D");
    CIGrTexture2dData* target = Modifiable(dest, "destData.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTextureMod op;
    op.m_modType = GR_TEXMOD_BLT;
    op.destPos = destPos;
    op.rect = sourceRect;
    op.level = sourceLevel;
    op.flags = bltFlags;
    // The source's data is read after the target was made private, so a change of m_data in that
    // step is already seen here.
    RunOrQueue(target, static_cast<CIGrTexture2dData*>(sourcePtr->m_data), op, true);
}

void GrTextureBlt(HGrTexture dest, Coord2u destPos, HGrTexture source, uint32_t bltFlags) {
    // The open ends are cut to the source and target sizes in ApplyBlt, so the sizes need not be
    // known here, when a file may still be loading.
    GrTextureBltRect(dest, destPos, source, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF}, 0, bltFlags);
}

void GrTextureRemoveLevel(HGrTexture texture, bool deviceUpdate) {
    CIGrTexture2dData* data = Modifiable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTextureMod op;
    op.m_modType = GR_TEXMOD_REMOVE_LEVEL;
    op.flags = deviceUpdate;
    // Not held to the budget, as removing a level adds no units; it waits only for loading or for
    // earlier ops.
    RunOrQueue(data, nullptr, op, false);
}

void GrTextureUnpack(HGrTexture texture, uint32_t flag) {
    CIGrTexture2dData* data = Modifiable(texture, "data.GetFlags() & GR_TEXTURE_ENABLE_MODIFICATION");
    GrTextureMod op;
    op.m_modType = GR_TEXMOD_UNPACK;
    op.flags = flag;
    RunOrQueue(data, nullptr, op, true);
}

// Takes effect at once and leaves the units already counted. Switched off, the limit is the
// largest 32-bit value, so queued ops wait only for readiness and order.
void GrTextureSetModificationBudget(bool on) { s_modBudget = on ? GR_TEXMOD_BUDGET : GR_TEXMOD_NO_BUDGET; }
