/*
 * Turns the server's bytes into events, tracks, strings and positions for playback. The
 * constructor runs Parse, which calls ParseStatement until the data ends or a statement fails, and
 * then BuildTracks indexes whatever was kept. Text goes into one shared buffer and is referred to
 * by index. Characters are bound separately, and playback looks them up by token.
 */
#include "Game/Cinematic/Cli/CiCliScript.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Sound/Snd.h"
#include "Game/Cinematic/CiCommand.h"

// Parsing the server's script data: a header byte, then statements back to back, each read
// field by field through the statement table. Script data comes from the server, so every
// read is bounded by the data, and a statement the table does not describe, or parameters
// the player could not act on, end the parse with the statements before it kept.

namespace {

void CineLogInvalid() { LogMsg(LOG_ERROR, u"Invalid cinematic script received"); }

}  // namespace

// fmod keeps the sign and leaves less than one full turn, so a single correction is enough: 270
// degrees, 4.712, becomes -1.571.
float CineWrapAngle(float radians) {
    float a = std::fmod(radians, (float)CINE_TWO_PI);
    if (a > CINE_PI) a -= (float)CINE_TWO_PI;
    else if (a < -CINE_PI) a += (float)CINE_TWO_PI;
    return a;
}

float CineDegToRad(float degrees) { return CineWrapAngle(degrees * CINE_PI / 180.0f); }

// Bad data still leaves a usable object, with the tracks built from the statements before the
// fault. The sound callback and setting are set up in either case, which lets the destructor undo
// them without a test.
CCineScript::CCineScript(const uint8_t* data, uint32_t bytes) {
    if (!data || bytes < 1) CineLogInvalid();
    else if (!Parse(data, bytes)) CineLogInvalid();
    BuildTracks();
    SndRegisterCallback(CineSoundCallback, CINE_SOUND_CALLBACK_KEY, nullptr);
    SndSetValue(CINE_SOUND_SETTING, 1);
}

// Needs at least one byte, which the constructor checks. A header byte alone is a valid script
// with no statements.
bool CCineScript::Parse(const uint8_t* data, uint32_t bytes) {
    m_headerFlag = data[0];
    uint32_t cursor = 1;
    while (cursor < bytes)
        if (!ParseStatement(data, bytes, &cursor)) return false;
    return true;
}

bool CCineScript::ParseStatement(const uint8_t* data, uint32_t bytes, uint32_t* cursor) {
    uint32_t kind = data[*cursor];
    const CiCommandField* def = kind < CINE_STATEMENTS ? CiCommandGetStatement(kind) : nullptr;
    if (!def) return false;
    CineEvent event = {};
    // The kind was only peeked at, so the table's first field starts on that same byte.
    uint32_t at = *cursor;
    for (; def->target != CI_COMMAND_TARGET_END; ++def) {
        // A header byte of 0 means the statements hold no key bytes; the field is skipped without
        // moving on, and the key stays 0.
        if (def->target == CI_COMMAND_TARGET_KEY && !m_headerFlag) continue;
        uint32_t value = 0;
        switch (def->kind) {
        case CI_COMMAND_KIND_U8:
            // The subtraction cannot wrap, because the position only moves forward after a check
            // like this one.
            if (bytes - at < 1) return false;
            value = data[at];
            at += 1;
            break;
        case CI_COMMAND_KIND_U16:
            if (bytes - at < 2) return false;
            value = data[at] | (uint32_t)data[at + 1] << 8;
            at += 2;
            break;
        case CI_COMMAND_KIND_U32:
        case CI_COMMAND_KIND_FILE:
            if (bytes - at < 4) return false;
            value = data[at] | (uint32_t)data[at + 1] << 8 | (uint32_t)data[at + 2] << 16 | (uint32_t)data[at + 3] << 24;
            at += 4;
            break;
        case CI_COMMAND_KIND_TEXT: {
            uint32_t units = 0;
            for (;; ++units) {
                // Checked before each unit is read, terminator included, so text that never ends
                // fails here. Three units take 8 bytes.
                if (bytes - at < 2 * (units + 1)) return false;
                if (!(data[at + 2 * units] | data[at + 2 * units + 1])) break;
            }
            std::vector<char16_t> text(units);
            for (uint32_t i = 0; i < units; ++i)
                text[i] = (char16_t)(data[at + 2 * i] | data[at + 2 * i + 1] << 8);
            value = AddString(text.data(), units);
            at += 2 * (units + 1);
            break;
        }
        default:
            FATAL_SWITCH(def->kind);
        }
        // The target picks the slot and whether it is written as integer or float; playback has to
        // read the same member of the union.
        switch (def->target) {
        case 0: event.kind = value; break;
        case 23: event.key = value; break;
        case 1: event.track = value; break;
        case 2: event.time = (float)value / 1000.0f; break;
        case 7: event.param[0].f = (float)value; break;
        // The raw value is reinterpreted as signed first: 0xFFA6 is -90 degrees and is stored as
        // about -1.571.
        case 8: event.param[1].f = CineDegToRad((float)(int16_t)value); break;
        case 9: event.param[2].f = CineDegToRad((float)(int8_t)value); break;
        case 10: event.param[3].u = value; break;
        case 11: event.param[0].f = CineDegToRad((float)(int8_t)value); break;
        case 12: case 13: case 17: event.param[1].u = value; break;
        case 14: case 16: case 19: event.param[0].u = value; break;
        case 15: case 18: event.param[2].u = value; break;
        case 20: event.param[1].f = (float)(int32_t)value; break;
        case 21: event.param[2].f = (float)(int32_t)value; break;
        case 22: event.param[3].f = (float)(int32_t)value; break;
        default: FATAL_SWITCH(def->targetField);
        }
    }
    // Values the player would take as broken invariants end the script here instead.
    if (event.kind == CINE_SOUND_CATEGORY_VOLUME &&
        (event.param[0].u >= CINE_SOUND_CATEGORIES || event.param[1].u > 100))
        return false;
    *cursor = at;

    // Positions go straight into their map and create neither an event nor a track. Defining a
    // token again replaces its point.
    if (event.kind == CINE_POSITION_DEFINE || event.kind == CINE_POSITION_DEFINE_ON_GROUND) {
        Position point = {{event.param[1].f, event.param[2].f, event.param[3].f}};
        if (event.kind == CINE_POSITION_DEFINE_ON_GROUND) {
            // The height in the script is replaced by the terrain's, sampled now and not when the
            // position is used.
            point.xyz[2] = MapGetTerrainAltitude(MathVec2{point.xyz[0], point.xyz[1]}, 0);
        }
        m_positions[event.param[0].u] = point;
        return true;
    }
    // Growing the list here keeps every event's track number a valid index for BuildTracks;
    // skipped numbers stay empty.
    if (event.track >= m_tracks.size()) m_tracks.resize(event.track + 1, CineTrack{0, 0});
    m_events.push_back(event);
    return true;
}

// A run of consecutive events of one track gives it its first index and count; a track in
// two runs keeps the last.
void CCineScript::BuildTracks() {
    for (uint32_t i = 0; i < m_events.size();) {
        uint32_t j = i;
        while (j < m_events.size() && m_events[j].track == m_events[i].track) ++j;
        m_tracks[m_events[i].track] = CineTrack{i, j - i};
        i = j;
    }
}

// Returns an index because growing the buffer can move it, which also ends the life of pointers
// from String. The text must not lie inside the buffer itself. Adding "ab" and then "c" to an
// empty buffer gives 0 and 3.
uint32_t CCineScript::AddString(const char16_t* text, uint32_t units) {
    uint32_t index = (uint32_t)m_strings.size();
    m_strings.insert(m_strings.end(), text, text + units);
    m_strings.push_back(0);
    return index;
}

// Binding a token again replaces its agent and name but lists the token a second time. The name
// must not be null.
void CCineScript::BindCharacter(uint32_t token, uint32_t agent, const char16_t* name) {
    uint32_t units = 0;
    while (name[units]) ++units;
    m_characters[token] = CineBinding{agent, AddString(name, units)};
    m_tokenList.push_back(token);
}

const float* CCineScript::PositionToken(uint32_t token) const {
    auto it = m_positions.find(token);
    return it == m_positions.end() ? nullptr : it->second.xyz;
}

const CineBinding* CCineScript::Binding(uint32_t token) const {
    auto it = m_characters.find(token);
    return it == m_characters.end() ? nullptr : &it->second;
}
