// Geometry and occlusion: how much of a sound travelling in a straight line is blocked by
// polygons placed in the world. Polygons belong to geometry objects (each with a position,
// a rotation-and-scale matrix and a tree of its polygons); the objects sit in a world tree.
// Both trees partition a 2^31-unit integer space, every split one axis at one power-of-two
// bit; internal nodes come from the items themselves (each carries a spare), so inserting
// never allocates. A query walks the world tree along the segment, each crossed object's
// tree in its own space, and multiplies the direct and reverb transmissions by each crossed
// polygon's openness, stopping once both are below 0.05.
// Used on the thread that runs the system's update; nothing here is locked.
// The world's bounds are the manager's: a centre outside them is clamped to its edge, so
// such an item is still found, only less selectively.
#pragma once

#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

enum : uint32_t {
    GEO_AXIS_MASK = 0x3,  // split axis of an internal node: 0 x, 1 y, 2 z
    GEO_ITEM = 0x4,       // an item (not an internal node)
    GEO_BOX_DONE = 0x8,
    GEO_IN_LIST = 0x10,  // hangs in a node's item list
    GEO_FREE = 0x20,     // on the tree's free-node list
    GEO_INSERTED = 0x40,
    GEO_SPARE_GIVEN = 0x400,  // has given its spare node to its tree
};

// Polygons, geometry objects and internal nodes share this header.
struct GeoItem {
    float m_box[6] = {};  // x min, x max, y min, y max, z min, z max
    uint32_t m_flags = 0;
    uint32_t m_size = 0;  // a power of two in tree units: the extent, or a node's split bit
    uint32_t m_centre[3] = {};
    GeoItem* m_parent = nullptr;  // the node above, or the owner of the list it hangs in
    GeoItem* m_child[2] = {};     // 0 the high side, 1 the low side
    GeoItem* m_next = nullptr;    // next in an item list
    GeoItem* m_list = nullptr;    // first of its own item list (items hanging here)
    void* m_owner = nullptr;      // the polygon or geometry object, for items
};

class GeoTree {
public:
    // Answers false to end the walk.
    typedef bool (*Visit)(GeoItem* item, const MixVector& start, const MixVector& end, void* context);

    void Insert(GeoItem* item);
    void Update(GeoItem* item);
    void Remove(GeoItem* item);
    void AddFreeNode(GeoItem* node);
    // Whether the walk ran to its end.
    bool Walk(const MixVector& start, const MixVector& end, Visit visit, void* context);

    GeoItem* m_root = nullptr;
    float m_origin[3] = {};
    float m_scale = 1.0f / 65536.0f;  // tree units per world unit, divided by 2^30
    GeoItem* m_free = nullptr;

private:
    void Place(GeoItem* item);
    void Compute(GeoItem* item) const;
    void Descend(GeoItem* item, GeoItem* from);
    GeoItem* TakeNode();
    void Recompute(GeoItem* node);
    void ReinsertList(GeoItem* first);
    bool WalkNode(GeoItem* node, MixVector start, MixVector end, Visit visit, void* context);
};

class OcclusionManager;

struct GeoPolygon {
    GeoItem m_item;
    GeoItem m_spare;
    float m_d = 0;
    MixVector m_normal = {};
    float m_direct = 0, m_reverb = 0;  // 0 transparent, 1 opaque
    uint16_t m_count = 0;
    bool m_doubleSided = false, m_degenerate = false;
    MixVector* m_vertices = nullptr;
    GeoPolygon* m_nextWaiting = nullptr;
    bool m_waiting = false;
};

class GeometryI {
public:
    // A polygon of 3..65535 vertices (in order around it) in the object's space;
    // occlusions are clamped to 0..1. MIX_ERR_BAD_PARAM for fewer than 3 vertices.
    MIX_RESULT AddPolygon(float direct, float reverb, bool doubleSided, int32_t count, const MixVector* vertices,
                          int32_t* index);
    MIX_RESULT SetPosition(const MixVector& position);
    // Rows of the rotation-and-scale matrix; MIX_ERR_BAD_PARAM when it has no inverse.
    MIX_RESULT SetMatrix(const float rows[3][3]);
    MIX_RESULT SetActive(bool active);
    // Leaves the world and frees the object and its polygons.
    MIX_RESULT Release();
    // Brings the polygons waiting for an update and the world item up to date.
    void Refresh();

    OcclusionManager* m_manager = nullptr;
    GeoPolygon* m_waiting = nullptr;
    float m_localBox[6] = {};
    MixVector m_position = {};
    float m_matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float m_inverse[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool m_active = true;
    GeoItem m_worldItem;
    GeometryI* m_nextAll = nullptr;  // in the manager's list of objects
    GeoTree m_tree;
    GeometryI* m_nextDirty = nullptr;
    bool m_dirty = false;
    GeoPolygon** m_polygons = nullptr;
    int32_t m_polygonCount = 0, m_polygonCapacity = 0;
};

struct GeoWorldNode {
    GeoItem m_node;
    GeoWorldNode* m_nextNode = nullptr;
};

class OcclusionManager {
public:
    // `worldSize`: the largest coordinate (either sign) the world's objects reach.
    explicit OcclusionManager(float worldSize = 65536.0f);
    ~OcclusionManager();
    MIX_RESULT CreateGeometry(GeometryI** geometry);
    // 1 - the transmissions along start..end; 0 and 0 for an empty world.
    MIX_RESULT Query(const MixVector& start, const MixVector& end, float* direct, float* reverb);
    void MarkDirty(GeometryI* geometry);

    GeoTree m_world;
    // Set by every change to the world; the system's update clears it after the channels
    // have re-asked their occlusion.
    bool m_changed = false;
    GeometryI* m_dirty = nullptr;
    GeometryI* m_geometries = nullptr;
    GeoWorldNode* m_nodes = nullptr;
    float m_worldSize;
};

}  // namespace IMixer
