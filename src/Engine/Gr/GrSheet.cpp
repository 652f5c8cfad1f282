/*
 * Hands out rectangles of a shared texture and takes them back when their texture objects die.
 * Place finds a leaf through Insert, counts its texels off and makes sure the texture exists;
 * NewRectTexture then ties the leaf to a new texture object by way of a record and a destroy
 * callback. ReleaseCallback goes the other way and gives the leaf to Free, which merges and counts
 * the texels back. The free texel count and the free sizes in the nodes both steer later searches,
 * so they have to change together with the used marks.
 */
#include "Engine/Gr/GrSheet.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Pool.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrSheetInternal.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

constexpr const char* NODE_TYPE_NAME = "CIGrRectangleSheet::Node";
using Node = CIGrRectangleSheet::Node;

uint32_t Width(const Node* node) { return node->x1 - node->x0; }
uint32_t Height(const Node* node) { return node->y1 - node->y0; }

void ReleaseCallback(CIGrTexture* texture, uintptr_t user);

}  // namespace

CIGrRectangleSheet::CIGrRectangleSheet(Coord2u dims, uint32_t format, uint32_t textureFlags)
    : m_textureFlags(textureFlags), m_format(format), m_totalTexels(dims.x * dims.y), m_freeTexels(dims.x * dims.y) {
    // The initialisers multiply in 32 bits, where 65536 x 65536 would wrap to 0; the same product
    // is therefore tested in 64 bits.
    ASSERT((uint64_t)dims.x * dims.y <= 0xFFFFFFFFu);
    PoolInit(&m_pool);
    m_root = NewNode(nullptr, 0, 0, dims.x, dims.y);
}

CIGrRectangleSheet::~CIGrRectangleSheet() {
    if (m_texture) m_texture->Release();
    // ReleaseCallback unlinks a record before it adds it here, so no record is in both this array
    // and m_allocations, and none is handled twice.
    for (uint32_t i = 0; i < m_freeRecords.Count(); ++i) delete m_freeRecords[i];
    // Live rectangles outlive the sheet: their texture objects delete the records later.
    while (GrTextureSheetAllocation* record = m_allocations.Head()) {
        // With sheet null, ReleaseCallback deletes the record and leaves its node alone, which
        // matters because the nodes are freed just below. Unlinking is also what moves the loop on
        // to the next head.
        record->sheet = nullptr;
        record->link.Unlink();
    }
    FreeTree(m_root);
    PoolDestroy(&m_pool, NODE_TYPE_NAME);
}

// A new node is a free leaf, so its free sizes start as its full width and height. The caller must
// link it into its parent.
Node* CIGrRectangleSheet::NewNode(Node* parent, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    Node* node = static_cast<Node*>(PoolAlloc(&m_pool, sizeof(Node), NODE_TYPE_NAME));
    *node = Node{Node::GUARD_VALUE, parent, {nullptr, nullptr}, 0, x0, y0, x1, y1, x1 - x0, y1 - y0};
    return node;
}

void CIGrRectangleSheet::FreeTree(Node* node) {
    // Left subtrees recurse; right chains iterate, so a deep column of splits costs no stack.
    while (node) {
        if (node->child[0]) FreeTree(node->child[0]);
        // The link is read before the node goes back to the pool.
        Node* next = node->child[1];
        PoolFree(&m_pool, node, sizeof(Node));
        node = next;
    }
}

// Recomputes the free sizes from node up to the root; everything below node must be right already.
// Width and height are maximised separately: free leaves of 10 x 50 and 40 x 5 give 40 and 50,
// though neither could take 40 x 50. The sizes can thus rule a subtree out but not promise a
// place.
void CIGrRectangleSheet::UpdateFreeUp(Node* node) {
    for (; node; node = node->parent) {
        if (node->child[0]) {
            const Node* a = node->child[0];
            const Node* b = node->child[1];
            node->freeW = a->freeW > b->freeW ? a->freeW : b->freeW;
            node->freeH = a->freeH > b->freeH ? a->freeH : b->freeH;
        } else {
            node->freeW = node->used ? 0 : Width(node);
            node->freeH = node->used ? 0 : Height(node);
        }
    }
}

Node* CIGrRectangleSheet::Insert(uint32_t w, uint32_t h, Node* node, bool queryOnly) {
    Node* leaf = InsertIn(w, h, node, queryOnly);
    // The splits on the way and the leaf taken change the free sizes up to the root.
    if (leaf) UpdateFreeUp(leaf);
    return leaf;
}

// Walks down through inner nodes first, recursing into the likelier child and looping into the
// other, then cuts the free leaf it reaches until one piece has exactly the requested size.
Node* CIGrRectangleSheet::InsertIn(uint32_t w, uint32_t h, Node* node, bool queryOnly) {
    ASSERT(node);
    // A failed search changes nothing, so a subtree without a free leaf that wide and one
    // that tall is passed over without changing where the request lands.
    if (w > node->freeW || h > node->freeH) return nullptr;
    while (node->child[0]) {
        ASSERT(node->child[1]);
        // A request as tall as the left child most likely completes a column there.
        int first = h == Height(node->child[0]) ? 0 : 1;
        if (Node* found = InsertIn(w, h, node->child[first], queryOnly)) return found;
        node = node->child[1 - first];
        if (w > node->freeW || h > node->freeH) return nullptr;
    }
    for (;;) {
        // This can fail only on the first turn, since every cut below leaves a left child that
        // still holds w x h. A failed search therefore leaves no cuts behind.
        if (node->used || w > Width(node) || h > Height(node)) return nullptr;
        if (w == Width(node) && h == Height(node)) {
            if (!queryOnly) node->used = 1;
            return node;
        }
        bool isLeftChild = node->parent && node->parent->child[0] == node;
        // A request of 32 x 16 in an empty 256 x 256 sheet first cuts a 256 x 16 row off the root,
        // then a 32 x 16 piece off that row. A left child that is too wide is cut to a column
        // first: 32 x 8 in a free 256 x 16 row takes a 32 x 16 column, then its upper-index half,
        // y0 to y0 + 8.
        if (h == Height(node) || (isLeftChild && w != Width(node))) {
            node->child[0] = NewNode(node, node->x0, node->y0, node->x0 + w, node->y1);
            node->child[1] = NewNode(node, node->x0 + w, node->y0, node->x1, node->y1);
        } else {
            node->child[0] = NewNode(node, node->x0, node->y0, node->x1, node->y0 + h);
            node->child[1] = NewNode(node, node->x0, node->y0 + h, node->x1, node->y1);
        }
        node = node->child[0];
    }
}

void CIGrRectangleSheet::Free(Node* node) {
    ASSERT_TEXT(node->guardValue == Node::GUARD_VALUE, "node->guardValue == Node::GUARD_VALUE");
    ASSERT_TEXT(!node->child[0] && !node->child[1], "!node->child[0] && !node->child[1]");
    // A leaf from a query was never marked used or counted off, so its texels must not be added.
    if (node->used) {
        m_freeTexels += Width(node) * Height(node);
        ASSERT_TEXT(m_freeTexels <= Width(m_root) * Height(m_root), "m_freeTexels <= rootWidth * rootHeight");
        node->used = 0;
    }
    while (Node* parent = node->parent) {
        Node* other = parent->child[parent->child[0] == node ? 1 : 0];
        // Merging stops at the first sibling that is split or in use. Only free leaves are ever
        // split, so a parent's used is 0 and dropping both children makes it a free leaf again.
        if (other->child[0] || other->used) break;
        PoolFree(&m_pool, parent->child[0], sizeof(Node));
        PoolFree(&m_pool, parent->child[1], sizeof(Node));
        parent->child[0] = parent->child[1] = nullptr;
        node = parent;
        ASSERT_TEXT(node->guardValue == Node::GUARD_VALUE, "node->guardValue == Node::GUARD_VALUE");
    }
    // The merged children are gone by now, so the update starts at the node that is left.
    UpdateFreeUp(node);
}

void CIGrRectangleSheet::MakeTexture() {
    if (m_texture) return;
    Coord2u dims = {Width(m_root), Height(m_root)};
    CIGrTexture2dData* data = new CIGrTexture2dData(m_textureFlags | GR_TEXTURE_ENABLE_MODIFICATION);
    uint32_t levels = (data->GetFlags() & GR_TEXTURE_SINGLE_LEVEL) ? 1 : ImgCalcLevelCount(dims);
    data->InstallEmpty(m_format, dims, levels);  // the cursor rule logs a wrong size there
    m_texture = IGrTextureCreateHandle(data, false);
    m_texture->AddRef();
}

// The 64-bit count check comes first, which also keeps the subtraction from wrapping. Enough free
// texels do not ensure success, as they may be scattered over leaves too narrow or too low.
Node* CIGrRectangleSheet::Place(Coord2u dims) {
    uint64_t texels = (uint64_t)dims.x * dims.y;
    if (m_freeTexels < texels) return nullptr;
    Node* leaf = Insert(dims.x, dims.y, m_root, false);
    if (!leaf) return nullptr;
    m_freeTexels -= (uint32_t)texels;
    MakeTexture();
    return leaf;
}

// Place must have run before, because the new object is built on m_texture's data. The record,
// reused if one is spare, travels as the callback's user value.
CIGrTexture* CIGrRectangleSheet::NewRectTexture(Node* leaf) {
    GrTextureSheetAllocation* record;
    if (m_freeRecords.Count()) {
        record = *m_freeRecords.Top();
        m_freeRecords.SetCount(m_freeRecords.Count() - 1);
    } else {
        record = new GrTextureSheetAllocation;
    }
    record->node = leaf;
    record->sheet = this;
    m_allocations.Link(record, LIST_LINK_BEFORE, nullptr);
    CIGrTexture* texture = IGrTextureCreateHandle(m_texture->m_data, false);
    IGrTextureSetDestroyCallback(texture, ReleaseCallback, (uintptr_t)record);
    return texture;
}

void CIGrRectangleSheet::BltInto(Node* leaf, Coord2u dataDims, const uint8_t* const* bits, uint32_t format,
                                 Coord2u dims, uint32_t levels) {
    ASSERT_TEXT(dataDims.x <= dims.x && dataDims.y <= dims.y, "dataDims.x <= dims.x && dataDims.y <= dims.y");
    if (m_textureFlags & GR_TEXTURE_SINGLE_LEVEL) ASSERT_TEXT(!levels || levels == 1, "!mipLevels || levels == 1");
    auto* data = static_cast<CIGrTexture2dData*>(m_texture->m_data);
    ASSERT_TEXT(data->m_ready, "m_ready");
    // The first copy allocates the image for the whole sheet and queues a full update; later
    // copies mark just the leaf's rectangle as dirty.
    bool fresh = !data->m_bits;
    if (fresh) data->m_bits = GrImageAlloc(data->m_format, data->m_dims, data->m_levels, nullptr);
    // The smaller level count wins, so no level is copied that either side lacks.
    uint32_t n = data->m_levels < levels ? data->m_levels : levels;
    ImgBltRect(data->m_bits, nullptr, data->m_format, {leaf->x0, leaf->y0}, data->m_dims, nullptr, bits, nullptr,
               format, {0, 0, dataDims.x, dataDims.y}, dims, nullptr, n, 0, nullptr);
    if (fresh)
        data->QueueDeviceUpdate();
    else
        data->MarkDirty(leaf->x0, leaf->y0, leaf->x1, leaf->y1);
}

namespace {

// Runs when a rectangle's texture object is destroyed, before or after the sheet itself. While the
// sheet lives, the record is kept for NewRectTexture to reuse.
void ReleaseCallback(CIGrTexture*, uintptr_t user) {
    auto* record = (GrTextureSheetAllocation*)user;
    record->link.Unlink();
    if (CIGrRectangleSheet* sheet = record->sheet) {
        sheet->Free(static_cast<Node*>(record->node));
        sheet->m_freeRecords.Add(record);
    } else {
        delete record;
    }
}

CIGrRectangleSheet* Resolve(HGrTextureSheet sheet) {
    auto* ptr = static_cast<CIGrRectangleSheet*>(HandleGet(HandleOf(sheet), GR_TEXTURE_SHEET_KEY));
    ASSERT(ptr);
    return ptr;
}

}  // namespace

CIGrRectangleSheet* IGrTextureSheetCreate(Coord2u dims, uint32_t format, uint32_t textureFlags) {
    ASSERT(PropIsInteractive());
    auto* sheet = new CIGrRectangleSheet(dims, format, textureFlags);
    sheet->AddRef();
    return sheet;
}

HGrTextureSheet GrTextureSheetCreate(Coord2u dims) {
    CIGrRectangleSheet* sheet = IGrTextureSheetCreate(
        dims, GR_FORMAT_ARGB8888, DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_NO_DETAIL_REDUCTION);
    HHandle handle = HandleCreate(sheet, "HGrTextureSheet", GR_TEXTURE_SHEET_KEY, nullptr, nullptr);
    // Gives up the reference that IGrTextureSheetCreate added; from here on only the handle refers
    // to the sheet.
    sheet->Release();
    return (HGrTextureSheet)handle;
}

HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet) {
    CIGrRectangleSheet* ptr = Resolve(sheet);
    ptr->MakeTexture();
    return IGrTextureNewHandle(ptr->m_texture);
}

HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, Coord2u dims, ImgRect* rect) {
    CIGrRectangleSheet* ptr = Resolve(sheet);
    ASSERT(rect);
    Node* leaf = ptr->Place(dims);
    // On failure *rect is left as it was.
    if (!leaf) return nullptr;
    *rect = {leaf->x0, leaf->y0, leaf->x1, leaf->y1};
    return IGrTextureNewHandle(ptr->NewRectTexture(leaf));
}

CIGrTexture* IGrTextureSheetAllocBlt(CIGrRectangleSheet* sheet, Coord2u dataDims, const uint8_t* const* bits,
                                     uint32_t format, Coord2u dims, uint32_t levels, ImgRect* rect) {
    ASSERT(sheet);
    Node* leaf = sheet->Place(dataDims);
    if (!leaf) return nullptr;
    // The pixels can be copied at once because Place has already made the texture.
    sheet->BltInto(leaf, dataDims, bits, format, dims, levels);
    *rect = {leaf->x0, leaf->y0, leaf->x1, leaf->y1};
    CIGrTexture* texture = sheet->NewRectTexture(leaf);
    texture->AddRef();
    return texture;
}

bool GrTextureSheetCanAlloc(HGrTextureSheet sheet, Coord2u dims) {
    CIGrRectangleSheet* ptr = Resolve(sheet);
    uint64_t texels = (uint64_t)dims.x * dims.y;
    if (ptr->m_freeTexels < texels) return false;
    // Big requests are answered optimistically: a trial would split most of the tree.
    if (texels * 4 >= ptr->m_totalTexels) return true;
    // The trial may cut leaves but marks none used, so Free undoes the cuts without changing
    // m_freeTexels. Unlike Place, it does not make the texture.
    Node* leaf = ptr->Insert(dims.x, dims.y, ptr->m_root, true);
    if (!leaf) return false;
    ptr->Free(leaf);  // merges the trial splits back
    return true;
}

bool GrTextureSheetIsFull(HGrTextureSheet sheet) { return Resolve(sheet)->m_freeTexels == 0; }
