// Pings, drawings and flags of the compass. Strokes are keyed by {owner, stroke id}; owner 0
// is the local player and {-1, -1} the path. Knots fade over five seconds; a received knot
// appears 25 ms after the one before it, so a drawing replays at the pace it was drawn.
#include "Game/Ui/Game/Compass/CompassCanvasInt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Ui/Game/Compass/CompassFlag.h"

using ICompass::Vec2;

namespace {

// Holds the pings, strokes and flag icons of one compass, and turns local input into drawing and
// flag requests. A local stroke is shown at once from its own knots, while rounded cells of it
// collect in m_sendQueue until SendKnots sends them under m_currentStroke; that is why a new
// stroke must wait for an empty queue. Received cells enter the same stroke map with later
// appearance times. Flags take a longer path: placing or removing one only sends a request, and
// the icon changes when CompassCanvasShowFlag is called. Positions are kept in world units and
// mapped to the frame with the canvas's current centre and rotation.
constexpr float INF = std::numeric_limits<float>::infinity();

// Rounding makes the sent position coarser than the local one: 150 world units become cell 2,
// which a receiver shows at 192.
int32_t CompassCellOf(float world) {
    // Half away from zero, and kept in the wire's signed 16 bits.
    float cell = std::round(world / COMPASS_CELL);
    // The negated comparison also catches NaN, which would otherwise reach the integer conversion,
    // where its result is undefined.
    if (!(cell > -32768.0f)) cell = -32768.0f;
    if (cell > 32767.0f) cell = 32767.0f;
    return (int32_t)cell;
}

// Positive infinity in both coordinates is the mark for "no flag"; CompassCanvasRemoveFlags sends
// the same value.
bool CompassIsNoFlag(const AvPosition& p) { return std::isinf(p.x) && p.x > 0 && std::isinf(p.y) && p.y > 0; }

}  // namespace

// --- Creation --------------------------------------------------------------------------------

CCompassCanvas* CompassCanvasCreate(uint32_t frameId, const ICompass::Rect& rect) {
    CCompassCanvas* canvas = new CCompassCanvas;
    canvas->m_frameId = frameId;
    canvas->m_rect = rect;
    // Ids are taken from the front, so the first stroke gets 7 and the next free one is 6.
    for (int32_t id = 7; id >= 0; --id) canvas->m_freeStrokeIds.push_back(id);
    canvas->m_lastUpdateTime = ICompass::ReadTimeMs();
    // Flags placed before the compass existed (a map change, a layout) show at once.
    Vec2 party = ICompass::ReadPartyFlag();
    // The icon's frame position starts at zero here, since no centre or rotation has been handed
    // over yet.
    if (!std::isinf(party.x) || !std::isinf(party.y)) canvas->m_flags[0] = {true, false, party.x, party.y, {}};
    for (uint32_t row = 1; row < AI_COMMAND_FLAGS; ++row) {
        Vec2 flag;
        // The first row that cannot be read ends the search; later rows are not tried.
        if (!ICompass::ReadHeroFlag(row, &flag)) break;
        if (!std::isinf(flag.x) || !std::isinf(flag.y)) canvas->m_flags[row] = {true, false, flag.x, flag.y, {}};
    }
    return canvas;
}

void CompassCanvasSetRect(CCompassCanvas* canvas, const ICompass::Rect& rect) { canvas->m_rect = rect; }

void CompassCanvasFree(CCompassCanvas* canvas) { delete canvas; }

CCompassCanvas::~CCompassCanvas() {
    // A ping's sound is tied to the ping, so those still alive must be stopped before their
    // handles are lost.
    for (const CompassPing& ping : m_pings) ICompass::StopSound(ping.sound);
}

bool CompassCanvasContains(const CCompassCanvas* canvas, Vec2 point) {
    return ICompass::InsideDisc(canvas->m_rect, point);
}

// --- Pings -----------------------------------------------------------------------------------

namespace {

// The wave widens once a second and fades as it does; after the first second it widens
// more slowly, and in the last second the dot fades with it.
CompassPingLook CompassPingLookAt(const CompassPing& ping, Vec2 centre, Vec2 rotation) {
    // The phase restarts every second. At age 0.5 the fade is 1 - 0.25 = 0.75, so a full alpha of
    // 255 gives a wave alpha of 191.
    float phase = std::fmod(ping.age, 1.0f);
    float fade = 1.0f - phase * phase;
    float alpha = (float)(ping.colour >> 24);
    float f = ping.follows ? 2.0f : 1.0f;
    // The factor enters the divisor, and a larger scale means a smaller ring: phase 0.5 gives
    // scale 2 in the first second and 5 afterwards, or twice that for a ping that follows an
    // agent.
    float k = ping.age > 1.0f ? 0.4f : 1.0f;
    float dx = ping.x - centre.x, dy = ping.y - centre.y;
    float ox = (dy * rotation.x - dx * rotation.y) / ICompass::RANGE;
    float oy = (dx * rotation.x + dy * rotation.y) / ICompass::RANGE;
    CompassPingLook look;
    look.waveAlpha = (uint32_t)(alpha * fade);
    look.dotAlpha = (uint32_t)(ping.age > 2.0f ? alpha * fade : alpha);
    // The lower bound keeps the start of each wave, where the phase is 0, from dividing by zero.
    look.waveScale = f / std::max(phase * k, 0.001f);
    look.waveOffset = Vec2{ox / 2.0f, oy / 2.0f};
    return look;
}

}  // namespace

void CCompassCanvas::AddPing(uint32_t agent, uint32_t colour, float x, float y, bool follows) {
    CompassPing ping{0.0f, agent, colour, x, y, follows, ICompass::PlayPingSound(m_frameId), {}, {}};
    // Place and look are worked out at once, so the ping can be drawn before the next update
    // reaches it.
    ping.frame = ICompass::WorldToFrame(m_rect, Vec2{x, y}, m_centre, m_rotation, ICompass::CLAMP_STROKE);
    ping.look = CompassPingLookAt(ping, m_centre, m_rotation);
    m_pings.push_back(ping);
}

void CompassCanvasPingAt(CCompassCanvas* canvas, float x, float y, uint32_t colour) {
    // Further pings are dropped, not queued, and no sound is started for them.
    if (canvas->m_pings.size() >= COMPASS_MAX_PINGS) return;
    canvas->AddPing(0, colour, x, y, false);
}

void CompassCanvasPingAgent(CCompassCanvas* canvas, uint32_t agent) {
    if (!agent || canvas->m_pings.size() >= COMPASS_MAX_PINGS) return;
    Vec2 at{0, 0};
    // An agent without a readable position gets no ping.
    if (!ICompass::ReadAgentPosition(agent, &at)) return;
    canvas->AddPing(agent, COMPASS_PING_COLOUR, at.x, at.y, true);
}


void CCompassCanvas::UpdatePings(float dt, bool* removed) {
    for (size_t i = 0; i < m_pings.size();) {
        CompassPing& ping = m_pings[i];
        ping.age += dt;
        Vec2 at{ping.x, ping.y};
        bool gone = ping.age > COMPASS_PING_SECONDS;
        // A following ping ends early once its agent's position can no longer be read. The age
        // test comes first, so an expired ping does not ask.
        if (!gone && ping.follows) gone = !ICompass::ReadAgentPosition(ping.agent, &at);
        if (gone) {
            ICompass::StopSound(ping.sound);
            m_pings.erase(m_pings.begin() + (std::ptrdiff_t)i);
            *removed = true;
            // The erase moved the next ping into slot i and left the reference above invalid, so
            // go round again without advancing.
            continue;
        }
        ping.x = at.x;
        ping.y = at.y;
        ping.frame = ICompass::WorldToFrame(m_rect, at, m_centre, m_rotation, ICompass::CLAMP_STROKE);
        ping.look = CompassPingLookAt(ping, m_centre, m_rotation);
        ++i;
    }
}

uint32_t CompassCanvasPingCount(const CCompassCanvas* canvas) { return (uint32_t)canvas->m_pings.size(); }

CompassCanvasPingView CompassCanvasGetPing(const CCompassCanvas* canvas, uint32_t index) {
    ASSERT(index < canvas->m_pings.size());
    const CompassPing& ping = canvas->m_pings[index];
    return CompassCanvasPingView{ping.age, ping.frame, ping.agent, ping.colour, ping.look};
}

// --- Local drawing ---------------------------------------------------------------------------

void CompassCanvasStartStroke(CCompassCanvas* canvas, Vec2 point) {
    // A stroke whose knots still wait to be sent keeps its id until they are.
    if (!canvas->m_sendQueue.empty()) return;
    int32_t id;
    // Released ids are used up before the counter makes a new one.
    if (!canvas->m_freeStrokeIds.empty()) {
        id = canvas->m_freeStrokeIds.front();
        canvas->m_freeStrokeIds.pop_front();
    } else {
        id = canvas->m_nextStrokeId++;
    }
    canvas->m_currentStroke = id;
    Vec2 world = canvas->ToWorld(point);
    CompassStroke& stroke = canvas->m_strokes[{0, id}];
    stroke.colour = COMPASS_STROKE_COLOUR;
    // Two knots at the same point: the first stays as the start, the second follows the pointer
    // until a further knot is due.
    stroke.knots.assign(2, CompassKnot{0, 0.0f, world.x, world.y});
    canvas->m_lastKnotTime = ICompass::ReadTimeMs();
    canvas->m_drawing = true;
}

void CompassCanvasExtendStroke(CCompassCanvas* canvas, Vec2 point) {
    if (!canvas->m_drawing) return;
    auto it = canvas->m_strokes.find({0, canvas->m_currentStroke});
    if (it == canvas->m_strokes.end() || it->second.knots.empty()) return;
    std::vector<CompassKnot>& knots = it->second.knots;
    Vec2 world = canvas->ToWorld(point);
    uint32_t now = ICompass::ReadTimeMs();
    // The unsigned difference stays right when the 32-bit time wraps past zero.
    if (now - canvas->m_lastKnotTime > COMPASS_KNOT_MS) {
        canvas->m_lastKnotTime = now;
        // The start is queued only now, with the first further knot. Until then the queue stays
        // empty, which lets CompassCanvasEndStroke tell a click from a drag.
        if (canvas->m_sendQueue.empty() && knots.size() == 2) canvas->QueueCell(knots[0].x, knots[0].y);
        knots.push_back(CompassKnot{0, 0.0f, world.x, world.y});
        canvas->QueueCell(world.x, world.y);
    } else {
        // Too soon for another knot: the last one moves along, so the line keeps up with the
        // pointer without growing. Nothing is queued for such a move.
        knots.back().x = world.x;
        knots.back().y = world.y;
    }
}

void CompassCanvasEndStroke(CCompassCanvas* canvas, Vec2 point) {
    if (!canvas->m_drawing) return;
    // Cleared before the lookup, so the drawing also ends when its stroke is gone or has no knots
    // left.
    canvas->m_drawing = false;
    auto it = canvas->m_strokes.find({0, canvas->m_currentStroke});
    if (it == canvas->m_strokes.end() || it->second.knots.empty()) return;
    Vec2 world = canvas->ToWorld(point);
    it->second.knots.back().x = world.x;
    it->second.knots.back().y = world.y;
    canvas->QueueCell(world.x, world.y);
    // A click without a drag: a ping here, and a one-knot drawing that pings the others.
    if (it->second.knots.size() <= 2 && canvas->m_sendQueue.size() == 1) {
        CompassCanvasPingAt(canvas, world.x, world.y, COMPASS_PING_COLOUR);
        canvas->m_strokes.erase(it);
        // The queued cell still goes out under this id. It cannot be handed out before that,
        // because CompassCanvasStartStroke refuses to begin while the queue holds anything.
        canvas->ReleaseStrokeId(canvas->m_currentStroke);
    }
}

void CCompassCanvas::SendKnots(uint32_t elapsedMs) {
    int32_t before = m_sendCountdown;
    // The countdown runs whether or not knots are waiting. With 10 ms left, a step of 16 ms sends
    // and sets it to 250 - 10 = 240.
    if (before - (int32_t)elapsedMs > 0) {
        m_sendCountdown = before - (int32_t)elapsedMs;
        return;
    }
    // Reset from the value before the step, not from the overshoot: the pace the
    // party's compasses expect.
    m_sendCountdown = (int32_t)COMPASS_SEND_MS - before;
    size_t sent = 0;
    while (sent < m_sendQueue.size()) {
        // A long queue is split into several messages with the same stroke id; the cells keep
        // their order, so the receiver can append them.
        int32_t points[2 * CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT];
        uint32_t count = 0;
        for (; count < CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT && sent < m_sendQueue.size(); ++count, ++sent) {
            points[2 * count] = m_sendQueue[sent].first;
            points[2 * count + 1] = m_sendQueue[sent].second;
        }
        ICompass::SendDrawing((uint32_t)m_currentStroke, count, points);
    }
    m_sendQueue.clear();
}

// --- Received drawings and the path ----------------------------------------------------------

void CompassCanvasAddKnots(CCompassCanvas* canvas, uint32_t owner, uint32_t strokeId, uint32_t count,
                           const int32_t* cells) {
    if (!count) return;
    CompassStrokeKey key{(int32_t)owner, (int32_t)strokeId};
    auto it = canvas->m_strokes.find(key);
    // A single cell for an unknown stroke is how a click arrives, so it becomes a ping. For a
    // stroke already known, one cell just extends it.
    if (it == canvas->m_strokes.end() && count == 1) {
        CompassCanvasPingAt(canvas, (float)cells[0] * COMPASS_CELL, (float)cells[1] * COMPASS_CELL,
                            COMPASS_PING_COLOUR);
        return;
    }
    CompassStroke& stroke = canvas->m_strokes[key];
    stroke.colour = COMPASS_STROKE_COLOUR;
    uint32_t now = ICompass::ReadTimeMs();
    // Three cells arriving together appear after 25, 50 and 75 ms. Each call counts from its own
    // arrival time, not from the last knot already waiting.
    for (uint32_t i = 0; i < count; ++i)
        stroke.knots.push_back(CompassKnot{now + COMPASS_KNOT_MS * (i + 1), 0.0f, (float)cells[2 * i] * COMPASS_CELL,
                                           (float)cells[2 * i + 1] * COMPASS_CELL});
}

void CompassCanvasSetPath(CCompassCanvas* canvas, uint32_t count, const Vec2* points) {
    CompassStrokeKey key{COMPASS_PATH_KEY, COMPASS_PATH_KEY};
    // The old path goes first, so a new one replaces it instead of extending it, and a count of 0
    // simply clears it.
    canvas->m_strokes.erase(key);
    if (!count) return;
    CompassStroke& stroke = canvas->m_strokes[key];
    stroke.colour = COMPASS_PATH_COLOUR;
    uint32_t now = ICompass::ReadTimeMs();
    // All knots share one appearance time, so the path shows as a whole instead of being replayed.
    for (uint32_t i = 0; i < count; ++i) stroke.knots.push_back(CompassKnot{now, 0.0f, points[i].x, points[i].y});
}

uint32_t CompassCanvasStrokeCount(const CCompassCanvas* canvas) { return (uint32_t)canvas->m_strokes.size(); }

void CCompassCanvas::QueueCell(float x, float y) { m_sendQueue.push_back({CompassCellOf(x), CompassCellOf(y)}); }

// --- Flags -----------------------------------------------------------------------------------

namespace {

// Sends a placement or, with infinite coordinates, a removal. The icons in m_flags are left alone
// here. Command 0 addresses the whole party; the others are turned into the hero's agent, since
// the request names an agent and not a row.
void CompassSendFlag(uint32_t command, const AvPosition& position) {
    ASSERT_TEXT(command < AI_COMMAND_FLAGS, "commandFlag < AI_COMMAND_FLAGS");
    if (!command) {
        ICompass::SendFlagAll(position);
        return;
    }
    const uint32_t hero = ICompass::ReadHeroAgent(command);
    if (!hero) {
        // The server may take the hero away while its flag waits to be placed.
        LogMsgA(2, "Compass: flag %u names no hero of the party, not sent", command);
        return;
    }
    ICompass::SendFlagHero(hero, position);
}

}  // namespace

void CompassCanvasFlagAtPoint(CCompassCanvas* canvas, uint32_t command, Vec2 point) {
    // COMPASS_FLAG_NONE is outside the command range too, so a click with no flag pending ends
    // here, as does one outside the disc.
    if (command >= AI_COMMAND_FLAGS || !CompassCanvasContains(canvas, point)) return;
    Vec2 world = canvas->ToWorld(point);
    CompassSendFlag(command, AvPosition{world.x, world.y, 0, 0});
}

void CompassCanvasFlagAtWorld(uint32_t command, const AvPosition& position) {
    if (command < AI_COMMAND_FLAGS) CompassSendFlag(command, position);
}

void CompassCanvasFlagAtScreenPoint(uint32_t command, float x, float y) {
    AvPosition hit;
    // The hit position is passed on whole, with the plane the ray found, whereas a point on the
    // disc gives only x and y.
    if (ICompass::ReadScreenRayHit(x, y, &hit)) CompassCanvasFlagAtWorld(command, hit);
}

bool CompassCanvasHasFlag(uint32_t command) {
    ASSERT_TEXT(command < AI_COMMAND_FLAGS, "commandFlag < AI_COMMAND_FLAGS");
    Vec2 flag;
    if (!command) {
        flag = ICompass::ReadPartyFlag();
    } else if (!ICompass::ReadHeroFlag(command, &flag)) {
        return false;
    }
    // Asks the game's own flag state and not the icons in m_flags. One coordinate that is not
    // +infinity is enough to count as placed.
    return !(std::isinf(flag.x) && flag.x > 0) || !(std::isinf(flag.y) && flag.y > 0);
}

bool CompassCanvasHasAnyFlag() {
    for (uint32_t c = 0; c < AI_COMMAND_FLAGS; ++c)
        if (CompassCanvasHasFlag(c)) return true;
    return false;
}

void CompassCanvasRemoveFlags(uint32_t command) {
    const AvPosition none{INF, INF, 0, 0};
    for (uint32_t c = 0; c < AI_COMMAND_FLAGS; ++c) {
        if (command != COMPASS_FLAG_NONE && c != command) continue;
        // Flags that are not placed are skipped, so removing all of them sends one request for
        // each placed flag and none for the rest.
        if (CompassCanvasHasFlag(c)) CompassSendFlag(c, none);
    }
}

// Applies a flag change to the icon and to the flag in the world together. Agent 0 means the party
// flag, so a hero lookup that answers row 0 must be dropped, or that hero's flag would overwrite
// the party's.
void CompassCanvasShowFlag(CCompassCanvas* canvas, uint32_t heroAgent, const AvPosition& position, bool onMarker) {
    uint32_t command = 0;
    if (heroAgent) {
        command = ICompass::ReadHeroRowOfAgent(heroAgent);
        if (!command) {
            // The party may have dropped the hero before its flag arrived.
            LogMsgA(2, "Compass: flag of agent %u, which is no hero of the party, dropped", heroAgent);
            return;
        }
        if (command >= AI_COMMAND_FLAGS) return;  // heroes past the seventh have no flag
    }
    CompassFlagIcon& flag = canvas->m_flags[command];
    if (!CompassIsNoFlag(position)) {
        ICompass::PlayFlagSound();
        // The frame position is set right away from the current centre and rotation, so the icon
        // does not appear in a wrong place first.
        flag = CompassFlagIcon{true, onMarker, position.x, position.y,
                               ICompass::WorldToFrame(canvas->m_rect, Vec2{position.x, position.y}, canvas->m_centre,
                                                      canvas->m_rotation, ICompass::CLAMP_FLAG)};
        ICompass::ShowWorldFlag(command, position);
    } else {
        // Resetting the whole icon also clears onMarker and the old position. A removal plays no
        // sound.
        flag = CompassFlagIcon{};
        ICompass::ClearWorldFlag(command);
    }
}

CompassCanvasFlagView CompassCanvasGetFlag(const CCompassCanvas* canvas, uint32_t command) {
    // The index goes straight into the flag array, so COMPASS_FLAG_NONE is not allowed here,
    // unlike in the placing functions.
    ASSERT(command < AI_COMMAND_FLAGS);
    const CompassFlagIcon& flag = canvas->m_flags[command];
    return CompassCanvasFlagView{flag.shown, flag.onMarker, Vec2{flag.x, flag.y}, flag.frame};
}
