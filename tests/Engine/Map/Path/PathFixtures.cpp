/*
 * Builds path data by hand, encodes it with the content tool's writer and imports the bytes, so
 * tests run on paths that went through the real import. The plane builders fill trapezoids,
 * neighbour links and the query graph; these refer to each other by index, so reordering one list
 * means renumbering the others.
 */
#include "PathFixtures.h"

#include "Engine/Map/Path/Path.h"

static const uint32_t s_guid[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};

// Top comes before bottom, and y grows upward. Neighbour links and portals keep their defaults
// until a builder sets them.
CntPathTrapezoid PathFxTrapezoid(float topY, float bottomY, float topLeftX, float topRightX, float bottomLeftX,
                                 float bottomRightX) {
    CntPathTrapezoid t;
    t.topY = topY;
    t.bottomY = bottomY;
    t.topLeftX = topLeftX;
    t.topRightX = topRightX;
    t.bottomLeftX = bottomLeftX;
    t.bottomRightX = bottomRightX;
    return t;
}

CntPathMap PathFxRectPlane(float x0, float y0, float x1, float y1) {
    CntPathMap m;
    m.seeds = {{(x0 + x1) / 2, (y0 + y1) / 2}};
    m.trapezoids = {PathFxTrapezoid(y1, y0, x0, x1, x0, x1)};
    m.rootKind = 2;
    m.sinks = {0};
    return m;
}

CntPathMap PathFxHolePlane() {
    CntPathMap m;
    m.seeds = {{50, 50}};
    m.vertices = {{0, 300}, {0, 0}, {300, 300}, {300, 0}, {100, 200}, {100, 100}, {200, 200}, {200, 100}};
    m.trapezoids = {PathFxTrapezoid(100, 0, 0, 300, 0, 300), PathFxTrapezoid(200, 100, 0, 100, 0, 100),
                    PathFxTrapezoid(200, 100, 200, 300, 200, 300), PathFxTrapezoid(300, 200, 0, 300, 0, 300)};
    // Links are stored on both sides: 0 names 1 and 2 above it, and each of them names 0 below.
    m.trapezoids[0].above[0] = 1;
    m.trapezoids[0].above[1] = 2;
    m.trapezoids[1].above[0] = 3;
    m.trapezoids[1].below[0] = 0;
    m.trapezoids[2].above[0] = 3;
    m.trapezoids[2].below[0] = 0;
    m.trapezoids[3].below[0] = 1;
    m.trapezoids[3].below[1] = 2;
    m.sinks = {0, 1, 2, 3};
    // The outer top and bottom, the outer left and right sides, then the hole.
    m.rootKind = 1;
    // A Y node holds a vertex, then the children above and below; an X node holds two vertices,
    // then left and right. Plain child numbers are X nodes. For (150, 150) the path is Y0, Y1, X0,
    // X2, Y2, Y3, X1, X3 and then none: the hole.
    m.yNodes = {{0, CNT_PATH_NONE, CNT_PATH_Y + 1},
                {1, 0, CNT_PATH_NONE},
                {4, CNT_PATH_SINK + 3, CNT_PATH_Y + 3},
                {5, 1, CNT_PATH_SINK + 0}};
    m.xNodes = {{0, 1, CNT_PATH_NONE, 2},
                {4, 5, CNT_PATH_SINK + 1, 3},
                {2, 3, CNT_PATH_Y + 2, CNT_PATH_NONE},
                {6, 7, CNT_PATH_NONE, CNT_PATH_SINK + 2}};
    return m;
}

CntPathMap PathFxTwoCellPlane(uint8_t rootKind) {
    CntPathMap m;
    m.rootKind = rootKind;
    m.sinks = {0, 1};
    // Any value but 1 fills the X node, yet rootKind is stored as given.
    if (rootKind == 1) {
        m.vertices = {{50, 50}};
        m.trapezoids = {PathFxTrapezoid(100, 50, 0, 100, 0, 100), PathFxTrapezoid(50, 0, 0, 100, 0, 100)};
        m.trapezoids[0].below[0] = 1;
        m.trapezoids[1].above[0] = 0;
        m.yNodes = {{0, CNT_PATH_SINK + 0, CNT_PATH_SINK + 1}};
    } else {
        m.vertices = {{50, 100}, {50, 0}};
        m.trapezoids = {PathFxTrapezoid(100, 0, 0, 50, 0, 50), PathFxTrapezoid(100, 0, 50, 100, 50, 100)};
        m.xNodes = {{0, 1, CNT_PATH_SINK + 0, CNT_PATH_SINK + 1}};
    }
    return m;
}

CntPathData PathFxPortalData() {
    CntPathData d;
    d.startPoints = {{10, 10}};
    CntPathMap a = PathFxRectPlane(0, 0, 100, 100);
    a.trapezoids[0].portalRight = 0;
    a.references = {0};
    // Both sides carry id 7; the third number is the index of the plane across the portal.
    a.portals = {{1, 0, 1, 7, 0}};
    CntPathMap b = PathFxRectPlane(100, 0, 200, 100);
    b.trapezoids[0].portalLeft = 0;
    b.references = {0};
    b.portals = {{1, 0, 0, 7, 0}};
    d.maps = {a, b};
    d.props = {0, 42};
    return d;
}

CntPathData PathFxData(CntPathMap plane) {
    CntPathData d;
    d.maps = {std::move(plane)};
    d.props = {0};
    return d;
}

std::vector<uint8_t> PathFxBytes(const CntPathData& data) {
    CntBytes out;
    CntPathBloatedEncode(data, &out);
    return out.Data();
}

PathState* PathFxImport(const CntPathData& data) {
    std::vector<uint8_t> bytes = PathFxBytes(data);
    return PathDataImport(s_guid, (uint32_t)bytes.size(), bytes.data(), nullptr);
}

PathFxPath::~PathFxPath() {
    // The path is null after a failed import.
    if (path) PathFree(path);
}
