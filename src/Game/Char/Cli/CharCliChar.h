// The character object: one per character agent the agent engine creates (players, heroes,
// henchmen, monsters, NPCs), made by the factory of agent definition 1. It keeps the agent's
// class, equipment and status and, for the character the player controls, turns movement
// input into the engine's move and turn commands along a planned path of up to 8 knots and
// tells the server how a character standing still faces. Its base is an agent timer of the
// server-confirmed world: timer 0 turns in place, timer 1 samples the facing while moving.
// Game thread.
#pragma once

#include <cstdint>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgTimer.h"

struct MapPoint;
struct CharCliContext;

constexpr uint32_t CHAR_CLASS_BASE_MASK = 0xF0000000;
constexpr uint32_t CHAR_CLASS_MONSTER_BASE = 0x20000000;
constexpr uint32_t CHAR_CLASS_PLAYER_BASE = 0x30000000;
constexpr uint32_t TV_AGENTDEF_CHAR = 1;

constexpr uint32_t CHAR_PATH_SLOTS = 8;
constexpr uint32_t CHAR_EQUIP_SLOTS = 9;
constexpr uint32_t CHAR_WEAPON_TYPE_NONE = 46;
constexpr uint32_t CHAR_WEAPON_TYPE_BUNDLE = 6;  // a carried bundle in equipment slot 0
constexpr float CHAR_TURN_RATE = 2.0943952f;     // radians per second at full input

struct CharCliContext;

class CharCliChar : public AgentTimerNode {
public:
    // m_flags bits.
    enum : uint32_t {
        FLAG_MOVE_LOCKED = 0x1,
        FLAG_CONTROLLED = 0x2,
        FLAG_FIRST_PERSON = 0x4,
        FLAG_NPC_10 = 0x8,
        FLAG_NPC_20 = 0x10,
        FLAG_NO_TURN = 0x20,
        FLAG_DISPLAYED = 0x40,
    };

    CharCliChar(uint32_t agent, uint32_t charClass);
    ~CharCliChar() override;

    // The agent engine's notifications for this agent.
    void OnNotify(const AgentNotifyRecord& notify);
    void OnTimer() override;

    // Movement of the controlled character: 1 when the command was taken (also when no
    // motion was needed), 0 when the map has no path; the caller then stops the character.
    uint32_t MoveInDirection(const AgentPoint& current, float dirX, float dirY, float offsetX, float offsetY,
                             uint32_t directionCode);
    uint32_t MoveToPoint(const AgentPoint& target);
    void Stop();
    void SetDesiredFacing(float x, float y);
    void SetFirstPerson(bool on);
    void Turn(float rotation);  // -1..1
    void CancelEngineMove();
    void FaceAgent(uint32_t other);

    // From the agent event handlers, after the vital record was updated.
    void OnAgentValue(uint32_t code, uint32_t agent, uint32_t value);
    void OnAgentFloatValue(uint32_t code, float value);
    void OnVitalFlags(uint32_t flags);
    // From the equipment messages: the item of a slot below CHAR_EQUIP_SLOTS (0 none); slot 0
    // also sets the weapon type to the item's type (`itemType`, CHAR_WEAPON_TYPE_NONE when empty).
    void SetEquipment(uint32_t slot, uint32_t item, uint32_t itemType);
    // From the transformation message: the class shown instead of the own one, 0 none.
    void SetOverrideClass(uint32_t charClass) { m_overrideClass = charClass; }

    uint32_t Agent() const { return m_agent; }
    uint32_t Flags() const { return m_flags; }
    uint32_t Status() const { return m_status; }
    uint32_t MoveSequence() const { return m_moveSequence; }
    const AgentPoint& PathSlot(uint32_t index) const { return m_path[index]; }
    uint32_t Class() const { return m_class; }
    uint32_t OverrideClass() const { return m_overrideClass; }
    // The override class when one is set, else the class.
    uint32_t EffectiveClass() const { return m_overrideClass ? m_overrideClass : m_class; }
    uint32_t HiddenParts() const { return m_hiddenParts; }  // the last agent value of code 13
    uint32_t Equipment(uint32_t slot) const { return m_equipment[slot]; }
    uint32_t WeaponType() const { return m_weaponType; }
    float DesiredFacing(uint32_t axis) const { return m_desiredFacing[axis]; }
    uint32_t LastInput() const { return m_lastInput; }  // agent clock; 0 none

    // The context's character list.
    CharCliChar* m_prev = nullptr;
    CharCliChar* m_next = nullptr;

private:
    void ResetPath();
    // Asks the map for up to 9 knots and drops the ones already reached; false when none
    // remain. On success the first knot is in *first and the rest in the path slots.
    bool QueryPath(const AgentPoint& current, const MapPoint* knots, uint32_t count, AgentPoint* first);
    void MarkStopUnreported();
    void NoteInput();
    void ArmTurnTimer();
    void ArmSampleTimer();
    void Schedule();
    void TurnInPlace();
    void CreateView(CharCliContext* context);
    void OnControlChange(uint32_t bits);
    void OnLegDone(uint32_t sequence);

    uint32_t m_agent;
    uint32_t m_class;
    uint32_t m_overrideClass = 0;
    uint32_t m_hiddenParts = 0;
    uint32_t m_equipment[CHAR_EQUIP_SLOTS] = {};
    uint32_t m_weaponType = CHAR_WEAPON_TYPE_NONE;
    float m_desiredFacing[2] = {};
    float m_moveDirection[2] = {};
    uint32_t m_directionCode = 1;
    uint32_t m_facingMode = 1;
    uint32_t m_flags = 0;
    uint32_t m_moveSequence = 0;
    float m_speed = 1.0f;
    AgentPoint m_path[CHAR_PATH_SLOTS];
    AgentPoint m_capturedPosition = {};
    float m_rotationInput = 0;
    float m_sentFacing[2] = {};
    uint32_t m_status = 0;
    uint32_t m_timerBits = 0;
    uint32_t m_deadlines[2] = {};  // timer 0 (turn), timer 1 (facing sample)
    uint32_t m_captureTime = 0;
    uint32_t m_lastInput = 0;
    float m_value5 = 0;
};

// The factory of agent definition 1.
void CharCliCharFactory(uint32_t agent, uint32_t charClass, uint32_t reserved, AgentNotifyFunc* notify,
                        void** userValue, float radii[3], uint32_t masks[3]);
