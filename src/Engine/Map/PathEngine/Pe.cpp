/*
 * Answers path, movement and altitude queries through an outside library, using one agent shape
 * and at most one mesh per holder. PeCreate loads the library and makes the engine and shape,
 * PeLoadMesh then replaces the mesh, and PeDestroy takes everything down. A mesh exists only where
 * there is an engine, so the queries test the mesh alone. They turn float points into mesh
 * positions with Probe and stop at a cell of -1.
 */
#include "Engine/Map/PathEngine/Pe.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Platform/PathEngine/PeLib.h"

namespace {

// The agent's footprint on the mesh: a flattened hexagon.
constexpr int32_t PE_SHAPE[] = {0, 10, 10, 3, 10, -3, 0, -10, -10, -3, -10, 3};

// Either text may be null, and a null must not reach a %s.
int32_t LogPathError(PeLibErrorHandler*, const char* type, const char* description) {
    LogMsgA(LOG_ERROR, "Path error (%s): %s", type ? type : "", description ? description : "");
    return 0;
}

void ReleaseMesh(PeHolder* holder) {
    if (!holder->mesh) return;
    holder->engine->ReleaseMesh(holder->mesh);
    holder->mesh = nullptr;
}

PeLibPosition Probe(const PeHolder* holder, int32_t x, int32_t y) {
    return holder->engine->PositionFor3D(holder->mesh, x, y, PE_PROBE_HEIGHT);
}
PeLibPosition Probe(const PeHolder* holder, const PePosition& p) {
    return Probe(holder, MathRoundToInt(p.x), MathRoundToInt(p.y));
}

// Points beyond maxCount are dropped silently, so a full array means the result may have been cut
// short.
void Emit(int32_t x, int32_t y, uint32_t maxCount, uint32_t* count, PePosition* points) {
    if (*count < maxCount) points[(*count)++] = {(float)x, (float)y, 0, 0};
}

int32_t Sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Where the leg from a to b meets the line of the edge, truncated to whole units and, when
// that lands on or past the edge, one unit back towards the leg's start; the leg's start
// when the two are parallel.
void Contact(const PeLibPosition& a, int32_t bx, int32_t by, const int32_t edge[4], int32_t* cx, int32_t* cy) {
    const double dx = bx - a.x, dy = by - a.y;
    const double ex = edge[2] - edge[0], ey = edge[3] - edge[1];
    const double denominator = dx * ey - dy * ex;
    if (denominator == 0.0) {
        *cx = a.x;
        *cy = a.y;
        return;
    }
    // With a leg from (0, 0) to (10, 0) and an edge from (5, -10) to (5, 10), t is 100 / 200 = 0.5
    // and the contact (5, 0) lies on the edge. Its side is 0 and the start's is 1, so it steps
    // back to (4, 0).
    const double t = ((edge[0] - a.x) * ey - (edge[1] - a.y) * ex) / denominator;
    *cx = (int32_t)(a.x + t * dx);
    *cy = (int32_t)(a.y + t * dy);
    auto side = [&](int32_t px, int32_t py) {
        return Sign((int64_t)(edge[2] - edge[0]) * (py - edge[1]) - (int64_t)(edge[3] - edge[1]) * (px - edge[0]));
    };
    if (side(*cx, *cy) != side(a.x, a.y)) {
        *cx -= Sign((int64_t)(bx - a.x));
        *cy -= Sign((int64_t)(by - a.y));
    }
}

}  // namespace

PeHolder* PeCreate() {
    // All members start null, so PeDestroy can take down a holder whose setup stopped at any step.
    PeHolder* holder = new PeHolder{};
    holder->module = PeLibLoadLibrary(PE_LIB_NAME);
    PeLibEntry entry = holder->module ? PeLibGetEntry(holder->module, PE_LIB_ENTRY_ORDINAL) : nullptr;
    if (!entry) return holder;
    // The engine is given this pointer, so the handler is kept until PeDestroy.
    holder->handler = new PeLibErrorHandler{LogPathError};
    holder->engine = entry(holder->handler);
    if (holder->engine) holder->shape = holder->engine->NewShape(6, PE_SHAPE);
    return holder;
}

bool PeLoadMesh(PeHolder* holder, uint32_t bytes, const void* data) {
    ASSERT_TEXT(data || !bytes, "data");
    // The old mesh goes first, so a failed load leaves the holder with no mesh rather than the
    // previous one.
    ReleaseMesh(holder);
    if (!bytes || !holder->engine) return true;
    holder->mesh = holder->engine->LoadMesh("tok", static_cast<const char*>(data), bytes, nullptr);
    if (!holder->mesh) return false;
    // Both preparations are made for the holder's shape, the same one the path and movement
    // queries pass.
    holder->engine->GenerateCollisionPreprocess(holder->mesh, holder->shape);
    holder->engine->GeneratePathfindPreprocess(holder->mesh, holder->shape);
    return true;
}

PeHolder* PeCreateFromMesh(uint32_t bytes, const void* data) {
    PeHolder* holder = PeCreate();
    if (PeLoadMesh(holder, bytes, data)) return holder;
    PeDestroy(holder);
    return nullptr;
}

void PeDestroy(PeHolder* holder) {
    // The mesh and shape are released through the engine, whose code lives in the library, so the
    // library must be unloaded after them.
    if (holder->engine) {
        ReleaseMesh(holder);
        if (holder->shape) holder->engine->ReleaseShape(holder->shape);
    }
    delete holder->handler;
    if (holder->module) PeLibFreeLibrary(holder->module);
    delete holder;
}

int PeIsLoaded(const PeHolder* holder) { return holder->mesh ? 1 : 0; }

int PeQueryAltitude(const PeHolder* holder, const PePosition& position, float* altitude) {
    *altitude = 0.0f;
    if (!holder->mesh) return 0;
    const PeLibPosition at = Probe(holder, position);
    if (at.cell == -1) return 0;
    *altitude = -(float)holder->engine->HeightAt(holder->mesh, at);
    return 1;
}

void PeFindPath(const PeHolder* holder, const PePosition& from, const PePosition& to, uint32_t smooth,
                uint32_t maxCount, uint32_t* count, PePosition* points) {
    *count = 0;
    if (!holder->mesh) return;
    const PeLibInterface* e = holder->engine;
    const PeLibPosition start = Probe(holder, from);
    const PeLibPosition end = Probe(holder, to);
    if (start.cell == -1 || end.cell == -1) return;
    PeLibPath* path = e->FindShortestPath(holder->mesh, holder->shape, start, end);
    if (!path) return;
    if (smooth) {
        PeLibPath* curved = e->GenerateCurvedPath(holder->mesh, holder->shape, path, 0, 0, 0, PE_CURVE_SECTION_LENGTH,
                                                  PE_CURVE_TURN_RATIO_1, PE_CURVE_TURN_RATIO_2);
        // Only one path is held at a time: a curved one replaces the shortest path, which is
        // released here, and without one the shortest path is used as it is.
        if (curved) {
            e->ReleasePath(path);
            path = curved;
        }
    }
    const uint32_t size = e->PathSize(path);
    for (uint32_t i = 0; i < size; ++i) {
        const PeLibPosition p = e->PathPosition(path, i);
        Emit(p.x, p.y, maxCount, count, points);
    }
    e->ReleasePath(path);
}

void PeMoveAlong(const PeHolder* holder, const PePosition& start, float vx, float vy, uint32_t stopAtContact,
                 uint32_t maxCount, uint32_t* count, PePosition* points) {
    *count = 0;
    if (!holder->mesh) return;
    PeLibPosition at = Probe(holder, start);
    float mx = vx, my = vy;
    for (uint32_t leg = 0; leg < PE_MOVE_LEGS && at.cell != -1; ++leg) {
        const int32_t ex = MathRoundToInt((float)at.x + mx), ey = MathRoundToInt((float)at.y + my);
        int32_t edge[4] = {0, 0, 0, 0};
        if (!holder->engine->FirstCollision(holder->mesh, holder->shape, at, ex, ey, edge)) {
            Emit(ex, ey, maxCount, count, points);
            return;
        }
        int32_t cx = 0, cy = 0;
        Contact(at, ex, ey, edge, &cx, &cy);
        Emit(cx, cy, maxCount, count, points);
        if (stopAtContact) return;
        // The rest of the way slides along the edge: the movement projected on it.
        const float dx = (float)(edge[2] - edge[0]), dy = (float)(edge[3] - edge[1]);
        const float length2 = dx * dx + dy * dy;
        // The leg's whole movement is projected: (10, 0) on an edge running (20, 20) gives 200 /
        // 800 = 0.25 and so (5, 5). An edge of zero length gives no movement instead of a division
        // by zero.
        const float along = length2 > 0.0f ? (mx * dx + my * dy) / length2 : 0.0f;
        mx = along * dx;
        my = along * dy;
        // The next leg needs a mesh position of its own; if the contact has none, the loop ends
        // with the points found so far.
        at = Probe(holder, cx, cy);
    }
}
