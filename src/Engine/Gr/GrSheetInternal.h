// The texture sheet object behind HGrTextureSheet, for the sheet file and its tests.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Pool.h"
#include "Engine/Gr/GrSheet.h"

class CIGrRectangleSheet;

// A placed rectangle; lives as long as its texture object.
struct GrTextureSheetAllocation {
    CLink link;
    void* node = nullptr;                 // the sheet's leaf
    CIGrRectangleSheet* sheet = nullptr;  // null once the sheet is gone
};

class CIGrRectangleSheet : public CRefObj {
public:
    // Leaves are free or used rectangles; an inner node has both children. x1, y1 exclusive.
    struct Node {
        static constexpr uint32_t GUARD_VALUE = 0xC4EE1C4E;  // in every live node
        uint32_t guardValue;
        Node* parent;
        Node* child[2];
        uint32_t used;
        uint32_t x0, y0, x1, y1;
        // The widest and the tallest free leaf of the subtree (not necessarily one leaf): a
        // request wider or taller than these cannot be placed in it, and the search skips it.
        uint32_t freeW, freeH;
    };

    CIGrRectangleSheet(Coord2u dims, uint32_t format, uint32_t textureFlags);
    ~CIGrRectangleSheet() override;

    // The leaf a w x h rectangle goes to (marked used unless queryOnly), or null.
    Node* Insert(uint32_t w, uint32_t h, Node* node, bool queryOnly);
    // Returns a leaf; merges it with free siblings up the tree.
    void Free(Node* node);
    // Insert from the root after the free-texel check; makes the texture.
    Node* Place(Coord2u dims);
    void MakeTexture();
    // A texture object on the sheet's data that frees the leaf when it dies.
    CIGrTexture* NewRectTexture(Node* leaf);
    void BltInto(Node* leaf, Coord2u dataDims, const uint8_t* const* bits, uint32_t format, Coord2u dims,
                 uint32_t levels);

    List<GrTextureSheetAllocation> m_allocations{LINK_OFFSET(GrTextureSheetAllocation, link)};
    uint32_t m_textureFlags;
    uint32_t m_format;
    uint32_t m_totalTexels;
    uint32_t m_freeTexels;
    Node* m_root;
    Pool m_pool;
    Array<GrTextureSheetAllocation*> m_freeRecords{64};
    CIGrTexture* m_texture = nullptr;  // one reference, from the first use on

private:
    Node* NewNode(Node* parent, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
    void FreeTree(Node* node);
    Node* InsertIn(uint32_t w, uint32_t h, Node* node, bool queryOnly);
    static void UpdateFreeUp(Node* node);
};
