// The line-of-sight queries: a descent of the tree along the segment, each placement met
// tested once per query against the solids of its model in model space. The descent splits
// the segment to choose the children, but a placement is tested with the whole segment: it
// may be listed on both sides of a split and is tested only where it is met first.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Map/Sight/Sight.h"

namespace {

constexpr float CLIP_EPSILON = 1e-8f;

struct Segment {
    float a[3], b[3];
};

struct Query {
    SightSet* sight;
    const float* from;
    const float* to;
    uint32_t mask;
    float radius;
    float fraction;
};

float PlaneDistance(const uint8_t* plane, const float p[3], float grow) {
    return ByteLoadLeF32(plane) * p[0] + ByteLoadLeF32(plane + 4) * p[1] + ByteLoadLeF32(plane + 8) * p[2] +
           ByteLoadLeF32(plane + 12) - grow;
}

// The fraction along A to B where it enters the solid, or a negative value when it does
// not. A segment that starts inside is not blocked by a ray; a sphere starting within the
// radius is blocked at once.
float Clip(const uint8_t* planes, uint32_t count, const float a[3], const float b[3], float radius) {
    const bool swept = radius > 0;
    float enter = -1.0f, leave = 1.0f;
    bool startOutside = false, endOutside = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* plane = planes + 16 * i;
        const float da = PlaneDistance(plane, a, swept ? radius : 0.0f);
        const float db = PlaneDistance(plane, b, swept ? radius : 0.0f);
        if (da > 0) {
            if (db > 0) return -1.0f;
            startOutside = true;
        }
        if (!(da < 0 && db < 0) && da != db) {
            if (da > db) enter = std::max(enter, (da - CLIP_EPSILON) / (da - db));
            else if (!swept) leave = std::min(leave, (da + CLIP_EPSILON) / (da - db));
        }
        if (db > 0) endOutside = true;
    }
    if (!startOutside) return swept ? 0.0f : -1.0f;
    if ((enter >= leave && endOutside) || enter <= -1.0f) return -1.0f;
    return std::max(enter, 0.0f);
}

void Transform(const float rows[3][4], const float p[3], float out[3]) {
    for (uint32_t r = 0; r < 3; ++r) out[r] = rows[r][0] * p[0] + rows[r][1] * p[1] + rows[r][2] * p[2] + rows[r][3];
}

void TestPlacements(Query* q, const uint8_t* node) {
    SightSet* sight = q->sight;
    const SightData* data = sight->data;
    const uint32_t count = ByteLoadLe32(node + 12);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = ByteLoadLe32(node + 16 + 4 * i);
        if (sight->stamps[index] == sight->queryCounter) continue;
        sight->stamps[index] = sight->queryCounter;
        const StPlacement& placement = data->placements[index];
        float a[3], b[3];
        Transform(placement.rows, q->from, a);
        Transform(placement.rows, q->to, b);
        const uint8_t* model = data->models.data() + placement.model;
        const uint32_t state = sight->states[index];
        for (uint32_t k = 0, solids = ByteLoadLe32(model); k < solids; ++k) {
            const uint8_t* solid = data->models.data() + ByteLoadLe32(model + 4 + 4 * k);
            const uint32_t flags = ByteLoadLe32(solid);
            if (!(flags & q->mask & SIGHT_SOLID_CLASSES)) continue;
            if ((flags & SIGHT_SOLID_STATE1) && state != 1) continue;
            if ((flags & SIGHT_SOLID_STATE2) && state != 2) continue;
            const float f = Clip(solid + 8, ByteLoadLe32(solid + 4), a, b, q->radius);
            if (f >= 0) q->fraction = std::min(q->fraction, f);
        }
    }
}

Segment Part(const Segment& s, float from, float to) {
    Segment out;
    for (uint32_t k = 0; k < 3; ++k) {
        out.a[k] = s.a[k] + from * (s.b[k] - s.a[k]);
        out.b[k] = s.a[k] + to * (s.b[k] - s.a[k]);
    }
    return out;
}

// Depth first with a stack: the tree's depth comes from the file. A swept sphere that
// reaches across a split goes down both sides whole, so that no solid within the radius
// of a deeper split is missed.
void Descend(Query* q, const Segment& whole) {
    struct Item {
        uint32_t node;
        uint32_t axis;
        Segment s;
    };
    const std::vector<uint8_t>& nodes = q->sight->data->nodes;
    std::vector<Item> stack;
    stack.push_back({0, 0, whole});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        const uint8_t* node = nodes.data() + item.node;
        TestPlacements(q, node);
        const uint32_t child[2] = {ByteLoadLe32(node), ByteLoadLe32(node + 4)};
        const float split = ByteLoadLeF32(node + 8);
        const float d0 = item.s.a[item.axis] - split, d1 = item.s.b[item.axis] - split;
        const float r = q->radius > 0 ? q->radius : 0.0f;
        const uint32_t axis = item.axis ^ 1;
        auto push = [&](uint32_t c, const Segment& s) {
            if (child[c]) stack.push_back({child[c], axis, s});
        };
        if (d0 > r && d1 > r) {
            push(1, item.s);
        } else if (d0 <= -r && d1 <= -r) {
            push(0, item.s);
        } else if (r > 0) {
            push(0, item.s);
            push(1, item.s);
        } else {
            const float t = d0 / (d0 - d1);
            const Segment lowFirst = Part(item.s, 0, t), highLast = Part(item.s, t, 1);
            if (d0 < d1) {
                push(1, highLast);
                push(0, lowFirst);
            } else {
                push(1, lowFirst);
                push(0, highLast);
            }
        }
    }
}

}  // namespace

int SightTest(SightSet* sight, const float from[3], const float to[3], uint32_t mask, float* fraction, float radius) {
    ASSERT_TEXT(sight, "sight");
    ASSERT(fraction);
    *fraction = 1.0f;
    if (!sight->data || sight->data->nodes.empty()) return 0;
    ++sight->queryCounter;
    Query q = {sight, from, to, mask ? mask : SIGHT_SOLID_CLASS_DEFAULT, radius, 1.0f};
    Segment whole;
    for (uint32_t k = 0; k < 3; ++k) {
        whole.a[k] = from[k];
        whole.b[k] = to[k];
    }
    Descend(&q, whole);
    *fraction = q.fraction;
    return q.fraction < 1.0f ? 1 : 0;
}

void SightSetPlacementState(SightSet* sight, uint32_t key, uint32_t state) {
    ASSERT_TEXT(sight, "sight");
    if (!sight->data) return;
    auto it = sight->data->keys.find(key);
    if (it != sight->data->keys.end()) sight->states[it->second] = state;
}
