// The canvas's state, shared by its two files (input and notifications; the per-frame work).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "Game/Ui/Game/Compass/CompassCanvas.h"
#include "Game/Ui/Game/Compass/CompassFlag.h"

constexpr float COMPASS_PING_SECONDS = 3.0f;
constexpr float COMPASS_KNOT_SECONDS = 5.0f;
constexpr float COMPASS_RIBBON_HALF_WIDTH = 1.92f;
constexpr int32_t COMPASS_PATH_KEY = -1;

struct CompassKnot {
    uint32_t time;  // ms when the knot becomes visible
    float age;      // s
    float x, y;     // world
};

struct CompassStroke {
    uint32_t colour;
    std::vector<CompassKnot> knots;
};

struct CompassPing {
    float age;
    uint32_t agent;  // 0: a fixed position
    uint32_t colour;
    float x, y;
    bool follows;
    uintptr_t sound;  // 0: none
    ICompass::Vec2 frame;
    CompassPingLook look;
};

struct CompassFlagIcon {
    bool shown;
    bool onMarker;
    float x, y;
    ICompass::Vec2 frame;
};

struct CompassRibbonVertex {
    ICompass::Vec2 pos;
    float u, v;
    uint32_t colour;
};

using CompassStrokeKey = std::pair<int32_t, int32_t>;

class CCompassCanvas {
public:
    ~CCompassCanvas();  // stops the pings' sounds
    uint32_t m_frameId = 0;
    ICompass::Rect m_rect{};
    CompassFlagIcon m_flags[AI_COMMAND_FLAGS] = {};
    std::deque<int32_t> m_freeStrokeIds;
    int32_t m_nextStrokeId = 8;
    int32_t m_currentStroke = 0;
    bool m_drawing = false;
    uint32_t m_lastKnotTime = 0;
    uint32_t m_lastUpdateTime = 0;
    std::vector<CompassPing> m_pings;
    std::map<CompassStrokeKey, CompassStroke> m_strokes;
    std::vector<std::pair<int32_t, int32_t>> m_sendQueue;
    int32_t m_sendCountdown = (int32_t)COMPASS_SEND_MS;
    ICompass::Vec2 m_centre{0, 0};
    ICompass::Vec2 m_rotation{0, 1};
    std::vector<CompassRibbonVertex> m_vertices;
    std::vector<uint32_t> m_indices;  // a long drawing passes 65535 vertices

    ICompass::Vec2 ToWorld(ICompass::Vec2 point) const { return ICompass::FrameToWorld(m_rect, point, m_centre, m_rotation); }
    void AddPing(uint32_t agent, uint32_t colour, float x, float y, bool follows);
    void QueueCell(float x, float y);
    void ReleaseStrokeId(int32_t id) { m_freeStrokeIds.push_back(id); }
    void UpdatePings(float dt, bool* removed);
    void UpdateFlags();
    void UpdateStrokes(uint32_t now, float dt);
    void SendKnots(uint32_t elapsedMs);
    void BuildRibbon(const std::vector<ICompass::Vec2>& points, const std::vector<float>& intensities, uint32_t colour);
};

