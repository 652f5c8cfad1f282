/*
 * Runs the pre-game frame, from login through character select to the play-style choice.
 * UiPregameProc receives the frame's messages: creation allocates the one Scene that the helpers
 * share through s_scene, and destruction frees it. Notifications from the child screens change
 * that Scene, swap the screens or go on to the parent, while the pre-game's own messages go
 * through OnPregameMsg. In each frame Prepare runs on the after-tick message, ahead of Render.
 * Helpers such as Child and State use s_scene unchecked and need a call between Open and Close;
 * the getters at the end answer with a fallback instead.
 */
#include "Game/Ui/Pregame/UiPregame.h"

#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Download/Download.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActFrLogin.h"
#include "Game/Ui/Pregame/DnStat.h"
#include "Game/Ui/Pregame/PreEnvironment.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiChSelect.h"
#include "Game/Ui/Pregame/UiCharModel.h"
#include "Game/Ui/Pregame/UiPregameInternal.h"
#include "Game/Ui/Pregame/UiPregameTestHooks.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGame.h"

// The frame and its children. Which screen is up is read from the children whenever asked;
// a child being destroyed no longer counts.

namespace IPregame {
Scene* s_scene;
}

using namespace IPregame;

namespace {

// The frame time a test fixed (UiPregameTestFixFrameTime): the frames left to move by it.
bool s_fixedTime = false;
float s_fixedSeconds = 0.0f;
// Counted down after each Render. At zero s_fixedTime stays set, so time stands still rather than
// returning to the real clock: with 0.1 seconds and 3 frames, three frames move by 0.1 and later
// ones by 0.
uint32_t s_fixedFrames = 0;

// The time this frame moves the screen on by: the frame's own, or the test's.
float FrameSeconds(float own) { return s_fixedTime ? (s_fixedFrames ? s_fixedSeconds : 0.0f) : own; }

}  // namespace

// Passing 0 frames ends the fixed time, and FrameSeconds hands back the frame's own time again.
void UiPregameTestFixFrameTime(float seconds, uint32_t frames) {
    s_fixedTime = frames != 0;
    s_fixedSeconds = seconds;
    s_fixedFrames = frames;
}

namespace {

constexpr uint32_t PREGAME_SOUND = 96693;
constexpr uint32_t PREGAME_SOUND_FLAGS = 65;
constexpr uint32_t PREGAME_MUSIC = 134812;
constexpr uint32_t PREGAME_MUSIC_DOWNLOAD_FLAGS = 17;
constexpr uint32_t PREGAME_MUSIC_FLAGS = 67;
constexpr float PREGAME_POLL_SECONDS = 1.0f;
constexpr uint32_t PREGAME_KEY_FLAGS = 4;
constexpr uint32_t PREGAME_ARROW_KEYS[] = {28, 29, 30, 31};
constexpr uint32_t PREF_LAST_LOGIN_METHOD = 42;
constexpr uint32_t PREF_PREGAME_SCENE = 43;
constexpr uint32_t PREF_REMEMBER_LOGIN = 104;
constexpr uint32_t UI_MSG_PREGAME_SELECT_OPENS = 0x10000147;
constexpr uint32_t UI_MSG_PREGAME_LOGIN_OPENS = 0x10000148;
constexpr uint32_t LOGIN_STYLE_FLAG = 0x1;
constexpr float LOGIN_FADE_SECONDS = 0.25f;
constexpr uint32_t LOGIN_FADE_FLAGS = 1;

// The handle is closed as soon as the sound has started, so the caller has nothing to keep and no
// means of stopping it. A null handle from SndPlay is skipped.
void PlayArchiveSound(uint32_t fileId, uint32_t flags) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    if (HSound sound = SndPlay(path, flags)) HandleClose(HandleOf(sound));
}

// Needed each time the select screen comes up, because ReturnToLogin unregisters the frame's keys.
void RegisterArrowKeys() {
    for (uint32_t key : PREGAME_ARROW_KEYS) FrameRegisterKey(s_scene->frameId, key, PREGAME_KEY_FLAGS);
}

// Does nothing for a child that is missing or already being destroyed, since Child answers 0 for
// both; calling it twice is therefore harmless.
void DestroyChild(uint32_t code) {
    if (uint32_t child = Child(code)) FrameDestroy(child);
}

void CreateLogin(uint32_t style, void* param) {
    FrameCreate(s_scene->frameId, style, PREGAME_CHILD_LOGIN, UiLoginForward, param, nullptr);
    LogMsg(LOG_DEBUG, u"Window shown: the login screen");
}

// Tears the select side down and puts a new login screen up. The deferred timer and list go before
// the slots are released, so no DeferredPoll runs for a slot that is gone. The play-style child is
// not touched here; GameLeave removes it before calling.
void ReturnToLogin(bool styleFlag) {
    Scene* s = s_scene;
    FrameKillTimer(s->frameId, TIMER_DEFERRED);
    s->deferred.clear();
    FrameUnregisterKeys(s->frameId);
    DestroyChild(PREGAME_CHILD_SELECT);
    // With no slot in focus there is no figure to hide, and the camera needs no reframing.
    if (s->focusSlot != NONE) {
        ShowModel(NONE);
        s->focusSlot = NONE;
        Reframe(false);
    }
    s->charCreation = NONE;
    SlotsReleaseAll();
    ChatClear();
    NetGameClientDisconnect();
    CreateLogin(FRAME_STYLE_FILL | (styleFlag ? LOGIN_STYLE_FLAG : 0), nullptr);
    UiPregameCameraSetTargets(&s->cam, PREGAME_CAMERA_OVERVIEW, false);
    s->cam.mode = PREGAME_CAMERA_OVERVIEW;
    s->cam.offset.target = {-50.0f, 75.0f};
    // Sent last, when the login child exists and the slots have been released, so a listener finds
    // the change complete.
    FrameBroadcastMsg(UI_MSG_PREGAME_LOGIN_OPENS, nullptr, nullptr);
}

// Starts the creation of a character in an empty slot. The select window is disabled and hidden
// but kept alive under the play-style screen, so that ReturnToSelect can show it again and ask it
// for its selection.
void ChooseNewSlot(uintptr_t slot) {
    Scene* s = s_scene;
    uint32_t select = Child(PREGAME_CHILD_SELECT);
    if (select) FrameEnable(select, false);
    // The index comes from the select window, which reports only the slots it listed.
    ASSERT_TEXT(slot < s->charSlots.size(), "slot < m_charSlots.Count()");
    // Remembers the chosen slot only; charCreation, which the create messages work on, is not set
    // here.
    s->createSlot = (uint32_t)slot;
    if (select) FrameShow(select, false);
    FrameCreate(s->frameId, FRAME_STYLE_FILL, PREGAME_CHILD_PLAY_STYLE, UiPlayStyleProc, nullptr, nullptr);
    UiPregameCameraSetTargets(&s->cam, PREGAME_CAMERA_OVERVIEW, false);
    s->cam.mode = PREGAME_CAMERA_OVERVIEW;
    s->cam.offset.target = {-50.0f, 75.0f};
    s->focusSlot = NONE;
    ShowModel(NONE);
}

void OnLoginNotify(uint32_t id, void* p1) {
    switch (id) {
        case ACT_FR_LOGIN_NOTIFY_CHARACTERS: {
            // The login screen hands the address of its pointer to the account record; the
            // game root takes the record itself.
            const NetLoginRecord* account = p1 ? *(const NetLoginRecord* const*)p1 : nullptr;
            FrameNotifyParent(s_scene->frameId, PREGAME_NOTIFY_CHARACTERS, (void*)account, nullptr);
            break;
        }
        case ACT_FR_LOGIN_NOTIFY_NEW_ACCOUNT:
            FrameNotifyParent(s_scene->frameId, PREGAME_NOTIFY_ACCOUNT_NEW, p1, nullptr);
            break;
        case ACT_FR_LOGIN_NOTIFY_EDIT_ACCOUNT:
            FrameNotifyParent(s_scene->frameId, PREGAME_NOTIFY_ACCOUNT_EDIT, nullptr, nullptr);
            break;
    }
}

void OnSelectNotify(uint32_t id, void* p1) {
    const uint32_t frame = s_scene->frameId;
    switch (id) {
        case PREGAME_SELECT_NOTIFY_STATUS: FrameNotifyParent(frame, PREGAME_NOTIFY_SELECT_STATUS, nullptr, nullptr); break;
        case PREGAME_SELECT_NOTIFY_ADD: SlotAdd((const UiPregameSlotAdd*)p1); break;
        case PREGAME_SELECT_NOTIFY_CREATE: ChooseNewSlot((uintptr_t)p1); break;
        case PREGAME_SELECT_NOTIFY_CLEAR: SlotsClear(); break;
        case PREGAME_SELECT_NOTIFY_DELETED: SlotDeleted((const char16_t*)p1); break;
        case PREGAME_SELECT_NOTIFY_LOG_OUT:
            // Both preferences are cleared before ReturnToLogin creates the login screen, so the
            // new screen already finds them at 0.
            PrSetValue(PREF_LAST_LOGIN_METHOD, 0);
            PrSetFlag(PREF_REMEMBER_LOGIN, 0);
            ReturnToLogin(false);
            break;
        case PREGAME_SELECT_NOTIFY_STORE: FrameNotifyParent(frame, PREGAME_NOTIFY_STORE, p1, nullptr); break;
        case PREGAME_SELECT_NOTIFY_RENAMED: SlotRenamed((const UiPregameRename*)p1); break;
        case PREGAME_SELECT_NOTIFY_PLAY: FrameNotifyParent(frame, PREGAME_NOTIFY_PLAY, p1, nullptr); break;
        // Here p1 is the slot number itself, as it is for the create notification; for add, delete
        // and rename it is a pointer to data.
        case PREGAME_SELECT_NOTIFY_FOCUS: SlotFocus((uint32_t)(uintptr_t)p1); break;
        case PREGAME_SELECT_NOTIFY_OTHER: FrameNotifyParent(frame, PREGAME_NOTIFY_OTHER, p1, nullptr); break;
    }
}

void OnNotify(const FrameNotifyMsg* note) {
    switch (note->childCode) {
        case PREGAME_CHILD_LOGIN: OnLoginNotify(note->notifyId, note->p1); break;
        case PREGAME_CHILD_SELECT: OnSelectNotify(note->notifyId, note->p1); break;
        case PREGAME_CHILD_PLAY_STYLE:
            if (note->notifyId == PREGAME_STYLE_NOTIFY_BACK) ReturnToSelect();
            else if (note->notifyId == PREGAME_STYLE_NOTIFY_CHOSEN)
                FrameNotifyParent(s_scene->frameId, PREGAME_NOTIFY_CREATE, note->p1, nullptr);
            break;
    }
}

// Creates the Scene first, because the helpers called from here on reach the frame through
// s_scene. Just one pre-game can be open at a time, which the assertion holds to.
void Open(uint32_t frame, void* param) {
    ASSERT_TEXT(!s_scene, "!s_scene");
    s_scene = new Scene;
    s_scene->frameId = frame;
    UiPregameCameraInit(&s_scene->cam);
    UiCharLightsAcquire();
    FrameSetHideable(frame, false);
    // The figures are updated once a frame before the frame's drawing begins: the root
    // clears the screen on the prepare broadcast, and a composite built while the device's
    // pass is open would fail its materials' check.
    FrameSubscribeMsg(frame, FRAME_MSG_AFTER_TICK);
    FrameSetMouseFlags(frame, FRAME_MOUSE_LEFT | FRAME_MOUSE_RIGHT | FRAME_MOUSE_WHEEL, 0);
    ChooseScene();
    // A non-null param is handed to the login screen; without one the login is skipped and the
    // select screen opens at once.
    if (param) CreateLogin(FRAME_STYLE_FILL, param);
    else OpenSelect();
    uint32_t status = FrameCreate(frame, 0, PREGAME_CHILD_STATUS, DnStatProc, nullptr, u"DnStat");
    FrameSetDepthLayer(status, 1);
    FrameApplyForm(frame, u"UiPregame");
    uint32_t music = PREGAME_MUSIC;
    DownloadRequestFiles(1, &music, PREGAME_MUSIC_DOWNLOAD_FLAGS);
    PlayArchiveSound(PREGAME_SOUND, PREGAME_SOUND_FLAGS);
    // The zero delay makes the first check for the music file come with the timer message rather
    // than inside Open; PollMusic carries on from there.
    FrameSetTimer(frame, TIMER_MUSIC, 0.0f);
    FrameSubscribeMsg(frame, UI_MSG_PREGAME_LEAVE_ALL);
    FrameSubscribeMsg(frame, UI_MSG_GAME_LEAVE);
    FrameSubscribeMsg(frame, UI_MSG_PREF_VALUE_CHANGED);
    LogMsg(LOG_DEBUG, u"Window shown: the pre-game screen");
}

// Undoes Open. The deferred list, the slots and the scene are released while the Scene that holds
// them still exists, and the lights taken in Open are given back. Clearing s_scene afterwards
// switches the getters to their fallbacks and lets Open pass its assertion again.
void Close() {
    Scene* s = s_scene;
    s->deferred.clear();
    SlotsReleaseAll();
    if (s->scene) s->scene->Destroy();
    UiCharLightsRelease();
    delete s;
    s_scene = nullptr;
}

// Sets the timer again only while the file is missing, so the music is started once. If the file
// arrives 2.5 seconds after opening, the checks at about 0, 1 and 2 seconds fail and the one at
// about 3 seconds starts it.
void PollMusic(uint32_t frame) {
    if (FileExistsId(nullptr, PREGAME_MUSIC, 0)) PlayArchiveSound(PREGAME_MUSIC, PREGAME_MUSIC_FLAGS);
    else FrameSetTimer(frame, TIMER_MUSIC, PREGAME_POLL_SECONDS);
}

// Ends character creation. If the play-style screen is still there, it comes back and the
// unfinished figure is dropped; otherwise the select screen returns. Both paths end with no slot
// in focus.
void CreateEnd() {
    Scene* s = s_scene;
    if (uint32_t style = Child(PREGAME_CHILD_PLAY_STYLE)) {
        FrameShow(style, true);
        FrameEnable(style, true);
        if (s->charCreation != NONE) {
            // The slot's deferred work is removed before its model is released, so none of it is
            // left pointing at that model. The range test covers a slot list that has become
            // shorter than charCreation.
            SlotRemoveDeferred(s->charCreation);
            if (s->charCreation < s->charSlots.size() && s->charSlots[s->charCreation].model) {
                s->charSlots[s->charCreation].model->Release();
                s->charSlots[s->charCreation].model = nullptr;
            }
            s->charCreation = NONE;
        }
    } else {
        ReturnToSelect();
    }
    s->focusSlot = NONE;
    ShowModel(NONE);
}

// The login screen is not destroyed here: it is disabled and fades from full opacity to none over
// a quarter of a second while the select screen opens. State already answers character select
// during the fade, because it looks for that child first.
void LoginDone() {
    DestroyChild(PREGAME_CHILD_SELECT);
    if (uint32_t login = Child(PREGAME_CHILD_LOGIN)) {
        FrameEnable(login, false);
        FrameFadeOpacity(login, 1.0f, 0.0f, LOGIN_FADE_SECONDS, LOGIN_FADE_FLAGS);
    }
    OpenSelect();
}

void ToLogin(void* words) {
    // Only the login screen takes the automatic login; the game root sends it right after
    // opening the pre-game with a login name.
    ASSERT_TEXT(!Child(PREGAME_CHILD_SELECT), "IsStateLogin()");
    // Without a login child the words are dropped silently.
    if (uint32_t login = Child(PREGAME_CHILD_LOGIN)) FrameSendMsg(login, ACT_FR_LOGIN_MSG_AUTO, words, nullptr);
}

// Hides or shows whichever screen State finds. In character select the focus is kept across the
// gap: with slot 2 in focus, hiding stores 2 in savedFocus and sets NONE, and showing restores 2.
// The calls have to alternate, since a second hide in a row would store NONE over the saved slot.
void Show(bool show) {
    Scene* s = s_scene;
    switch (State()) {
        case UI_STATE_LOGIN: FrameShow(Child(PREGAME_CHILD_LOGIN), show); break;
        case UI_STATE_CHAR_SELECT:
            if (show) {
                s->focusSlot = s->savedFocus;
                ShowModel(s->focusSlot);
            } else {
                s->savedFocus = s->focusSlot;
                s->focusSlot = NONE;
                ShowModel(NONE);
            }
            FrameShow(Child(PREGAME_CHILD_SELECT), show);
            break;
        case UI_STATE_PREGAME_CHAR_CREATE_PREPARE: FrameShow(Child(PREGAME_CHILD_PLAY_STYLE), show); break;
    }
}

// Requires a character in creation with a model. The pending updates and the zero-second model
// update run before Reframe, so the camera is set after the new appearance has been applied. In
// the wide and close modes the camera stays as it is.
void SetCreateAppearance(uint32_t appearance) {
    Scene* s = s_scene;
    UiChModel* model = SlotModel(s->charCreation);
    ASSERT_TEXT(model, "model");
    model->SetAppearance(appearance);
    CpsUpdatePending();
    model->Update(0.0f, nullptr);
    if (s->cam.mode != PREGAME_CAMERA_WIDE && s->cam.mode != PREGAME_CAMERA_CLOSE) Reframe(false);
}

// Answers 0 when no character is being created. A height range of 0 to 0 also gives 0, whatever
// height the model reported; a range with just one end at 0 counts as a real one.
float CreateHeight() {
    UiChModel* model = SlotModel(s_scene->charCreation);
    if (s_scene->charCreation == NONE) return 0.0f;
    ASSERT_TEXT(model, "m_charSlots[m_charCreation].model");
    float range[2], height = 0.0f;
    model->GetHeightRange(range, &height);
    return range[0] == 0.0f && range[1] == 0.0f ? 0.0f : height;
}

// The pre-game's own messages; false for any other id.
bool OnPregameMsg(uint32_t msgId, void* p1, void* p2) {
    Scene* s = s_scene;
    switch (msgId) {
        case PREGAME_MSG_CREATE_END: CreateEnd(); return true;
        case PREGAME_MSG_CREATE_BEGIN: CreateBegin(); return true;
        case PREGAME_MSG_GET_CREATE_HEIGHT: *(float*)p2 = CreateHeight(); return true;
        case PREGAME_MSG_GET_SCREEN_SPAN: ScreenSpan((float*)p2); return true;
        case PREGAME_MSG_SET_CREATE_APPEARANCE: SetCreateAppearance((uint32_t)(uintptr_t)p1); return true;
        case PREGAME_MSG_SET_CREATE_ITEM: {
            UiChModel* model = SlotModel(s->charCreation);
            ASSERT_TEXT(model, "m_charSlots[m_charCreation].model");
            const uint32_t* words = (const uint32_t*)p1;
            // p1 points to two words, which are passed in order to the model's equip call.
            model->SetEquipSlot(words[0], words[1]);
            return true;
        }
        case PREGAME_MSG_SHOW_CREATE_MODEL:
            // A zero p1 takes the focus away instead, which hides the figure but keeps
            // charCreation, so a later non-zero call brings it back.
            s->focusSlot = p1 ? s->charCreation : NONE;
            ShowModel(s->focusSlot);
            return true;
        case PREGAME_MSG_GET_CREATE_SLOT: *(uint32_t*)p2 = s->charCreation; return true;
        case PREGAME_MSG_GET_STATE: *(uint32_t*)p2 = State(); return true;
        case PREGAME_MSG_TO_LOGIN: ToLogin(p1); return true;
        case PREGAME_MSG_LOGIN_DONE: LoginDone(); return true;
        case PREGAME_MSG_SET_CAMERA: SetCameraMode((uint32_t)(uintptr_t)p1); return true;
        case PREGAME_MSG_SELECT_88:
            if (uint32_t select = Child(PREGAME_CHILD_SELECT)) FrameSendMsg(select, UI_CH_SELECT_MSG_88, nullptr, nullptr);
            return true;
        case PREGAME_MSG_SHOW: Show(p1 != nullptr); return true;
    }
    return false;
}

// Words that are null or start with 0 are ignored. That includes the {0, 0} broadcast sent for
// UI_MSG_PREGAME_LEAVE_ALL, to which this frame also subscribes.
void GameLeave(const uint32_t* words) {
    if (!words || !words[0]) return;
    if (State() == UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
        // With the select window gone first, ReturnToSelect finds none to show or focus. It then
        // just removes the play-style screen, registers the arrow keys and chooses the scene, and
        // ReturnToLogin unregisters the keys again.
        DestroyChild(PREGAME_CHILD_SELECT);
        ReturnToSelect();
    }
    ReturnToLogin(false);
}

}  // namespace

namespace IPregame {

uint32_t Child(uint32_t code) {
    uint32_t child = FrameGetChild(s_scene->frameId, code);
    return child && !FrameIsDestroying(child) ? child : 0;
}

// The order of the tests matters, because children overlap: the select window stays alive, hidden,
// under the play-style screen, and the login screen is still fading when the select screen opens.
// The topmost one has to be asked for first.
uint32_t State() {
    if (Child(PREGAME_CHILD_PLAY_STYLE)) return UI_STATE_PREGAME_CHAR_CREATE_PREPARE;
    if (Child(PREGAME_CHILD_SELECT)) return UI_STATE_CHAR_SELECT;
    if (Child(PREGAME_CHILD_LOGIN)) return UI_STATE_LOGIN;
    return UI_STATE_PREGAME;
}

void OpenSelect() {
    // Broadcast before the select window is created, so listeners hear of the change ahead of the
    // window itself.
    FrameBroadcastMsg(UI_MSG_PREGAME_SELECT_OPENS, nullptr, nullptr);
    RegisterArrowKeys();
    FrameCreate(s_scene->frameId, FRAME_STYLE_FILL, PREGAME_CHILD_SELECT, UiChSelect, nullptr, nullptr);
    LogMsg(LOG_DEBUG, u"Window shown: the select screen");
    EnterSelectCamera();
}

// Leaves the play-style screen for the kept select window. The focus is asked of that window
// because ChooseNewSlot set it to NONE. Without a select window the focus and the camera are left
// alone, but the scene is still chosen.
void ReturnToSelect() {
    Scene* s = s_scene;
    DestroyChild(PREGAME_CHILD_PLAY_STYLE);
    RegisterArrowKeys();
    if (uint32_t select = Child(PREGAME_CHILD_SELECT)) {
        // NONE remains if the window writes no answer, and then no slot gets the focus.
        uint32_t selected = NONE;
        FrameSendMsg(select, UI_CH_SELECT_MSG_GET_SELECTED, nullptr, &selected);
        s->focusSlot = selected;
        if (UiChModel* model = SlotModel(selected)) model->MakeLocalPlayer();
        ShowModel(s->focusSlot);
        FrameShow(select, true);
        FrameEnable(select, true);
        EnterSelectCamera();
    }
    ChooseScene();
}

}  // namespace IPregame

// A case that breaks goes on to FrameDefProc, while one that returns keeps the message from the
// default handling.
void UiPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D; break;
        // p1 points to the creation parameter, not to the data itself, hence the extra
        // dereference.
        case FRAME_MSG_CREATE: Open(frame, p1 ? *(void**)p1 : nullptr); break;
        case FRAME_MSG_DESTROY: Close(); break;
        case FRAME_MSG_ENABLE:
            // Uses FrameGetChild instead of Child, so children being destroyed are switched along
            // with the others.
            for (uint32_t code : {PREGAME_CHILD_LOGIN, PREGAME_CHILD_SELECT, PREGAME_CHILD_PLAY_STYLE, PREGAME_CHILD_STATUS})
                if (uint32_t child = FrameGetChild(frame, code)) FrameEnable(child, p1 != nullptr);
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // While the store is up, the press is swallowed: no mouse look starts and the default
            // handling does not see it.
            if (UiGetState() == UI_STATE_STORE) return;
            // A held button looks around; the right one only where the scene lets the
            // aspect follow the window.
            if (m->button == FRAME_BUTTON_LEFT) FrameBeginMouseLook(m->button);
            else if (m->button == FRAME_BUTTON_RIGHT && !(s_scene->scene && s_scene->scene->HasFixedAspect()))
                FrameBeginMouseLook(m->button);
            return;
        }
        case FRAME_MSG_MOUSE_LOOK: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // The button codes serve as bit positions in buttonState, so each shift and mask gives
            // 1 for a held button and 0 otherwise.
            UiPregameCameraDrag(&s_scene->cam, m->x, m->y, (m->buttonState >> FRAME_BUTTON_LEFT) & 1,
                                (m->buttonState >> FRAME_BUTTON_RIGHT) & 1);
            return;
        }
        case FRAME_MSG_MOUSE_WHEEL:
            if (UiGetState() == UI_STATE_STORE) return;
            UiPregameCameraWheel(&s_scene->cam, ((const FrameMouseMsg*)p1)->delta);
            return;
        case FRAME_MSG_NOTIFY: OnNotify((const FrameNotifyMsg*)p1); return;
        case FRAME_MSG_RENDER_3D:
            Render(FrameSeconds(p1 ? *(const float*)p1 : 0.0f));
            // Counted down after Render, so that Prepare and Render of the same frame get the same
            // fixed time.
            if (s_fixedFrames) --s_fixedFrames;
            return;
        case FRAME_MSG_SIZED: Reframe(false); break;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId == TIMER_DEFERRED) DeferredPoll();
            else if (((const FrameTimerMsg*)p1)->timerId == TIMER_MUSIC) PollMusic(frame);
            return;
        case FRAME_MSG_AFTER_TICK:
            Prepare(FrameSeconds(p1 ? ((const FrameAfterTickMsg*)p1)->smoothed : 0.0f));
            break;
        case UI_MSG_GAME_LEAVE: GameLeave((const uint32_t*)p1); break;
        case UI_MSG_PREF_VALUE_CHANGED:
            // A change of the scene preference takes effect at once; other preferences are of no
            // concern here.
            if (p1 && ((const PrNotify*)p1)->pref == PREF_PREGAME_SCENE) ChooseScene();
            break;
        case UI_MSG_PREGAME_LEAVE_ALL: {
            uint32_t words[2] = {0, 0};
            FrameBroadcastMsg(UI_MSG_GAME_LEAVE, words, nullptr);
            break;
        }
        default:
            // The s_scene test keeps OnPregameMsg from running before Open or after Close. Ids it
            // does not know fall through to the default handling.
            if (hdr->msgId >= FRAME_MSG_EX && s_scene && OnPregameMsg(hdr->msgId, p1, p2)) return;
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t UiPregameGetSlotCount() { return s_scene ? (uint32_t)s_scene->charSlots.size() : 0; }

const char16_t* UiPregameGetSlotName(uint32_t slot) {
    return s_scene && slot < s_scene->charSlots.size() ? s_scene->charSlots[slot].name : nullptr;
}

UiChModel* UiPregameGetSlotModel(uint32_t slot) { return s_scene ? SlotModel(slot) : nullptr; }

// The pointer leads into the slot list itself, so it must not be kept across a change to the slots
// or past Close.
const UiChSummary* UiPregameGetSlotSummary(uint32_t slot) {
    return s_scene && slot < s_scene->charSlots.size() ? &s_scene->charSlots[slot].summary : nullptr;
}

// NONE stands both for no slot in focus and for no open pre-game.
uint32_t UiPregameGetFocusSlot() { return s_scene ? s_scene->focusSlot : NONE; }
const UiPregameCamera* UiPregameGetCamera() { return s_scene ? &s_scene->cam : nullptr; }
uint32_t UiPregameGetSceneChapter() { return s_scene ? s_scene->sceneChapter : CHAPTER_NONE; }
uint32_t UiPregameGetFrame() { return s_scene ? s_scene->frameId : 0; }
