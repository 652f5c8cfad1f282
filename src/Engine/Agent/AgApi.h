// The agent engine: every character, creature, gadget, ground item and cinematic actor
// moves through it as straight segments at constant speed, in two copies of the world.
// World 0 (WORLD_SYNC) follows what the game server confirmed; world 1, the predicted
// world, runs on the client's frame clock and takes the player's own commands at once.
// Game modules register a factory per agent definition and learn of agents only through
// the notification callbacks their factories hand back. Reads answer from the predicted
// world, except AgentGetOwner and AgentGetTime. Game thread only: the state lives in the
// current context's agent slot and nothing takes a lock.
#pragma once

#include <cstdint>
#include <limits>

struct MathRect;
struct MsgConn;
struct AgentPoint;
struct AgentNotifyRecord;

typedef void (*AgentNotifyFunc)(const AgentNotifyRecord* record);
// Called for every agent of a registered definition as the server creates it, with the
// agent's index and game value. Must store a notify callback and may store a user value
// (the game's object for the agent); both stay registered for the index until the agent's
// objects are destroyed. radii and masks arrive zeroed; radii[0] must stay 0 (the client
// keeps no visibility bands).
typedef void (*AgentFactoryFunc)(uint32_t agent, uint32_t gameValue, uint32_t reserved, AgentNotifyFunc* notify,
                                 void** userValue, float radii[3], uint32_t masks[3]);

// --- Set-up ------------------------------------------------------------------------------

// agentDef 1 to 8; a later registration replaces the factory.
void AgentRegisterDef(uint32_t agentDef, AgentFactoryFunc factory);
// The map's own rectangle, once a map is loaded and before agents enter; the engine grows
// it by AGENT_WORLD_MARGIN on every side. Cells are limited to signed bytes (coordinates
// within +-262144): a rectangle beyond that is clamped to it, and an inverted one leaves no
// point inside the world.
void AgentSetWorldRect(const MathRect* rect);
// The game-server connection on which the engine tells the server that the client stalled
// or resumed; null when it closes. The engine never closes it.
void AgentSetConnection(MsgConn* conn);

// --- Clock -------------------------------------------------------------------------------

// Once per frame tick: advances the predicted world by the frame's elapsed milliseconds
// (after the prediction rate scales them), firing its timers and delivering notifications
// in order. Always returns -1. A negative elapsed time (as a signed value) is fatal.
int32_t AgentAdvanceTime(uint32_t elapsedMs);
// Removes every agent from both worlds. With flush 1 (quit) the removal notifications are
// delivered and the objects freed before it returns; with 0 they wait for the next
// notification run. Clearing with no agents does nothing.
void AgentClearAll(uint32_t flush);
// The server-confirmed world's clock, in ms; game timers of that world are set against it.
uint32_t AgentGetTime();

// --- Queries -----------------------------------------------------------------------------
// An index must hold an agent unless a call says otherwise; positions always lie inside the
// world rectangle.

// 1 when the index holds an agent that is not being removed; any index, never fatal.
uint32_t AgentIsValid(uint32_t agent);
// From the server-confirmed world: 1 with the agent's definition and its factory's user
// value, or 0 with both zero when no agent holds the index (any index).
uint32_t AgentGetOwner(uint32_t agent, uint32_t* agentDef, void** userValue);
void AgentGetPosition(AgentPoint* out, uint32_t agent);
void AgentGetPosition2d(float* x, float* y, uint32_t agent);
void AgentGetFacingVector(float* x, float* y, uint32_t agent);
// Units per second; (0, 0) while standing.
void AgentGetMoveVector(float* x, float* y, uint32_t agent);
uint32_t AgentGetTeamToken(uint32_t agent);

// --- The player's commands (predicted world) -----------------------------------------------
// Each token comes back in the notification that ends the movement (kinds 4, 5) or the
// rotation (kinds 6, 7).

// moveSpeed is a factor of the agent's max speed, AGENT_MIN_MOVE_SPEED to
// AGENT_MAX_MOVE_SPEED; facing is a facing code (low 4 bits). The target must be valid and
// inside the world rectangle.
void AgentMoveTo(uint32_t agent, const AgentPoint& target, float moveSpeed, uint32_t facing, uint32_t token);
// facing 0 to AGENT_FACING_MASK turns the direction into a facing as AGENT_FACING_* says.
void AgentSetFacing(uint32_t agent, float x, float y, uint32_t facing);
// targetAngle in [-pi, pi], or +-infinity to turn without end in that sense; rate in
// radians per second, above 0, clamped into [AGENT_MIN_ROTATION_RATE, AGENT_MAX_ROTATION_RATE].
void AgentRotate(uint32_t agent, float targetAngle, float rotationRate, uint32_t token);
void AgentStop(uint32_t agent, uint32_t token);
void AgentStopRotation(uint32_t agent, uint32_t token);
// Hands the agent back to the server's movements.
void AgentReleaseControl(uint32_t agent);
// Every predicted agent continues what its server-confirmed twin does; client control ends.
void AgentResyncAll();
// The map's path data does not match the server's: the engine no longer trusts its own
// path searches to agree with the server's.
void AgentSetPathMismatch();
// Message 0x23 stops logging checksum mismatches.
void AgentSuppressSyncWarnings();
// Fatal when the point lies outside the world rectangle.
void AgentAssertInWorld(const AgentPoint& point);

// --- Records and constants ---------------------------------------------------------------

// A position: plane is the walkable layer, as the path maps number them.
struct AgentPoint {
    float x;
    float y;
    uint32_t plane;
    uint32_t reserved;  // 0 in every point the engine computes
};

constexpr float AGENT_INFINITY = std::numeric_limits<float>::infinity();
constexpr AgentPoint AGENT_INVALID_POSITION = {AGENT_INFINITY, AGENT_INFINITY, 0, 0};
// Only x and y decide; the plane of an invalid point is not looked at.
inline bool AgentPointIsValid(const AgentPoint& p) { return p.x != AGENT_INFINITY || p.y != AGENT_INFINITY; }

constexpr uint32_t AGENT_MAX_DEF_COUNT = 9;  // definitions 1 to 8
constexpr float AGENT_DEF_SEPARATION = 56.0f;
constexpr float AGENT_WORLD_MARGIN = 1024.0f;
constexpr float AGENT_MIN_MOVE_SPEED = 0.01f;
constexpr float AGENT_MAX_MOVE_SPEED = 1.0f;
constexpr float AGENT_MIN_ROTATION_RATE = 0.03141593f;
constexpr float AGENT_MAX_ROTATION_RATE = 62.831856f;

// Facing codes: how a direction d (the movement direction when a segment starts) becomes
// the facing. Codes 1 to 8 leave the angle to be derived from the vector when needed.
enum AgentFacing : uint32_t {
    AGENT_FACING_KEEP = 0,           // unchanged
    AGENT_FACING_FORWARD = 1,        // d
    AGENT_FACING_FORWARD_RIGHT = 2,  // norm(2d + (dy, -dx))
    AGENT_FACING_FORWARD_LEFT = 3,   // norm(2d + (-dy, dx))
    AGENT_FACING_BACK = 4,           // -d
    AGENT_FACING_BACK_RIGHT = 5,     // norm(-d + (dy, -dx))
    AGENT_FACING_BACK_LEFT = 6,      // norm(-d + (-dy, dx))
    AGENT_FACING_RIGHT = 7,          // (dy, -dx)
    AGENT_FACING_LEFT = 8,           // (-dy, dx)
    AGENT_FACING_CODES = 16,         // 9 to 15 leave the facing as it is
};
constexpr uint32_t AGENT_FACING_MASK = 15;

// Flags the server gives an agent (one byte on the wire).
constexpr uint32_t AGENT_FLAG_SOLID = 0x1;          // obstacle and contact events apply
constexpr uint32_t AGENT_FLAG_INVISIBLE = 0x2;      // no presence in the grid; never a contact
constexpr uint32_t AGENT_FLAG_ROTATE_MOVING = 0x4;  // turns while moving; a segment keeps the facing
constexpr uint32_t AGENT_FLAG_FORCE_DETOUR = 0x8;

enum AgentNotifyKind : uint32_t {
    AGENT_NOTIFY_CREATED = 0,         // server-confirmed agent created; value 0
    AGENT_NOTIFY_REMOVED = 1,         // removed; its objects are freed after this callback
    AGENT_NOTIFY_SERVER_VALUE = 2,    // other is the agent itself; value from the server
    AGENT_NOTIFY_TEAM_TOKEN = 3,      // value: the new team token
    AGENT_NOTIFY_MOVE_STOPPED = 4,    // movement ended before its target; value: movement token
    AGENT_NOTIFY_MOVE_DONE = 5,       // target reached (other: the target agent, if any)
    AGENT_NOTIFY_ROTATE_STOPPED = 6,  // value: rotation token
    AGENT_NOTIFY_ROTATE_DONE = 7,     // value: rotation token
    AGENT_NOTIFY_KINDS = 8,
};

// What a notify callback receives. Kinds 3 to 7 come from the predicted world, 0 and 1 from
// the server-confirmed one.
struct AgentNotifyRecord {
    uint32_t kind;
    uint32_t agent;
    uint32_t agentDef;
    void* userValue;
    uint32_t other;  // 0 = none
    uint32_t otherDef;
    void* otherUserValue;
    uint32_t value;
};
