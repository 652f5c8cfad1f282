// The sight build of a bloat: the placements of props and zones whose models carry sight
// solids, filed in a 2-D tree over the map and written as the bloated chunk's tree,
// placement and model bytes.
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Model/Model.h"

namespace {

// A node without children takes this many placements; the next one that is small enough splits it.
// Larger ones stay where they are, so a list can grow past five.
constexpr uint32_t LEAF_ITEMS = 5;
// Each level halves a node; a placement with no area would otherwise go down for ever.
constexpr uint32_t MAX_DEPTH = 32;
// Below this determinant the three planes are close to parallel or share a direction, and their
// meeting point would be far off or undefined.
constexpr float HULL_DET_MIN = 0.01f;
// A corner lies on its own three planes, where the distance is 0 only up to rounding, so the
// inside test needs this slack.
constexpr float HULL_INSIDE = 0.01f;
// With unit axes at right angles the determinant is the scale cubed, so this refuses scales below
// about 0.00215.
constexpr double INVERT_DET_MIN = 1e-8;
// The corner search tries every plane triple of a solid: a model file asking for more
// planes than a wall or a gate has would stall the bloat.
constexpr uint32_t MAX_SOLID_PLANES = 64;

// A convex solid in model space: a point p is inside when nx x + ny y + nz z + d <= 0 holds for
// each plane.
struct Solid {
    uint32_t flags;
    std::vector<float> planes;  // nx, ny, nz, d each
};

// One entry serves every placement that names the model, so its file is read, its hull computed
// and its bytes written at most once. An offset of -1 means not written yet.
struct ModelEntry {
    std::u16string name;
    uint32_t byteOffset = (uint32_t)-1;
    std::vector<Solid> solids;
    std::vector<std::array<float, 3>> hull;
    bool hullDone = false;
    bool usable = true;
};

// Bounds and toModel are unset until Prepare succeeds. The index stays -1 until the record is
// written, which is how a placement listed in several nodes gets a single record.
struct Placement {
    ModelEntry* model;
    float position[3], forward[3], up[3], scale;
    uint32_t key;
    MathRect bounds;
    uint32_t index = (uint32_t)-1;
    float toModel[3][4];
};

// Children come in pairs: both are -1 or both are set. A node with children can still hold items,
// namely those too large to go down.
struct Node {
    int32_t child[2] = {-1, -1};
    uint32_t byteOffset = (uint32_t)-1;
    uint32_t axis;
    float split;
    MathRect rect;
    std::vector<Placement*> items;
};

// Models and placements are held by pointer, so their addresses survive growth of the containers.
// Nodes are held by value and move when the vector grows, hence they are named by index.
struct Build {
    std::unordered_map<std::u16string, std::unique_ptr<ModelEntry>> models;
    std::vector<std::unique_ptr<Placement>> placements;
    std::vector<Node> nodes;
};

ModelEntry* EntryOf(Build* b, const char16_t* name) {
    std::unique_ptr<ModelEntry>& entry = b->models[PropsLowerName(name)];
    // An entry is stored even when its file gives no solids, so a failed load is not repeated for
    // the next placement of that name.
    if (entry) return entry.get();
    entry = std::make_unique<ModelEntry>();
    entry->name = name;
    if (HFile file = ModelLoadCollision(name, nullptr)) {
        Array<uint32_t> flags, counts;
        Array<float> planes;
        ModelReadCollisionPlanes(file, &flags, &counts, &planes);
        HandleClose(HandleOf(file));
        ASSERT_TEXT(flags.Count() == counts.Count(), "flags.Count() == planeCounts.Count()");
        uint64_t at = 0;
        for (uint32_t s = 0; s < flags.Count(); ++s) {
            // A solid with no planes, or one whose planes run past the array, ends the reading;
            // the solids before it are kept. The sum is 64-bit so that a huge count cannot wrap.
            if (!counts[s] || at + 4ull * counts[s] > planes.Count()) break;
            // The mask keeps the two state bits and the two class bits that the queries test.
            entry->solids.push_back({flags[s] & 0xF, std::vector<float>(planes.Ptr() + at,
                                                                        planes.Ptr() + at + 4ull * counts[s])});
            at += 4ull * counts[s];
        }
    }
    return entry.get();
}

void AddPlacement(Build* b, const char16_t* name, const float position[3], const float forward[3],
                  const float up[3], float scale, uint32_t key) {
    Placement* p = new Placement;
    p->model = EntryOf(b, name);
    for (uint32_t k = 0; k < 3; ++k) {
        p->position[k] = position[k];
        p->forward[k] = forward[k];
        p->up[k] = up[k];
    }
    p->scale = scale;
    p->key = key;
    b->placements.emplace_back(p);
}

double Det3(const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// The corners of a solid: the meeting points of its plane triples that lie inside it.
void ComputeHull(ModelEntry* model) {
    // Set before the work, so that a model given up half way is not tried again for its next
    // placement.
    model->hullDone = true;
    for (const Solid& solid : model->solids) {
        const uint32_t n = (uint32_t)solid.planes.size() / 4;
        // At the limit of 64 planes there are 41664 triples, each tested against up to 64 planes.
        if (n > MAX_SOLID_PLANES) {
            LogMsg(LOG_ERROR, u"Sight: a solid of model '%s' has %u planes; the model is left out",
                   model->name.c_str(), n);
            model->usable = false;
            return;
        }
        const float* pl = solid.planes.data();
        bool kept = false;
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j)
                for (uint32_t k = j + 1; k < n; ++k) {
                    const uint32_t idx[3] = {i, j, k};
                    double m[3][3];
                    for (uint32_t r = 0; r < 3; ++r)
                        for (uint32_t c = 0; c < 3; ++c) m[r][c] = pl[4 * idx[r] + c];
                    const double det = Det3(m);
                    if (std::fabs(det) < HULL_DET_MIN) continue;
                    double point[3];
                    // Cramer's rule on n . p = -d: column c is replaced by the -d values. Planes
                    // (1,0,0,-2), (0,1,0,-3) and (0,0,1,-4) have determinant 1 and meet at (2, 3,
                    // 4).
                    for (uint32_t c = 0; c < 3; ++c) {
                        double mc[3][3];
                        for (uint32_t r = 0; r < 3; ++r)
                            for (uint32_t cc = 0; cc < 3; ++cc) mc[r][cc] = cc == c ? -pl[4 * idx[r] + 3] : m[r][cc];
                        point[c] = Det3(mc) / det;
                    }
                    bool inside = true;
                    // Drops meeting points that another plane cuts off: with the face (1,0,0,-1),
                    // a point at x = 2 is at distance 1, over the slack.
                    for (uint32_t q = 0; q < n && inside; ++q)
                        inside = pl[4 * q] * point[0] + pl[4 * q + 1] * point[1] + pl[4 * q + 2] * point[2] +
                                     pl[4 * q + 3] <=
                                 HULL_INSIDE;
                    if (!inside) continue;
                    // Where more than three planes meet the same corner is added repeatedly;
                    // Prepare takes only minima and maxima, so repeats change nothing.
                    model->hull.push_back({(float)point[0], (float)point[1], (float)point[2]});
                    kept = true;
                }
        // A solid without corners, such as one of fewer than three planes, has no bounds to file
        // it by, so the whole model is dropped, its good solids included.
        if (!kept) model->usable = false;
    }
}

// The model-to-world rows of a placement, as models are placed: R = F x U, rows
// (-R.x, R.y, -R.z), (-F.x, F.y, -F.z), (-U.x, U.y, -U.z) times the scale, then the
// position. The default axes (forward (0, 1, 0), up (0, 0, -1)) give the identity.
void ToWorld(const Placement& p, double m[3][4]) {
    const float* f = p.forward;
    const float* u = p.up;
    // The products are taken in double to keep the precision of the float axes. For the default
    // axes R is (-1, 0, 0), which the sign change below turns into (1, 0, 0).
    const double r[3] = {(double)f[1] * u[2] - (double)f[2] * u[1], (double)f[2] * u[0] - (double)f[0] * u[2],
                         (double)f[0] * u[1] - (double)f[1] * u[0]};
    const double* axes[3] = {r, nullptr, nullptr};
    const double fd[3] = {f[0], f[1], f[2]}, ud[3] = {u[0], u[1], u[2]};
    axes[1] = fd;
    axes[2] = ud;
    for (uint32_t row = 0; row < 3; ++row) {
        m[row][0] = -axes[row][0] * p.scale;
        m[row][1] = axes[row][1] * p.scale;
        m[row][2] = -axes[row][2] * p.scale;
        m[row][3] = p.position[row];
    }
}

// The inverse rows; false for a transform without one. Mirrored ones invert as well.
bool Invert(const double m[3][4], float out[3][4]) {
    const double a[3][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
    const double det = Det3(a);
    // Written as a negated greater-than so that a NaN determinant is refused too.
    if (!(std::fabs(det) > INVERT_DET_MIN)) return false;
    double inv[3][3];
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            // The cyclic indices give each cofactor its sign without a separate factor, and
            // swapping r and c transposes them as the inverse requires.
            const uint32_t r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / det;
        }
    for (uint32_t r = 0; r < 3; ++r) {
        for (uint32_t c = 0; c < 3; ++c) out[r][c] = (float)inv[r][c];
        // The inverse translation is minus the inverse rotation and scale applied to the position.
        // With scale 2 at x = 10 the row is 0.5 x - 5, so world 14 becomes model 2.
        out[r][3] = (float)-(inv[r][0] * m[0][3] + inv[r][1] * m[1][3] + inv[r][2] * m[2][3]);
    }
    return true;
}

// Bounds and inverse; false leaves the placement out.
bool Prepare(Placement* p) {
    ModelEntry* model = p->model;
    // Most of the filtering of plain models happens here: one without sight solids never reaches
    // the tree or the output.
    if (model->solids.empty()) return false;
    if (!model->hullDone) ComputeHull(model);
    if (!model->usable) return false;
    double m[3][4];
    ToWorld(*p, m);
    if (!Invert(m, p->toModel)) {
        LogMsgA(LOG_ERROR, "Sight: placement at (%g, %g) has a singular transform; left out", p->position[0],
                p->position[1]);
        return false;
    }
    // Starts inside out so that the first corner sets all four sides. A usable model has at least
    // one corner.
    p->bounds = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const std::array<float, 3>& v : model->hull) {
        // Only x and y are kept, as the tree divides the map in plan; height matters only in the
        // solid tests of a query.
        const float x = (float)(m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2] + m[0][3]);
        const float y = (float)(m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2] + m[1][3]);
        p->bounds = {std::fmin(p->bounds.x0, x), std::fmin(p->bounds.y0, y), std::fmax(p->bounds.x1, x),
                     std::fmax(p->bounds.y1, y)};
    }
    return true;
}

float Area(const MathRect& r) { return (r.x1 - r.x0) * (r.y1 - r.y0); }

int32_t NewNode(Build* b, const MathRect& rect, uint32_t axis) {
    Node node;
    node.rect = rect;
    node.axis = axis;
    node.split = axis == 0 ? (rect.x0 + rect.x1) * 0.5f : (rect.y0 + rect.y1) * 0.5f;
    // This may move the node array, so pointers and references to nodes taken before a call must
    // not be used after it.
    b->nodes.push_back(std::move(node));
    return (int32_t)b->nodes.size() - 1;
}

// The children a placement goes down to along the node's axis: bit 0 child 0, bit 1 child 1.
uint32_t Sides(const Node& node, const Placement* p) {
    const float lo = node.axis == 0 ? p->bounds.x0 : p->bounds.y0;
    const float hi = node.axis == 0 ? p->bounds.x1 : p->bounds.y1;
    // Bounds that just touch the split go to one side. Bounds 10 to 20 give 2 for a split at 10, 1
    // at 20 and 3 at 15.
    if (lo >= node.split) return 2;
    if (hi <= node.split) return 1;
    return 3;
}

void Split(Build* b, int32_t at) {
    // A copy, because the NewNode calls below may move the nodes.
    const MathRect rect = b->nodes[at].rect;
    MathRect low = rect, high = rect;
    if (b->nodes[at].axis == 0) low.x1 = high.x0 = b->nodes[at].split;
    else low.y1 = high.y0 = b->nodes[at].split;
    // The axis alternates by level and is not written to the chunk; the query works it out the
    // same way, so the two must stay in step.
    const uint32_t axis = b->nodes[at].axis ^ 1;
    const int32_t c0 = NewNode(b, low, axis), c1 = NewNode(b, high, axis);
    // Taken only after both children exist; adding to their item lists does not move the node
    // array.
    Node& node = b->nodes[at];
    node.child[0] = c0;
    node.child[1] = c1;
    // The items move down without Insert's area test, so a large early placement can end up deeper
    // than an equal one added later. The tree depends on the order of insertion.
    for (Placement* p : node.items) {
        const uint32_t sides = Sides(node, p);
        if (sides & 1) b->nodes[c0].items.push_back(p);
        if (sides & 2) b->nodes[c1].items.push_back(p);
    }
    b->nodes[at].items.clear();
}

void Insert(Build* b, int32_t at, Placement* p, uint32_t depth) {
    Node* node = &b->nodes[at];
    // In a node of 1000 x 1000 a placement goes down only up to an area of 250000: one of 500 x
    // 500 does, one of 600 x 600 stays and is met by each query that visits the node.
    const bool goDown = (node->child[0] >= 0 || node->items.size() >= LEAF_ITEMS) &&
                        Area(p->bounds) <= Area(node->rect) * 0.25f && depth < MAX_DEPTH;
    if (!goDown) {
        node->items.push_back(p);
        return;
    }
    // Split may move the nodes and leave the pointer above dangling, so the lines below index the
    // array again.
    if (node->child[0] < 0) Split(b, at);
    const uint32_t sides = Sides(b->nodes[at], p);
    const int32_t c0 = b->nodes[at].child[0], c1 = b->nodes[at].child[1];
    if (sides & 1) Insert(b, c0, p, depth + 1);
    if (sides & 2) Insert(b, c1, p, depth + 1);
}

// Depth first, the second child before the first.
template <typename F>
void Walk(Build* b, int32_t at, F visit) {
    // A node is visited before its children, so when offsets are handed out in this order a child
    // lies after its parent, as the import demands.
    visit(b->nodes[at]);
    if (b->nodes[at].child[1] >= 0) Walk(b, b->nodes[at].child[1], visit);
    if (b->nodes[at].child[0] >= 0) Walk(b, b->nodes[at].child[0], visit);
}

void Put32(Array<uint8_t>* out, uint32_t v) { ByteStoreLe32(out->AddRaw(4), v); }
void PutF32(Array<uint8_t>* out, float v) { ByteStoreLeF32(out->AddRaw(4), v); }

void WriteModel(ModelEntry* model, Array<uint8_t>* out) {
    ASSERT_TEXT(model->solids.size(), "model.solids.Count()");
    model->byteOffset = out->Count();
    Put32(out, (uint32_t)model->solids.size());
    // Solid offsets count from the start of all model bytes, not of this model. For a first model
    // of two solids with six planes each, the table ends at 12, the solids start at 12 and 116,
    // and the model ends at 220.
    uint32_t at = model->byteOffset + 4 + 4 * (uint32_t)model->solids.size();
    for (const Solid& solid : model->solids) {
        Put32(out, at);
        at += 8 + 4 * (uint32_t)solid.planes.size();
    }
    for (const Solid& solid : model->solids) {
        ASSERT_TEXT(solid.planes.size(), "solid.planes.Count()");
        Put32(out, solid.flags);
        Put32(out, (uint32_t)solid.planes.size() / 4);
        for (float v : solid.planes) PutF32(out, v);
    }
}

}  // namespace

void SightBuild(PropsSet* props, ZnZones* zones, const MathRect& rect, Array<uint8_t>* nodes,
                Array<uint8_t>* placements, Array<uint8_t>* models) {
    Build b;
    if (props) {
        Array<PropsListEntry> list;
        PropsList(props, &list);
        for (uint32_t i = 0; i < list.Count(); ++i)
            if (const PropsListEntry& e = list[i]; !(e.flags & PROPS_FLAG_NO_SIGHT))
                AddPlacement(&b, e.modelName, e.position, e.forward, e.up, e.scale, e.key);
    }
    if (zones) {
        Array<ZnPlacement> list;
        ZnGetPlacements(zones, 1, 1, &list);
        // Zone placements are given the default forward axis and no key, so their state cannot be
        // switched.
        static const float FORWARD[3] = {0, 1, 0};
        for (uint32_t i = 0; i < list.Count(); ++i)
            AddPlacement(&b, list[i].modelName, list[i].position, FORWARD, list[i].up, list[i].scale, SIGHT_NO_KEY);
    }
    // The root must be node 0, and its axis 0 is the one the query starts with.
    NewNode(&b, rect, 0);
    // A placement that Prepare refuses stays in the list but in no node, so the walks below never
    // write it.
    for (const std::unique_ptr<Placement>& p : b.placements)
        if (Prepare(p.get())) Insert(&b, 0, p.get(), 0);

    // The four walks each need numbers from the one before: a placement stores its model's offset,
    // a node its placements' indices, and a child link the child's offset.
    Walk(&b, 0, [&](Node& node) {
        for (Placement* p : node.items)
            if (p->model->byteOffset == (uint32_t)-1) WriteModel(p->model, models);
    });
    Walk(&b, 0, [&](Node& node) {
        for (Placement* p : node.items) {
            if (p->index != (uint32_t)-1) continue;
            ASSERT_TEXT(placements->Count() % SIGHT_PLACEMENT_BYTES == 0,
                        "buffer->Count() % sizeof(StPlacement) == 0");
            ASSERT_TEXT(p->model->byteOffset != (uint32_t)-1, "placement.model->byteOffset != (unsigned)-1");
            // The index follows from the bytes already written: at 112 bytes the next record is
            // number 2. A record is 4 + 48 + 4 = 56 bytes.
            p->index = placements->Count() / SIGHT_PLACEMENT_BYTES;
            Put32(placements, p->model->byteOffset);
            for (uint32_t k = 0; k < 12; ++k) PutF32(placements, p->toModel[k / 4][k % 4]);
            Put32(placements, p->key);
        }
    });
    Walk(&b, 0, [&](Node& node) {
        ASSERT_TEXT(node.byteOffset == (uint32_t)-1, "node->byteOffset == (unsigned)-1");
        node.byteOffset = nodes->Count();
        // Room for the two child offsets, which are known only after the walk. A 0 left here means
        // no child, which is unambiguous because the root is at 0 and is nobody's child.
        Put32(nodes, 0);
        Put32(nodes, 0);
        PutF32(nodes, node.split);
        Put32(nodes, (uint32_t)node.items.size());
        for (Placement* p : node.items) {
            ASSERT_TEXT(p->index != (uint32_t)-1, "node.models[i]->index != (unsigned)-1");
            Put32(nodes, p->index);
        }
    });
    Walk(&b, 0, [&](Node& node) {
        ASSERT_TEXT(node.byteOffset != (uint32_t)-1, "node->byteOffset != (unsigned)-1");
        // Fills in the child offsets now that each node has its place.
        for (uint32_t c = 0; c < 2; ++c)
            if (node.child[c] >= 0) ByteStoreLe32(nodes->Ptr() + node.byteOffset + 4 * c, b.nodes[node.child[c]].byteOffset);
    });
}
