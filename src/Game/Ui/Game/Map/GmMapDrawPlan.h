// What the map view draws in a frame, in order, with each layer's colour: the parchment, the
// detail chunks and the satellite layer cross-faded by the detail amount d, the frontier, the
// fog overlay, the clouds, the trail and the edge fade, split into batches (one device draw
// each); and which position marker the frame shows with what alpha. Pure: any thread.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t GM_MAP_LAYER_PARCHMENT = 0;
constexpr uint32_t GM_MAP_LAYER_SATELLITE = 1;
constexpr uint32_t GM_MAP_LAYER_CHUNK = 2;
constexpr uint32_t GM_MAP_LAYER_FRONTIER = 3;
constexpr uint32_t GM_MAP_LAYER_FOG = 4;
constexpr uint32_t GM_MAP_LAYER_CLOUD_SINGLE = 5;
constexpr uint32_t GM_MAP_LAYER_CLOUD_DOUBLE = 6;
constexpr uint32_t GM_MAP_LAYER_TRAIL = 7;
constexpr uint32_t GM_MAP_LAYER_EDGE = 8;
constexpr uint32_t GM_MAP_LAYER_BATCH_END = 9;  // closes a batch
constexpr uint32_t GM_MAP_LAYERS = 10;

constexpr uint32_t GM_MAP_MARKER_A = 0;
constexpr uint32_t GM_MAP_MARKER_B = 1;
constexpr uint32_t GM_MAP_MARKER_NONE = 2;

// A visible chunk with a model, and the fade-in time it has left.
struct GmMapDrawChunk {
    uint32_t column, row;
    float fade;
};

struct GmMapDrawInput {
    float detail;        // 0..1
    float transparency;  // 0..1: the view's overall opacity
    const GmMapDrawChunk* chunks;
    uint32_t chunkCount;
    uint32_t frontierCount;
    bool clouds;
    bool trail;
    bool markerASet;
};

struct GmMapDrawItem {
    uint32_t layer;
    uint32_t index;   // the chunk's index in the input, the frontier model's; else 0
    uint32_t colour;  // ARGB
};

struct GmMapDrawPlan {
    std::vector<GmMapDrawItem> items;  // keeps its storage from frame to frame
    uint32_t marker = GM_MAP_MARKER_NONE;
    uint8_t markerAlpha = 0;
};

// Rebuilds plan->items and the marker choice for one frame.
void GmMapViewPlanDraw(const GmMapDrawInput& in, GmMapDrawPlan* plan);
