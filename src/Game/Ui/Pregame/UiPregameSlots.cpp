/*
 * Maintains the list of character slots and the counted reference each one holds to its figure.
 * SlotAdd appends a slot, then gives its figure an appearance and equipment. While files are
 * missing the figure wears a starter outfit and its index waits in the deferred list, until a
 * timed DeferredPoll finds the files and dresses it. The deferred list, the focus and character
 * creation know slots by index, so a deleted slot is emptied in place and only a full clear
 * shortens the list. Whoever releases a single figure must also take its index off the deferred
 * list.
 */
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Const/ConstChar.h"
#include "Game/Download/Download.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Pregame/PreEnvironment.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiPregameInternal.h"

// The character slots: the select window reports them, this file keeps their figures dressed.
// Names and summaries come from the server: a name is copied within its 20 code units and
// always terminated, and a name that names no slot changes nothing.

namespace IPregame {

namespace {

constexpr uint32_t SLOT_FILES_DOWNLOAD_FLAGS = 16;
constexpr float DEFERRED_POLL_SECONDS = 1.0f;
constexpr uint32_t APPEARANCE_PROFESSION = 3;
constexpr uint32_t APPEARANCE_FIELD_4 = 4;
constexpr uint32_t APPEARANCE_FIELD_4_LIMIT = 3;  // values from here build no figure
constexpr uint32_t DEFAULT_OUTFIT_COLOUR = 14;
constexpr uint32_t CLASS_LINKED_MODEL = 17;  // a composite shown as a separate model
constexpr uint32_t CLASS_FILTERED = 19;

// Stops at the terminator or after 20 units, so the source needs no terminator if it holds 20. A
// null name gives an empty one.
void CopyName(char16_t out[NAME_CHARS + 1], const char16_t* name) {
    uint32_t n = 0;
    if (name)
        while (n < NAME_CHARS && name[n]) {
            out[n] = name[n];
            ++n;
        }
    out[n] = 0;
}

// -1 for a null name or one no slot holds; the first equal slot wins.
uint32_t FindSlot(const char16_t* name) {
    if (!name) return NONE;
    // The searched name is cut the same way as the stored ones, so an unterminated name of 20
    // units still compares equal.
    char16_t bounded[NAME_CHARS + 1];
    CopyName(bounded, name);
    for (uint32_t i = 0; i < s_scene->charSlots.size(); ++i)
        if (!StrCmp(s_scene->charSlots[i].name, bounded)) return i;
    return NONE;
}

// The archive files the slot's wearable equipment needs, requested once when asked; true
// when every one is in.
bool SlotFilesPresent(const UiChSummary& summary, bool request) {
    uint32_t ids[UI_CH_SUMMARY_ITEMS];
    uint32_t count = 0;
    for (uint32_t i = 0; i < summary.itemCount && i < UI_CH_SUMMARY_ITEMS; ++i)
        if (CpsIsItem(summary.items[i].compositeId)) ids[count++] = summary.items[i].compositeId;
    // With nothing wearable there is no file to wait for, so the slot is never deferred.
    if (!count) return true;
    Array<uint32_t> files;
    CpsAddManifestFiles(count, ids, &files);
    if (request && files.Count()) DownloadRequestFiles(files.Count(), files.Ptr(), SLOT_FILES_DOWNLOAD_FLAGS);
    // One missing file is enough to answer false: the figure is dressed with its whole equipment
    // or not yet.
    for (uint32_t i = 0; i < files.Count(); ++i)
        if (!FileExistsId(nullptr, files[i], 0)) return false;
    return true;
}

// Clearing the pointer makes a second call harmless and lets SlotModel report the slot as empty.
// Name and summary are left to the caller.
void ReleaseSlot(CharSlot* slot) {
    if (slot->model) slot->model->Release();
    slot->model = nullptr;
}

}  // namespace

UiChModel* SlotModel(uint32_t index) {
    return index < s_scene->charSlots.size() ? s_scene->charSlots[index].model : nullptr;
}

// Takes the figure rather than an index, because SlotAdd and CreateBegin place it before it is
// stored in a slot. Without a scene it goes to the origin, and ChooseScene places it again.
void SlotPlace(UiChModel* model) {
    MathVec3 pos{}, facing{};
    if (s_scene->scene) s_scene->scene->GetCharSpot(&pos, &facing);
    const float p[3] = {pos.x, pos.y, pos.z}, f[3] = {facing.x, facing.y, facing.z};
    model->SetPosition(p, f);
    model->SetSequenceList(1, 1, &PREVIEW_ANIMATION);
    model->Restart();
}

// The slot must have a figure. A field value of 2 passes the appearance on unchanged; 3 or more
// passes 0 instead.
void SlotSetAppearance(uint32_t index) {
    CharSlot& slot = s_scene->charSlots[index];
    const uint32_t field = CharCliAppearanceUnpack(APPEARANCE_FIELD_4, slot.summary.appearance);
    slot.model->SetAppearance(field < APPEARANCE_FIELD_4_LIMIT ? slot.summary.appearance : 0);
}

void SlotSetup(uint32_t index) {
    CharSlot& slot = s_scene->charSlots[index];
    UiChModel* model = slot.model;
    ASSERT_TEXT(model, "charModel");
    if (!SlotFilesPresent(slot.summary, true)) {
        // A list that already has entries has its timer running, so only the first entry starts
        // one.
        if (s_scene->deferred.empty()) FrameSetTimer(s_scene->frameId, TIMER_DEFERRED, DEFERRED_POLL_SECONDS);
        // Duplicates are not checked, so a slot being set up again must have left the list first,
        // as RebuildFigures sees to.
        s_scene->deferred.push_back(index);
        const uint32_t profession = CharCliAppearanceUnpack(APPEARANCE_PROFESSION, slot.summary.appearance);
        uint32_t chapter = slot.summary.campaign;
        // A campaign of 0 falls back to the profession's chapter. If the profession is out of
        // range that is 0 too, and the starter outfit below is taken from chapter 1.
        if (!chapter) chapter = profession < CHAR_PROFESSIONS ? ConstCharGetProfessionChapter(profession) : 0;
        model->DressStarter(chapter ? chapter : 1, DEFAULT_OUTFIT_COLOUR);
        return;
    }
    const uint32_t profession = CharCliAppearanceUnpack(APPEARANCE_PROFESSION, slot.summary.appearance);
    for (uint32_t i = 0; i < slot.summary.itemCount && i < UI_CH_SUMMARY_ITEMS; ++i) {
        const UiChSummaryItem& item = slot.summary.items[i];
        const uint32_t cls = CpsGetClass(item.compositeId);
        if ((cls == CLASS_LINKED_MODEL || cls == CLASS_FILTERED) && !slot.summary.flag15) continue;
        if (CpsIsItem(item.compositeId)) model->Equip(item.compositeId, item.color, item.third);
        else if (CpsMatchesClass(item.compositeId, profession, CLASS_LINKED_MODEL))
            model->LinkModelFile(CpsGetGeometry(item.compositeId));
    }
}

void SlotRemoveDeferred(uint32_t index) {
    auto& list = s_scene->deferred;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == index) {
            // Erasing invalidates the iterator, so the loop has to end here.
            list.erase(it);
            break;
        }
    if (list.empty()) FrameKillTimer(s_scene->frameId, TIMER_DEFERRED);
}

void DeferredPoll() {
    auto& list = s_scene->deferred;
    if (list.empty()) return;  // the timer outlived its list: a kill raced the tick
    for (auto it = list.begin(); it != list.end();) {
        CharSlot& slot = s_scene->charSlots[*it];
        // The files were requested when the slot was queued, so this only looks whether they have
        // arrived.
        if (!SlotFilesPresent(slot.summary, false)) {
            ++it;
            continue;
        }
        // Holds because SlotDeleted, CreateBegin and RebuildFigures take a slot off the list when
        // they release its figure.
        ASSERT_TEXT(slot.model, "charModel");
        // Takes off the starter outfit SlotSetup put on before the real equipment goes on.
        slot.model->ClearEquipment();
        for (uint32_t i = 0; i < slot.summary.itemCount && i < UI_CH_SUMMARY_ITEMS; ++i)
            if (CpsIsItem(slot.summary.items[i].compositeId))
                slot.model->Equip(slot.summary.items[i].compositeId, slot.summary.items[i].color,
                                  slot.summary.items[i].third);
        it = list.erase(it);
    }
    // The timer is set again only while slots are still waiting; with the last one dressed the
    // polling ends.
    if (!list.empty()) FrameSetTimer(s_scene->frameId, TIMER_DEFERRED, DEFERRED_POLL_SECONDS);
}

void SlotAdd(const UiPregameSlotAdd* add) {
    CharSlot slot{};
    slot.summary.Init();
    if (!add || !add->character || !add->model) {
        // An empty slot is still appended, so that later slots keep the index the select window
        // knows them by.
        s_scene->charSlots.push_back(slot);
        return;
    }
    const NetCharacterEntry& c = *add->character;
    // The slot's own reference, which ReleaseSlot gives back.
    add->model->AddRef();
    slot.model = add->model;
    CopyName(slot.name, c.name);
    SlotPlace(slot.model);
    // The byte count is the server's: a count past the record's bytes is a bad summary.
    const uint32_t bytes = c.summaryBytes <= NET_CHARACTER_SUMMARY_MAX ? c.summaryBytes : 0;
    if (!slot.summary.Decode(bytes, c.summary, nullptr)) {
        LogMsg(LOG_ERROR,
               u"Character summary invalid for '%s'.  Please log in with this character to correct the problem.",
               slot.name);
        // A failed decode may have left part of a summary behind; the slot goes on with a fresh
        // one and keeps its figure and name.
        slot.summary.Init();
    }
    // Must come before the two calls below, which find the slot by its index in the list. The copy
    // takes over the reference counted above.
    s_scene->charSlots.push_back(slot);
    const uint32_t index = (uint32_t)s_scene->charSlots.size() - 1;
    SlotSetAppearance(index);
    SlotSetup(index);
}

void SlotsReleaseAll() {
    // Goes first, because the entries are indices into the list emptied below.
    s_scene->deferred.clear();
    FrameKillTimer(s_scene->frameId, TIMER_DEFERRED);
    // A CharSlot holds a plain pointer, so clearing the list alone would not give the references
    // back.
    for (CharSlot& slot : s_scene->charSlots) ReleaseSlot(&slot);
    s_scene->charSlots.clear();
}

void SlotsClear() { SlotsReleaseAll(); }

void SlotDeleted(const char16_t* name) {
    const uint32_t index = FindSlot(name);
    if (index == NONE) return;
    // The scene lets go of the figure before the slot's reference to it is released.
    if (index == s_scene->focusSlot) {
        s_scene->focusSlot = NONE;
        ShowModel(NONE);
    }
    CharSlot& slot = s_scene->charSlots[index];
    ReleaseSlot(&slot);
    slot.name[0] = 0;
    SlotRemoveDeferred(index);
}

void SlotRenamed(const UiPregameRename* rename) {
    if (!rename) return;
    const uint32_t index = FindSlot(rename->oldName);
    if (index == NONE) {
        LogMsgA(LOG_ERROR, "UiPregame: a rename names no slot; nothing changed");
        return;
    }
    // Only the name changes; the figure, the summary and the slot's index stay as they are.
    CopyName(s_scene->charSlots[index].name, rename->newName);
}

void SlotFocus(uint32_t index) {
    if (index != NONE && index >= s_scene->charSlots.size()) {
        LogMsgA(LOG_ERROR, "UiPregame: focus on slot %u of %u; ignored", index, (uint32_t)s_scene->charSlots.size());
        return;
    }
    if (index == s_scene->focusSlot) return;
    s_scene->focusSlot = index;
    ShowModel(index);
    // Without a focus this frames the figure being created, if there is one. Composites still
    // pending are not applied here; Prepare frames again once the height has changed.
    Reframe(false);
}

void CreateBegin() {
    Scene* s = s_scene;
    if (s->createSlot == NONE) return;
    // The server's character list may have been sent again, with fewer slots, since the slot
    // was chosen: that choice names no slot any more.
    if (s->charCreation == NONE && s->createSlot >= s->charSlots.size()) {
        LogMsgA(LOG_ERROR, "UiPregame: creation slot %u of %u slots is gone; creation not begun", s->createSlot,
                (uint32_t)s->charSlots.size());
        s->createSlot = NONE;
        return;
    }
    for (uint32_t code : {PREGAME_CHILD_PLAY_STYLE, PREGAME_CHILD_SELECT})
        if (uint32_t child = Child(code)) {
            FrameEnable(child, false);
            FrameShow(child, false);
        }
    // A creation already under way keeps its slot and figure, so a repeated call only hides the
    // two windows again.
    if (s->charCreation != NONE) return;
    ASSERT_TEXT(s->createSlot < s->charSlots.size(), "m_createSlot < m_charSlots.Count()");
    s->charCreation = s->createSlot;
    // A chosen slot that is taken gives way to the first empty one: with 0 and 1 taken, 2 empty
    // and 1 chosen, creation uses 2. If none is empty, it stays at 1.
    if (s->charSlots[s->charCreation].model)
        for (uint32_t i = 0; i < s->charSlots.size(); ++i)
            if (!s->charSlots[i].model) {
                s->charCreation = i;
                break;
            }
    ASSERT_TEXT(s->charCreation != NONE, "m_charCreation != (unsigned)-1");
    ASSERT_TEXT(s->charCreation < s->charSlots.size(), "m_charCreation < m_charSlots.Count()");
    CharSlot& slot = s->charSlots[s->charCreation];
    // Every slot taken: the chosen one is made over for the new character.
    ReleaseSlot(&slot);
    // The old character's equipment must no longer arrive on the new figure.
    SlotRemoveDeferred(s->charCreation);
    UiChModel* model = UiChModel::Create();
    model->AddRef();
    model->MakeLocalPlayer();
    SlotPlace(model);
    slot.model = model;
    slot.name[0] = 0;
    // Reframe and Prepare look at the focused slot before the created one, so the focus has to go
    // for the camera to frame the new figure.
    s->focusSlot = NONE;
    ShowModel(NONE);
}

}  // namespace IPregame
