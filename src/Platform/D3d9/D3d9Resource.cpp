/*
 * Implements the recorded resources: each object pairs a Direct3D interface with a Resource record
 * that holds its description, lock flags and bytes. The create functions register the object
 * first, then fill in its description, and only then allocate, because the sizes depend on kind,
 * format and dimensions. A call that can be made to fail checks that the object is alive, passes
 * through MachineEnter, and touches state only if that answers D9_OK. Textures and surfaces share
 * LockLevel and UnlockLevel, and a texture level's surface works on its texture's record, so both
 * see the same bytes and lock flags. Buffers have their own lock path, which also tracks discards
 * and overlaps with drawn ranges.
 */
#include <cstring>

#include "Platform/D3d9/D3d9Machine.h"

// Surfaces, buffers, textures and the plain objects (declarations, shaders), with the lock
// rules the back end relies on.

using namespace ID3d9;

// Looks only at this record's own flags. A texture level's surface has none, as its locks are kept
// in the texture's record, so it answers false even while its level is locked.
bool Resource::AnyLocked() const {
    for (bool locked : lockedLevels)
        if (locked) return true;
    return false;
}

// Sizes storage and lock flags together, both indexed face * levels + level: with 3 levels, face 2
// level 1 is entry 7. Kind, format, dimensions, levels and faces must be final before this runs;
// running it again drops the contents and all locks.
void Resource::Allocate() {
    storage.assign((size_t)faces * levels, {});
    lockedLevels.assign((size_t)faces * levels, false);
    for (uint32_t f = 0; f < faces; f++)
        for (uint32_t l = 0; l < levels; l++) {
            // A buffer's `width` is already its size in bytes, so the format, which for an index
            // buffer is no pixel format, must not enter the sum.
            size_t bytes = kind == "VertexBuffer" || kind == "IndexBuffer"
                               ? width
                               : (size_t)FormatRowBytes(format, LevelWidth(l)) * FormatRows(format, LevelHeight(l));
            storage[(size_t)f * levels + l].assign(bytes, 0);
        }
}

// MachineFault does not return, so code after this check can rely on a live object.
void Resource::CheckAlive(const char* call) const {
    if (!alive) MachineFault(Name() + "." + call + " after its last release");
}

namespace {

// A null rectangle means the whole level and prints as "all"; otherwise the order is left, top,
// right, bottom, as in "0,0,16,8".
std::string RectText(const D9Rect* rect) {
    if (!rect) return "all";
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) + "," +
           std::to_string(rect->bottom);
}

// Reference counting every stand-in object shares; at 0 the object is only marked
// released (tests still read its record) and its storage freed. `onLast` runs then.
template <typename Interface>
class CCounted : public Interface, public Resource {
public:
    // The check comes first, so an object whose count reached 0 cannot be brought back.
    uint32_t AddRef() override {
        CheckAlive("AddRef");
        return ++refs;
    }
    // Objects start with one reference, owned by whoever created them. The check keeps the count
    // from wrapping below 0 on a surplus release.
    uint32_t Release() override {
        CheckAlive("Release");
        uint32_t left = --refs;
        if (!left) {
            // Marked before OnLast runs, so the hook already sees a released object. The object
            // itself is not deleted here, which is why its name can still be logged below.
            alive = false;
            storage.clear();
            storage.shrink_to_fit();
            drawn.clear();
            OnLast();
            // Logged after OnLast: when a level's surface holds the last reference on its texture,
            // the texture's release line comes before the surface's.
            MachineLog(Name() + ".Release() = 0");
        }
        return left;
    }

protected:
    virtual void OnLast() {}
};

// Locks one face and level of a texture or a surface: checks, flags and the pointer.
D9_RESULT LockLevel(Resource* r, uint32_t face, uint32_t level, D9LockedRect* locked, const D9Rect* rect,
                    uint32_t flags) {
    // A cube texture has 6 faces, other resources 1. Refusing here also keeps the index below
    // within `lockedLevels` and `storage`.
    if (face >= r->faces || level >= r->levels || !r->lockable || r->lost) return D9_ERR_INVALIDCALL;
    // Default-pool textures are lockable only when dynamic.
    if (r->pool == D9_POOL_DEFAULT && r->kind != "Surface" && !(r->usage & D9_USAGE_DYNAMIC)) return D9_ERR_INVALIDCALL;
    size_t index = (size_t)face * r->levels + level;
    // One lock per face and level at a time, even when the two rectangles would not overlap.
    if (r->lockedLevels[index]) return D9_ERR_INVALIDCALL;
    uint32_t width = r->LevelWidth(level), height = r->LevelHeight(level);
    uint32_t pitch = FormatRowBytes(r->format, width);
    size_t offset = 0;
    if (rect) {
        // The signs are tested before the casts, as a negative right or bottom edge would turn
        // into a huge unsigned value. Empty and inverted rectangles are refused too.
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            (uint32_t)rect->right > width || (uint32_t)rect->bottom > height)
            return D9_ERR_INVALIDCALL;
        // Whole rows above the rectangle, then the bytes to its left. At 4 bytes per pixel and a
        // width of 64 the pitch is 256, so top 2 and left 3 give 2 * 256 + 12 = 524.
        offset = (size_t)FormatRows(r->format, (uint32_t)rect->top) * pitch +
                 FormatRowBytes(r->format, (uint32_t)rect->left);
        // Four pixel rows making one storage row identifies a block format. Its rectangles must
        // start on a block corner, since a pointer cannot address the middle of a block.
        if (FormatRows(r->format, 4) == 1 && (rect->top % 4 || rect->left % 4)) return D9_ERR_INVALIDCALL;
    }
    // State changes only once every check has passed, so a refused lock leaves flags and counters
    // as they were.
    r->lockedLevels[index] = true;
    r->locks++;
    r->lastLockFlags = flags;
    // The pitch is that of the full level even for a partial lock; the caller must step by it and
    // not by the rectangle's width.
    locked->pitch = (int32_t)pitch;
    locked->bits = r->storage[index].data() + offset;
    return D9_OK;
}

// An unlock without a matching lock is refused. The bytes need no copying back, because the lock
// handed out a pointer into the storage itself.
D9_RESULT UnlockLevel(Resource* r, uint32_t face, uint32_t level) {
    if (face >= r->faces || level >= r->levels) return D9_ERR_INVALIDCALL;
    size_t index = (size_t)face * r->levels + level;
    if (!r->lockedLevels[index]) return D9_ERR_INVALIDCALL;
    r->lockedLevels[index] = false;
    return D9_OK;
}

// Takes the size from the level asked for, while the other values are common to the whole
// resource.
void DescOf(const Resource* r, uint32_t level, uint32_t type, D9SurfaceDesc* desc) {
    desc->format = r->format;
    desc->type = type;
    desc->usage = r->usage;
    desc->pool = r->pool;
    desc->multiSampleType = r->multiSample;
    desc->multiSampleQuality = r->quality;
    desc->width = r->LevelWidth(level);
    desc->height = r->LevelHeight(level);
}

// A surface of its own or a level of a texture (then it reads the texture's storage and
// keeps the texture alive).
class CSurface final : public CCounted<D9Surface> {
public:
    // Both pointers name the same texture, once as the interface to release and once as the record
    // to read. Both stay null for a surface with its own storage.
    D9Unknown* m_parent = nullptr;
    Resource* m_parentRecord = nullptr;
    uint32_t m_face = 0, m_level = 0;

    D9_RESULT GetDesc(D9SurfaceDesc* desc) override {
        CheckAlive("GetDesc");
        if (D9_RESULT r = MachineEnter("Surface.GetDesc", Name() + ".GetDesc()")) return r;
        // The texture's record is asked with this surface's level, since the surface's own record
        // holds the already reduced size as its level 0.
        if (m_parentRecord) DescOf(m_parentRecord, m_level, D9_RTYPE_SURFACE, desc);
        else DescOf(this, 0, D9_RTYPE_SURFACE, desc);
        return D9_OK;
    }
    D9_RESULT LockRect(D9LockedRect* locked, const D9Rect* rect, uint32_t flags) override {
        CheckAlive("LockRect");
        std::string text = Name() + ".LockRect(" + RectText(rect) + ", " + LockFlagNames(flags) + ")";
        if (D9_RESULT r = MachineEnter("Surface.LockRect", text)) return r;
        // Flag and counters land in the texture's record, so a level locked through its surface
        // cannot also be locked through the texture, or the other way round.
        if (m_parentRecord) return LockLevel(m_parentRecord, m_face, m_level, locked, rect, flags);
        return LockLevel(this, 0, 0, locked, rect, flags);
    }
    D9_RESULT UnlockRect() override {
        CheckAlive("UnlockRect");
        if (D9_RESULT r = MachineEnter("Surface.UnlockRect", Name() + ".UnlockRect()")) return r;
        if (m_parentRecord) return UnlockLevel(m_parentRecord, m_face, m_level);
        return UnlockLevel(this, 0, 0);
    }

protected:
    // Gives back the reference CTextureOf::Surface took for this surface, which may be the
    // texture's last.
    void OnLast() override {
        if (m_parent) m_parent->Release();
    }
};

// Vertex and index buffers are one face and one level, so entry 0 holds all bytes and the only
// lock flag, and `width` is the size in bytes. Members need `this->` because the base class
// depends on the template parameter.
template <typename Interface>
class CBuffer final : public CCounted<Interface> {
public:
    D9_RESULT Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) override {
        this->CheckAlive("Lock");
        // The injected failure is looked up by kind without number ("VertexBuffer.Lock"), so it
        // hits all buffers of the kind, while the log text names the one buffer.
        std::string call = this->kind + ".Lock";
        std::string text = this->Name() + ".Lock(" + std::to_string(offset) + ", " + std::to_string(bytes) + ", " +
                           LockFlagNames(flags) + ")";
        if (D9_RESULT r = MachineEnter(call.c_str(), text)) return r;
        // Subtracting after the offset test avoids the overflow offset + bytes could have. In a
        // buffer of 96 bytes, offset 64 allows 32 bytes and refuses 33.
        if (this->lockedLevels[0] || this->lost || offset > this->width || bytes > this->width - offset)
            return D9_ERR_INVALIDCALL;
        // A count of 0 means everything from the offset to the end; the overlap test below needs
        // the real length.
        if (!bytes) bytes = this->width - offset;
        // Discard wins when both flags are given, and the overlap test is then skipped: new
        // storage has no drawn ranges.
        if (flags & D9_LOCK_DISCARD) {
            // Fresh storage: the old bytes may still be read by draws in flight.
            std::vector<uint8_t> fresh(this->width, 0xCD);
            // The whole buffer is replaced, however small the locked range, and every byte reads
            // 0xCD until written. The old bytes go when `fresh` leaves this block, so pointers
            // from earlier locks end here.
            this->storage[0].swap(fresh);
            this->generation++;
            this->drawn.clear();
        } else if (flags & D9_LOCK_NOOVERWRITE) {
            // Ranges are half-open, start to end. With 0 to 48 drawn, a lock at 48 does not touch
            // it, while 16 bytes at 40 do, as 40 < 48 and 0 < 56.
            for (const auto& range : this->drawn)
                if (offset < range.second && range.first < offset + bytes) {
                    Machine& m = MachineGet();
                    if (m.device) NoteHazard();
                    // Marks the line MachineEnter has just logged for this lock, so no other call
                    // may be logged in between.
                    m.calls.back() += " HAZARD";
                    // One hazard per lock, however many drawn ranges it touches. The lock itself
                    // still succeeds.
                    break;
                }
        }
        this->lockedLevels[0] = true;
        this->locks++;
        this->lastLockFlags = flags;
        *data = this->storage[0].data() + offset;
        return D9_OK;
    }
    D9_RESULT Unlock() override {
        this->CheckAlive("Unlock");
        std::string call = this->kind + ".Unlock";
        if (D9_RESULT r = MachineEnter(call.c_str(), this->Name() + ".Unlock()")) return r;
        if (!this->lockedLevels[0]) return D9_ERR_INVALIDCALL;
        this->lockedLevels[0] = false;
        return D9_OK;
    }
    // Neither logged nor open to an injected failure, unlike the surface's GetDesc.
    D9_RESULT GetDesc(D9BufferDesc* desc) override {
        this->CheckAlive("GetDesc");
        desc->format = this->format;
        desc->type = 0;
        desc->usage = this->usage;
        desc->pool = this->pool;
        desc->size = this->width;
        desc->fvf = this->fvf;
        return D9_OK;
    }

private:
    void NoteHazard();
};

// What 2D and cube textures have in common. The derived classes supply the face and the argument
// text for the log, and the protected helpers do the checking, logging and locking.
template <typename Interface>
class CTextureOf : public CCounted<Interface> {
public:
    uint32_t GetLevelCount() override {
        this->CheckAlive("GetLevelCount");
        return this->levels;
    }
    uint32_t SetLOD(uint32_t lod) override {
        this->CheckAlive("SetLOD");
        MachineLog(this->Name() + ".SetLOD(" + std::to_string(lod) + ")");
        uint32_t old = this->lod;
        // Only managed textures keep a LOD, capped at the last level: with 5 levels, 9 is stored
        // as 4. In other pools the value stays as it was, and the old one is returned either way.
        if (this->pool == D9_POOL_MANAGED) this->lod = lod < this->levels ? lod : this->levels - 1;
        return old;
    }
    uint32_t GetLOD() override {
        this->CheckAlive("GetLOD");
        return this->lod;
    }
    uint32_t SetPriority(uint32_t priority) override {
        this->CheckAlive("SetPriority");
        MachineLog(this->Name() + ".SetPriority(" + std::to_string(priority) + ")");
        uint32_t old = this->priority;
        this->priority = priority;
        return old;
    }
    void PreLoad() override {
        this->CheckAlive("PreLoad");
        MachineLog(this->Name() + ".PreLoad()");
    }
    D9_RESULT GetLevelDesc(uint32_t level, D9SurfaceDesc* desc) override {
        this->CheckAlive("GetLevelDesc");
        if (level >= this->levels) return D9_ERR_INVALIDCALL;
        DescOf(this, level, D9_RTYPE_SURFACE, desc);
        return D9_OK;
    }

protected:
    // Makes a new surface object with its own number at each call, even for a level asked for
    // before. On a failure `*surface` is left untouched.
    D9_RESULT Surface(uint32_t face, uint32_t level, D9Surface** surface, const char* call, const std::string& text) {
        std::string name = this->kind + "." + call;
        if (D9_RESULT r = MachineEnter(name.c_str(), text)) return r;
        if (face >= this->faces || level >= this->levels) return D9_ERR_INVALIDCALL;
        // The reference belongs to the new surface, which releases it in OnLast; SurfaceOfTexture
        // does not take one itself.
        this->AddRef();
        *surface = SurfaceOfTexture(this, this, face, level);
        return D9_OK;
    }
    // `args` is the leading part of the logged arguments with its trailing comma, so that level 0
    // of a 2D texture reads "LockRect(0, all, ...".
    D9_RESULT Lock(uint32_t face, uint32_t level, D9LockedRect* locked, const D9Rect* rect, uint32_t flags,
                   const std::string& args) {
        this->CheckAlive("LockRect");
        std::string call = this->kind + ".LockRect";
        std::string text = this->Name() + ".LockRect(" + args + RectText(rect) + ", " + LockFlagNames(flags) + ")";
        if (D9_RESULT r = MachineEnter(call.c_str(), text)) return r;
        return LockLevel(this, face, level, locked, rect, flags);
    }
    D9_RESULT Unlock(uint32_t face, uint32_t level, const std::string& args) {
        this->CheckAlive("UnlockRect");
        std::string call = this->kind + ".UnlockRect";
        if (D9_RESULT r = MachineEnter(call.c_str(), this->Name() + ".UnlockRect(" + args + ")")) return r;
        return UnlockLevel(this, face, level);
    }
    // The rectangle is only logged, not checked against the size; the record keeps just the number
    // of calls.
    D9_RESULT Dirty(const D9Rect* rect, const std::string& args) {
        this->CheckAlive("AddDirtyRect");
        std::string call = this->kind + ".AddDirtyRect";
        if (D9_RESULT r = MachineEnter(call.c_str(), this->Name() + ".AddDirtyRect(" + args + RectText(rect) + ")"))
            return r;
        this->dirtyRects++;
        return D9_OK;
    }
};

// A 2D texture is the one-face case: face 0 goes to the shared helpers and is left out of the log
// text.
class CTexture2d final : public CTextureOf<D9Texture> {
public:
    D9_RESULT GetSurfaceLevel(uint32_t level, D9Surface** surface) override {
        CheckAlive("GetSurfaceLevel");
        return Surface(0, level, surface, "GetSurfaceLevel",
                       Name() + ".GetSurfaceLevel(" + std::to_string(level) + ")");
    }
    D9_RESULT LockRect(uint32_t level, D9LockedRect* locked, const D9Rect* rect, uint32_t flags) override {
        return Lock(0, level, locked, rect, flags, std::to_string(level) + ", ");
    }
    D9_RESULT UnlockRect(uint32_t level) override { return Unlock(0, level, std::to_string(level)); }
    D9_RESULT AddDirtyRect(const D9Rect* rect) override { return Dirty(rect, ""); }
};

class CCube final : public CTextureOf<D9CubeTexture> {
public:
    D9_RESULT GetCubeMapSurface(uint32_t face, uint32_t level, D9Surface** surface) override {
        CheckAlive("GetCubeMapSurface");
        return Surface(face, level, surface, "GetCubeMapSurface",
                       Name() + ".GetCubeMapSurface(" + std::to_string(face) + ", " + std::to_string(level) + ")");
    }
    D9_RESULT LockRect(uint32_t face, uint32_t level, D9LockedRect* locked, const D9Rect* rect,
                       uint32_t flags) override {
        return Lock(face, level, locked, rect, flags, std::to_string(face) + ", " + std::to_string(level) + ", ");
    }
    D9_RESULT UnlockRect(uint32_t face, uint32_t level) override {
        return Unlock(face, level, std::to_string(face) + ", " + std::to_string(level));
    }
    D9_RESULT AddDirtyRect(uint32_t face, const D9Rect* rect) override {
        return Dirty(rect, std::to_string(face) + ", ");
    }
};

// Declarations and shaders add nothing to the counting; a shader's tokens sit in the record's
// storage.
template <typename Interface>
class CPlain final : public CCounted<Interface> {};

}  // namespace

template <typename Interface>
void CBuffer<Interface>::NoteHazard() {
    DeviceNoteHazard();
}

D9Surface* ID3d9::SurfaceCreate(const char* origin, uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                uint32_t usage, bool lockable, uint32_t multiSample, uint32_t quality) {
    CSurface* s = new CSurface();
    // Registering comes first because Allocate tells buffers apart by kind and the log line needs
    // the number.
    MachineRegister("Surface", s);
    s->pool = pool;
    s->usage = usage;
    s->format = format;
    s->width = width;
    s->height = height;
    s->lockable = lockable;
    s->multiSample = multiSample;
    s->quality = quality;
    s->Allocate();
    MachineLog(s->Name() + " = " + origin);
    return s;
}

// Expects the caller to have taken the reference on the texture already. The surface gets no
// storage or lock flags of its own, so access to its bytes must go through the parent record.
D9Surface* ID3d9::SurfaceOfTexture(D9Unknown* texture, Resource* parent, uint32_t face, uint32_t level) {
    CSurface* s = new CSurface();
    MachineRegister("Surface", s);
    s->m_parent = texture;
    s->m_parentRecord = parent;
    s->m_face = face;
    s->m_level = level;
    s->pool = parent->pool;
    s->usage = parent->usage;
    s->format = parent->format;
    // Sizes stop at 1: level 5 of a 64 × 16 texture is 2 × 1.
    s->width = parent->LevelWidth(level);
    s->height = parent->LevelHeight(level);
    s->lockable = parent->lockable;
    MachineLog(s->Name() + " = " + parent->Name() + " level " + std::to_string(level) + " face " +
               std::to_string(face));
    return s;
}

// `surface` must be non-null and made by one of the two functions above, as the cast is unchecked.
// The returned pointer leads into the owner's storage and ends with the owner's last release.
std::vector<uint8_t>* ID3d9::SurfaceStorage(D9Surface* surface, Resource** owner) {
    CSurface* s = static_cast<CSurface*>(surface);
    if (s->m_parentRecord) {
        *owner = s->m_parentRecord;
        return &s->m_parentRecord->storage[(size_t)s->m_face * s->m_parentRecord->levels + s->m_level];
    }
    *owner = s;
    return &s->storage[0];
}

D9VertexBuffer* ID3d9::VertexBufferCreate(uint32_t bytes, uint32_t usage, uint32_t fvf, uint32_t pool) {
    auto* b = new CBuffer<D9VertexBuffer>();
    MachineRegister("VertexBuffer", b);
    b->pool = pool;
    b->usage = usage;
    b->fvf = fvf;
    b->width = bytes;
    b->Allocate();
    return b;
}

D9IndexBuffer* ID3d9::IndexBufferCreate(uint32_t bytes, uint32_t usage, uint32_t format, uint32_t pool) {
    auto* b = new CBuffer<D9IndexBuffer>();
    MachineRegister("IndexBuffer", b);
    b->pool = pool;
    b->usage = usage;
    b->format = format;
    b->width = bytes;
    b->Allocate();
    return b;
}

namespace {
// Counts levels until both sides have shifted down to 0, so the longer side decides: 64 × 16 gives
// 7 levels, the last one 1 × 1.
uint32_t FullChain(uint32_t width, uint32_t height) {
    uint32_t levels = 1;
    while ((width >> levels) || (height >> levels)) levels++;
    return levels;
}
}  // namespace

D9Texture* ID3d9::TextureCreate(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                uint32_t pool) {
    auto* t = new CTexture2d();
    MachineRegister("Texture", t);
    t->pool = pool;
    t->usage = usage;
    t->format = format;
    t->width = width;
    t->height = height;
    // A count of 0 asks for the full chain. It has to be resolved before Allocate, which would
    // otherwise make no storage at all.
    t->levels = levels ? levels : FullChain(width, height);
    // Surfaces of the levels copy this flag, and LockLevel reads it from the texture, so
    // depth-stencil textures refuse locks by either way.
    t->lockable = !(usage & D9_USAGE_DEPTHSTENCIL);
    t->Allocate();
    return t;
}

D9CubeTexture* ID3d9::CubeTextureCreate(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                                        uint32_t pool) {
    auto* t = new CCube();
    MachineRegister("CubeTexture", t);
    t->pool = pool;
    t->usage = usage;
    t->format = format;
    t->width = t->height = edge;
    // Must be set before Allocate so that each of the six faces gets its own levels and lock
    // flags.
    t->faces = 6;
    t->levels = levels ? levels : FullChain(edge, edge);
    t->Allocate();
    return t;
}

D9VertexDeclaration* ID3d9::DeclarationCreate() {
    auto* p = new CPlain<D9VertexDeclaration>();
    MachineRegister("Declaration", p);
    return p;
}

namespace {

// Tokens up to and with the end token; a stream without one within the limit is the
// caller's fault (the device would read on past the caller's array).
void KeepTokens(Resource* r, const uint32_t* tokens) {
    constexpr uint32_t LIMIT = 65536;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0;; ++i) {
        // Tested before the read, so at most 65536 tokens are touched and the end token must be
        // among them.
        if (i == LIMIT) MachineFault(r->Name() + ": token stream without an end token");
        const uint8_t* t = reinterpret_cast<const uint8_t*>(tokens + i);
        // Appended before the end test, which is how the end token gets into the kept stream.
        bytes.insert(bytes.end(), t, t + 4);
        if (tokens[i] == D9_SHADER_END) break;
    }
    r->storage.assign(1, std::move(bytes));
}

}  // namespace

D9VertexShader* ID3d9::VertexShaderCreate(const uint32_t* tokens) {
    auto* p = new CPlain<D9VertexShader>();
    MachineRegister("VertexShader", p);
    KeepTokens(p, tokens);
    return p;
}

D9PixelShader* ID3d9::PixelShaderCreate(const uint32_t* tokens) {
    auto* p = new CPlain<D9PixelShader>();
    MachineRegister("PixelShader", p);
    KeepTokens(p, tokens);
    return p;
}

// Copies the bytes kept by KeepTokens back into whole tokens. Numbers start at 1, and the lower
// bound is tested before the cast to an unsigned size.
std::vector<uint32_t> D9TestShaderTokens(const char* kind, int32_t number) {
    std::vector<uint32_t> tokens;
    if (!D9TestInstalled()) return tokens;
    auto found = MachineGet().objects.find(kind);
    if (found == MachineGet().objects.end() || number < 1 || (size_t)number > found->second.size()) return tokens;
    Resource* r = found->second[number - 1];
    // Release clears the storage, so a released shader gives an empty list even though its record
    // is still registered.
    if (r->storage.empty()) return tokens;
    tokens.resize(r->storage[0].size() / 4);
    memcpy(tokens.data(), r->storage[0].data(), tokens.size() * 4);
    return tokens;
}

// Casts sideways from the interface to the record beside it in the same object, which needs the
// run-time type; a static cast cannot do this.
Resource* ID3d9::ResourceOf(D9Unknown* object) { return object ? dynamic_cast<Resource*>(object) : nullptr; }
