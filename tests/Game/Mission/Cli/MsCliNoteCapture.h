// The mission client's UI broadcasts with their payloads read out while they are valid (only
// during the broadcast), for the tests of the clock, texts, lists and boards.
#pragma once

#include <string>
#include <vector>

#include "Base/Rtl/TimeTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "MissionCliFixture.h"

// One broadcast, flattened to values that stay readable after it ends. What the words hold depends
// on the id, so a test has to read them by the matching case of Capture.
struct MsCliNote {
    uint32_t id = 0;
    std::u16string text;
    // Tells a null text pointer (false) from an empty string (true, with text left empty).
    bool hasText = false;
    std::u16string second;
    bool hasSecond = false;
    uint32_t color = 0;
    std::vector<uint32_t> words;
};

class MsCliNoteFixture : public MissionCliFixture {
protected:
    void SetUp() override {
        MissionCliFixture::SetUp();
        // The list is static and outlives the fixture object, so notes left by one test would
        // otherwise turn up in the next.
        s_notes.clear();
        g_fakeMission.broadcast = Capture;
        SetMs(100000);
    }
    void TearDown() override {
        TimeTestSetProcessMs(false, 0);
        MissionCliFixture::TearDown();
    }

    static void SetMs(uint32_t ms) { TimeTestSetProcessMs(true, ms); }

    // Hands over the notes since the last call and leaves the list empty; the explicit clear is
    // needed because a moved-from vector has no guaranteed content. It also drops the call log, so
    // calls logged before this point are gone for a later CallLogTake.
    static std::vector<MsCliNote> Notes() {
        std::vector<MsCliNote> notes = std::move(s_notes);
        s_notes.clear();
        CallLogTake();
        return notes;
    }

private:
    static void Text(MsCliNote* note, const char16_t* text) {
        note->hasText = text != nullptr;
        if (text) note->text = text;
    }
    // Casts p1 by message id alone, so each case must match the payload type its sender passes. An
    // id without a case is still recorded, with p1 left unread.
    static void Capture(uint32_t msgId, void* p1) {
        MsCliNote note;
        note.id = msgId;
        switch (msgId) {
            case MISSION_NOTIFY_CHAT_LINE: {
                const MissionCliChatLine* line = (const MissionCliChatLine*)p1;
                Text(&note, line->text);
                note.hasSecond = line->second != nullptr;
                if (line->second) note.second = line->second;
                note.color = line->color;
                // The float is reduced to a flag: 1 only when it equals -1.0f exactly.
                note.words = {line->zero, line->value == -1.0f ? 1u : 0u};
                break;
            }
            case MISSION_NOTIFY_CLOCK: {
                const MissionCliClockNote* clock = (const MissionCliClockNote*)p1;
                Text(&note, clock->text);
                note.words = {clock->flag0, clock->flag1};
                break;
            }
            case MISSION_NOTIFY_MESSAGE_BOX:
            // Here p1 points to a text pointer, not to the text, hence the extra dereference.
            case MISSION_NOTIFY_19C: Text(&note, *(const char16_t* const*)p1); break;
            case MISSION_NOTIFY_188: {
                const MissionCliNote188* n = (const MissionCliNote188*)p1;
                Text(&note, n->text);
                note.words = {n->words[0], n->words[1], n->words[2], n->words[3], n->value, n->bytes};
                // The blob follows six fixed words, one word per byte: with bytes = 2, words has 8
                // entries and the blob is in words[6] and words[7].
                for (uint32_t i = 0; i < n->bytes; ++i) note.words.push_back(n->blob[i]);
                break;
            }
            case MISSION_NOTIFY_18B:
            case MISSION_NOTIFY_18C:
            case MISSION_NOTIFY_PROGRESS_ADDED:
            case MISSION_NOTIFY_PROGRESS_REMOVED:
            case MISSION_NOTIFY_PROGRESS_CHANGED: note.words = {*(const uint32_t*)p1}; break;
            case MISSION_NOTIFY_194:
            case MISSION_NOTIFY_FEAT_BOARD: note.words = {((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1]}; break;
            case MISSION_NOTIFY_1B1:
                note.words = {((const uint32_t*)p1)[0], ((const uint32_t*)p1)[1], ((const uint32_t*)p1)[2]};
                break;
            default: break;
        }
        s_notes.push_back(std::move(note));
    }

    static inline std::vector<MsCliNote> s_notes;
};

// Ids of the notes, in order.
inline std::vector<uint32_t> NoteIds(const std::vector<MsCliNote>& notes) {
    std::vector<uint32_t> ids;
    for (const MsCliNote& note : notes) ids.push_back(note.id);
    return ids;
}
