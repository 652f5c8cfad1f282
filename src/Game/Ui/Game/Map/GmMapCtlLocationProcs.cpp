// The location tag and icon frames.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapImageLists.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

// Notices the frames follow.
constexpr uint32_t MSG_MAP_IMAGE_CHANGED = 0x100000CD;
// Both frames subscribe to this one. The tag also follows the progress and quest changes, the icon
// the remaining notices.
constexpr uint32_t MSG_TRAVEL_CHANGED = 0x1000011A;
constexpr uint32_t MSG_PROGRESS_CHANGED = 0x10000150;
constexpr uint32_t MSG_QUEST_GATE = 0x10000152;
constexpr uint32_t MSG_QUEST_CHANGED = 0x10000153;
constexpr uint32_t MSG_INSTANCE_EVENTS = 0x10000157;
constexpr uint32_t MSG_INSTANCE_ITEMS = 0x10000158;

constexpr uint32_t CHILD_STYLE = 768;
constexpr uint32_t NAME_STYLE_WITH_ICON = 8;
constexpr uint32_t NAME_STYLE_ALONE = 7;
constexpr uint32_t QUEST_NAME_COLOR = 0xFF00FF00;
constexpr uint32_t TRAVEL_CURSOR_FILE = 36880;
constexpr uint32_t ICON_GAMEPAD_FLAGS = 48;
constexpr uint32_t TAG_PLACEMENT = 259;
constexpr uint32_t MAP_TYPE_ELITE = 2;
constexpr uint32_t MISSION_HARD_ICON = 0x10000000;
constexpr uint32_t MISSION_SHOWN_WHOLE_A = 0x8000000;
constexpr uint32_t MISSION_SHOWN_WHOLE_B = 0x10000;
// Image children take consecutive codes from GM_MAP_ICON_CHILD_FIRST, and this bound leaves room
// for 0xFFFFFF of them.
constexpr uint32_t CHILD_IMAGE_TERM = 0xFFFFFF + GM_MAP_ICON_CHILD_FIRST;
// A pulse rises from 0.2 to 0.5 in 0.2 s and falls back in 1.1 s, so a full cycle takes 1.3 s.
constexpr float PULSE_LOW = 0.2f;
constexpr float PULSE_HIGH = 0.5f;
constexpr float PULSE_UP_SECONDS = 0.2f;
constexpr float PULSE_DOWN_SECONDS = 1.1f;

// The tag frame's record, allocated on create, kept in the frame's param and deleted on destroy.
struct CLocationTag {
    uint32_t m_frameId;
    uint32_t m_mission;
};

// The icon frame's record, with the same lifetime as the tag's. Entry i of m_images belongs to the
// child with code ImageChild(i), so the list and the children must change together. State 1 is the
// whole world view.
struct CLocationIcon {
    uint32_t m_frameId;
    uint32_t m_mission;
    std::vector<GmMapImageToken> m_images;
    uint32_t m_state = 0;
};

// Fetches the frame's record; a message that arrives without one is fatal. Some handlers call it
// for that check alone and ignore the result.
template <typename T>
T* Get(const FrameMsgHdr* hdr) {
    T* record = hdr->param ? (T*)*hdr->param : nullptr;
    ASSERT_TEXT(record, "ptr");
    return record;
}

void WriteMission(uint32_t mission, void* p2) {
    ASSERT_TEXT(p2, "mission");
    *(uint32_t*)p2 = mission;
}

// p1 of the create message points at the create parameter, a pointer to the mission id.
uint32_t CreateMission(const void* p1) {
    // Both pointer levels may be null. MISSIONS is then returned, which is out of range and trips
    // the assertion in the create handlers.
    const uint32_t* mission = p1 ? *(const uint32_t* const*)p1 : nullptr;
    return mission ? *mission : MISSIONS;
}

uint32_t ImageChild(uint32_t index) { return GM_MAP_ICON_CHILD_FIRST + index; }

// --- Icon ----------------------------------------------------------------------------------------

void ApplyToken(const CLocationIcon* icon, uint32_t child, const GmMapImageToken& token) {
    // Gives a child the picture, matrices and opacity of its token. Passing true asks for the
    // material as well, whose handle is closed here; the measure and layout code pass false and
    // have no handle to close.
    GmMapImageProps props;
    GmMapLocationImageProps(icon->m_mission, token, true, &props);
    const CtlImgImage image = {props.material, props.texSize, props.texPos, props.cell};
    FrameSendMsg(child, CTL_IMG_MSG_SET_IMAGE, (void*)&image, nullptr);
    const CtlImgMatrices matrices = {(uint32_t)props.extra.size(), props.extra.data()};
    FrameSendMsg(child, CTL_IMG_MSG_SET_MATRICES, (void*)&matrices, nullptr);
    // Closed only after the message above has handed the material to the child.
    if (props.material) HandleClose(HandleOf(props.material));
    // Pulsing images start at the low value, where the first upward fade begins, so there is no
    // jump in brightness.
    FrameSetOpacity(child, token.pulse ? PULSE_LOW : 1.0f);
}

void DesiredSize(MathVec2* out, uint32_t frame) {
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(out, frame, &unbounded);
}

// Brings the image children in line with what the mission should show now. GmMapIconApply updates
// m_images and returns a plan of the differences, so unchanged children are left alone. The
// children are then redrawn, created and destroyed, the pulse timers adjusted, and a new layout
// requested if the desired size changed.
void Rebuild(CLocationIcon* icon) {
    const uint32_t frame = icon->m_frameId;
    Array<GmMapImageToken> tokens;
    GmMapLocationImageSet(icon->m_mission, icon->m_state, FrameHasMouseFocus(frame), &tokens);
    ASSERT_TEXT(tokens.Count() <= CHILD_IMAGE_TERM - GM_MAP_ICON_CHILD_FIRST,
                "imageSet.Count() <= (CHILD_IMAGE_TERM - CHILD_IMAGE_FIRST)");
    // Taken before the plan is applied, because the icon's size is measured from m_images.
    MathVec2 before{};
    DesiredSize(&before, frame);
    GmMapIconPlan plan;
    GmMapIconApply(tokens.Ptr(), tokens.Count(), &icon->m_images, &plan);
    for (uint32_t i : plan.redraw) ApplyToken(icon, FrameGetChild(frame, ImageChild(i)), icon->m_images[i]);
    for (uint32_t i : plan.create) {
        ASSERT_TEXT(!FrameGetChild(frame, ImageChild(i)), "!FrameGetChild(m_frameId, imageChildCode)");
        const uint32_t child = FrameCreate(frame, CHILD_STYLE, ImageChild(i), CtlImgProc, nullptr, nullptr);
        // The layer equals the index, so the stacking follows the order of the image list, also
        // for images added later.
        FrameSetDepthLayer(child, (int32_t)i);
        ApplyToken(icon, child, icon->m_images[i]);
    }
    // This list holds child codes, unlike redraw and create, which hold indexes into m_images.
    for (uint32_t code : plan.destroy) {
        const uint32_t child = FrameGetChild(frame, code);
        ASSERT_TEXT(child, "imageFrameId");
        FrameDestroy(child);
    }
    // The pulse alternates between timers 0 and 1 and either may be pending, so both are stopped.
    // With any value other than stop or start, a running pulse carries on undisturbed.
    if (plan.pulse == GM_MAP_PULSE_STOP) {
        FrameKillTimer(frame, 0);
        FrameKillTimer(frame, 1);
    } else if (plan.pulse == GM_MAP_PULSE_START) {
        // The random delay keeps icons created together from pulsing in step.
        FrameSetTimer(frame, 0, RandFloat() * GM_MAP_ICON_PULSE_PHASE);
    }
    MathVec2 after{};
    DesiredSize(&after, frame);
    // Differences up to 0.01 are treated as rounding and cause no layout.
    if (std::abs(after.x - before.x) > 0.01f || std::abs(after.y - before.y) > 0.01f) FrameRequestLayout(frame);
}

void IconCreate(const FrameMsgHdr* hdr, const void* p1) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    // The lists are built when the frame class is loaded, which must precede the first icon.
    ASSERT_TEXT(GmMapLocationImageListsBuilt(), "LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()");
    const uint32_t mission = CreateMission(p1);
    ASSERT_TEXT(mission < MISSIONS, "m_mission < MISSIONS");
    const uint32_t frame = hdr->frameId;
    CLocationIcon* icon = new CLocationIcon{frame, mission, {}, 0};
    *hdr->param = (uintptr_t)icon;
    if (GmMapGetTravelFlags(mission) & GM_MAP_TRAVEL) {
        char16_t path[3];
        MakeArchiveFilePath(TRAVEL_CURSOR_FILE, path);
        const FrameCursorHotspot hotspot = {0, 0};
        FrameSetCursorFile(frame, path, &hotspot);
    }
    // The record must already be in param at this point, since the message handlers fetch it from
    // there and fail without it.
    Rebuild(icon);
    FrameSetGamepadFlags(frame, ICON_GAMEPAD_FLAGS, 0);
    for (uint32_t msg :
         {MSG_MAP_IMAGE_CHANGED, MSG_TRAVEL_CHANGED, MSG_QUEST_GATE, MSG_INSTANCE_EVENTS, MSG_INSTANCE_ITEMS})
        FrameSubscribeMsg(frame, msg);
}

// The icon is as large as its largest image on each axis, less that image's insets: a cell 64 wide
// with insets 4 and 6 counts as 54. Without images the size stays zero.
void IconMeasure(const CLocationIcon* icon, const FrameMeasureMsg* measure) {
    MathVec2 size = {0.0f, 0.0f};
    for (const GmMapImageToken& token : icon->m_images) {
        GmMapImageProps props;
        GmMapLocationImageProps(icon->m_mission, token, false, &props);
        size.x = std::max(size.x, props.cell.x - props.insets[0] - props.insets[2]);
        size.y = std::max(size.y, props.cell.y - props.insets[1] - props.insets[3]);
    }
    *measure->result = size;
}

// Every image is centred on its anchor at the icon's centre.
void IconLayout(const CLocationIcon* icon, const MathVec2* size) {
    for (uint32_t i = 0; i < icon->m_images.size(); ++i) {
        GmMapImageProps props;
        GmMapLocationImageProps(icon->m_mission, icon->m_images[i], false, &props);
        // The offset may be negative: an icon 40 wide with an anchor at 32 puts the image at -12.
        // The child gets its full cell, insets included, so it can reach beyond the icon.
        const MathVec2 offset = {size->x / 2 - props.anchor.x, size->y / 2 - props.anchor.y};
        FrameSetRect(FrameGetChild(icon->m_frameId, ImageChild(i)), &offset, &props.cell);
    }
}

// Timer 0 starts the rise and sets timer 1; timer 1 starts the fall and sets timer 0. Each delay
// equals the length of its fade, so the next begins as the last one ends. The chain keeps going
// until Rebuild kills both timers.
void IconPulse(const CLocationIcon* icon, uint32_t timer) {
    const bool up = timer == 0;
    for (uint32_t i = 0; i < icon->m_images.size(); ++i)
        if (icon->m_images[i].pulse)
            FrameFadeOpacity(FrameGetChild(icon->m_frameId, ImageChild(i)), up ? PULSE_LOW : PULSE_HIGH,
                             up ? PULSE_HIGH : PULSE_LOW, up ? PULSE_UP_SECONDS : PULSE_DOWN_SECONDS, 0);
    FrameSetTimer(icon->m_frameId, up ? 1 : 0, up ? PULSE_UP_SECONDS : PULSE_DOWN_SECONDS);
}

// An elite map never takes the pointer; on the whole world only places shown there do.
bool IconHitDeclined(const CLocationIcon* icon) {
    const ConstMissionClientData* record = IGmMap::ReadMission(icon->m_mission);
    // A true result makes the icon's hit test answer 0.
    if (record->kind == MAP_TYPE_ELITE) return true;
    return icon->m_state == 1 && !(record->flags & (MISSION_SHOWN_WHOLE_A | MISSION_SHOWN_WHOLE_B));
}

void IconReset(CLocationIcon* icon) {
    // The children go first: with an empty list Rebuild plans every image as new, and creating one
    // asserts that its child code is free. This forces a redraw even of images whose tokens have
    // not changed.
    for (uint32_t i = 0; i < icon->m_images.size(); ++i) FrameDestroy(FrameGetChild(icon->m_frameId, ImageChild(i)));
    icon->m_images.clear();
    Rebuild(icon);
}

// --- Tag -----------------------------------------------------------------------------------------

void TagNameColor(const CLocationTag* tag) {
    const uint32_t name = FrameGetChild(tag->m_frameId, GM_MAP_TAG_CHILD_NAME);
    // A tag that was not shown at creation has no name child to colour.
    if (!name) return;
    const uint32_t quest = GmMapGetActiveQuestMission();
    // The tag of mission 17 is also marked while the active quest points at mission 837.
    const bool active = quest == tag->m_mission || (tag->m_mission == 17 && quest == 837);
    // Zero is sent as well, not skipped, so that the green goes away once the quest leads
    // elsewhere.
    const uint32_t color = active ? QUEST_NAME_COLOR : 0;
    FrameSendMsg(name, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
}

// Creates or removes the icon child to match the travel flags, and can be repeated freely because
// an icon that should stay is left as it is. An elite map with the hard mode icon flag gets its
// icon in hard mode even if it is not unlocked.
void TagIcon(const CLocationTag* tag) {
    const uint32_t flags = GmMapGetTravelFlags(tag->m_mission);
    const ConstMissionClientData* record = IGmMap::ReadMission(tag->m_mission);
    const bool special =
        record->kind == MAP_TYPE_ELITE && (record->flags & MISSION_HARD_ICON) && IGmMap::ReadHardMode();
    uint32_t icon = FrameGetChild(tag->m_frameId, GM_MAP_TAG_CHILD_ICON);
    if ((flags & GM_MAP_UNLOCKED) || special) {
        if (!icon) {
            // The icon copies the id while it is being created, so the address of a local is
            // enough.
            uint32_t mission = tag->m_mission;
            icon = FrameCreate(tag->m_frameId, CHILD_STYLE, GM_MAP_TAG_CHILD_ICON, GmMapCtlLocationIconProc, &mission,
                               nullptr);
            FrameSetDepthLayer(icon, 0);
            // Unlocked but not shown means that the tag carries no name text, so the name is
            // offered as a tip on the icon.
            if ((flags & (GM_MAP_UNLOCKED | GM_MAP_SHOWN)) == GM_MAP_UNLOCKED) {
                const char16_t* tip = TextCode(record->nameText);
                FrameSetTip(icon, 0, UiTipProc, tip, StrBytes(tip));
            }
        }
    } else if (icon) {
        FrameDestroy(icon);
    }
}

void TagCreate(const FrameMsgHdr* hdr, const void* p1) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    const uint32_t mission = CreateMission(p1);
    ASSERT_TEXT(mission < MISSIONS, "m_mission < MISSIONS");
    const uint32_t frame = hdr->frameId;
    CLocationTag* tag = new CLocationTag{frame, mission};
    *hdr->param = (uintptr_t)tag;
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    const uint32_t flags = GmMapGetTravelFlags(mission);
    // The name child is made only here. Later code looks it up each time and accepts that there is
    // none.
    if (flags & GM_MAP_SHOWN) {
        const uint32_t name = FrameCreate(frame, CHILD_STYLE, GM_MAP_TAG_CHILD_NAME, CtlTextProc,
                                          (void*)TextCode(IGmMap::ReadMission(mission)->nameText), nullptr);
        FrameSetDepthLayer(name, 1);
        FrameSetTextStyle(name, (flags & GM_MAP_UNLOCKED) ? NAME_STYLE_WITH_ICON : NAME_STYLE_ALONE);
    }
    // The icon and the colour are set once before subscribing; after that the notices keep them
    // current.
    TagIcon(tag);
    TagNameColor(tag);
    for (uint32_t msg : {MSG_TRAVEL_CHANGED, MSG_QUEST_CHANGED, MSG_PROGRESS_CHANGED}) FrameSubscribeMsg(frame, msg);
}

void TagMeasure(const CLocationTag* tag, const FrameMeasureMsg* measure) {
    MathVec2 icon = {0.0f, 0.0f}, name = {0.0f, 0.0f};
    const uint32_t iconId = FrameGetChild(tag->m_frameId, GM_MAP_TAG_CHILD_ICON);
    const uint32_t nameId = FrameGetChild(tag->m_frameId, GM_MAP_TAG_CHILD_NAME);
    if (iconId) DesiredSize(&icon, iconId);
    if (nameId) DesiredSize(&name, nameId);
    // The name's height counts twice: an icon of 32 x 32 with a name of 80 x 12 gives 80 x 56.
    // Without an icon the tag is as large as its name, or empty if it has neither.
    if (iconId) *measure->result = {std::max(name.x, icon.x), icon.y + 2 * name.y};
    else *measure->result = name;
}

template <typename T>
void Free(const FrameMsgHdr* hdr) {
    // Unlike Get, this accepts a frame without a record, so a destroy message is harmless when
    // none was stored.
    if (hdr->param && *hdr->param) {
        delete (T*)*hdr->param;
        *hdr->param = 0;
    }
}

}  // namespace

// Cases that return have dealt with the message completely; those that break, such as destroy and
// sized, go on to the default handler as well.
void GmMapCtlLocationTagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: TagCreate(hdr, p1); return;
        case FRAME_MSG_DESTROY: Free<CLocationTag>(hdr); break;
        case FRAME_MSG_NOTIFY: {
            Get<CLocationTag>(hdr);
            const FrameNotifyMsg* notify = (const FrameNotifyMsg*)p1;
            // Clicks and double clicks of the icon go to the tag's parent under the same id. Other
            // notifications end here.
            if (notify && notify->childCode == GM_MAP_TAG_CHILD_ICON &&
                (notify->notifyId == GM_MAP_TAG_NOTIFY_CLICK || notify->notifyId == GM_MAP_TAG_NOTIFY_DOUBLE_CLICK))
                FrameNotifyParent(hdr->frameId, notify->notifyId, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_SIZED: {
            Get<CLocationTag>(hdr);
            const MathVec2* size = (const MathVec2*)p1;
            // A missing or empty size leaves the children's margins as they were.
            if (size && size->x != 0.0f && size->y != 0.0f) {
                MathRect margins = {0.0f, 0.0f, size->x, size->y};
                // Both children get the whole tag as their area and the same placement.
                for (uint32_t code : {GM_MAP_TAG_CHILD_NAME, GM_MAP_TAG_CHILD_ICON})
                    if (const uint32_t child = FrameGetChild(hdr->frameId, code))
                        FrameSetMargins(child, TAG_PLACEMENT, &margins, nullptr);
            }
            break;
        }
        case FRAME_MSG_MEASURE: TagMeasure(Get<CLocationTag>(hdr), (const FrameMeasureMsg*)p1); return;
        case GM_MAP_TAG_MSG_GET_MISSION: WriteMission(Get<CLocationTag>(hdr)->m_mission, p2); return;
        case GM_MAP_TAG_MSG_SET_STATE: {
            Get<CLocationTag>(hdr);
            const uint32_t state = (uint32_t)(uintptr_t)p1;
            // 0 and 1 are the only states, and anything else is fatal before a child is touched.
            if (state > 1) FATAL_SWITCH(msg);
            const uint32_t name = FrameGetChild(hdr->frameId, GM_MAP_TAG_CHILD_NAME);
            // State 1 hides the name, and the icon below receives the same state to choose its
            // images.
            if (name) FrameShow(name, state == 0);
            const uint32_t icon = FrameGetChild(hdr->frameId, GM_MAP_TAG_CHILD_ICON);
            if (icon) FrameSendMsg(icon, GM_MAP_TAG_MSG_SET_STATE, p1, nullptr);
            return;
        }
        case MSG_TRAVEL_CHANGED: TagIcon(Get<CLocationTag>(hdr)); return;
        case MSG_PROGRESS_CHANGED:
        case MSG_QUEST_CHANGED: TagNameColor(Get<CLocationTag>(hdr)); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmMapCtlLocationIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD: GmMapLocationImageListsBuild(); break;
        case FRAME_MSG_CLASS_UNLOAD: GmMapLocationImageListsRelease(); break;
        case FRAME_MSG_CREATE: IconCreate(hdr, p1); return;
        case FRAME_MSG_DESTROY: Free<CLocationIcon>(hdr); break;
        case FRAME_MSG_HIT_TEST_CLIENT: {
            const FrameHitTestMsg* hit = (const FrameHitTestMsg*)p1;
            // When the icon declines, the result is set to 0 and the default handler is skipped;
            // otherwise that handler decides.
            if (hit && hit->result && IconHitDeclined(Get<CLocationIcon>(hdr))) {
                *hit->result = 0;
                return;
            }
            break;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            Get<CLocationIcon>(hdr);
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            // Only button 0 counts as a click. The parent tag then passes the notification further
            // up.
            if (mouse && mouse->button == 0) FrameNotifyParent(hdr->frameId, GM_MAP_TAG_NOTIFY_CLICK, nullptr, nullptr);
            return;
        }
        case GM_MAP_ICON_MSG_REBUILD: Rebuild(Get<CLocationIcon>(hdr)); break;
        case FRAME_MSG_SIZED: IconLayout(Get<CLocationIcon>(hdr), (const MathVec2*)p1); break;
        case FRAME_MSG_MEASURE: IconMeasure(Get<CLocationIcon>(hdr), (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_TIMER: {
            const FrameTimerMsg* timer = (const FrameTimerMsg*)p1;
            if (timer) IconPulse(Get<CLocationIcon>(hdr), timer->timerId);
            return;
        }
        case GM_MAP_TAG_MSG_GET_MISSION: WriteMission(Get<CLocationIcon>(hdr)->m_mission, p2); return;
        case GM_MAP_TAG_MSG_SET_STATE: {
            CLocationIcon* icon = Get<CLocationIcon>(hdr);
            const uint32_t state = (uint32_t)(uintptr_t)p1;
            // Repeating the current state costs nothing.
            if (state != icon->m_state) {
                icon->m_state = state;
                Rebuild(icon);
                // Rebuild requests a layout only for a changed size, but the new images can have
                // other anchors at the same size, and IconLayout places them by anchor.
                FrameInvalidateLayout(hdr->frameId);
            }
            return;
        }
        case MSG_MAP_IMAGE_CHANGED: {
            CLocationIcon* icon = Get<CLocationIcon>(hdr);
            // Missions with a zero value10 ignore the notice. The others are reset completely,
            // since a comparison of tokens could find no difference.
            if (IGmMap::ReadMission(icon->m_mission)->value10) IconReset(icon);
            return;
        }
        case MSG_TRAVEL_CHANGED: Rebuild(Get<CLocationIcon>(hdr)); return;
        case MSG_QUEST_GATE: {
            CLocationIcon* icon = Get<CLocationIcon>(hdr);
            const uint32_t gate = IGmMap::ReadMission(icon->m_mission)->number;
            const BitArray* bits = IGmMap::ReadMissionBitsOther();
            // Rebuilds only if the notice names this mission's number and its bit is already set;
            // a missing payload or bit array is ignored.
            if (p1 && *(const uint32_t*)p1 == gate && bits && bits->Test(gate)) Rebuild(icon);
            return;
        }
        case MSG_INSTANCE_EVENTS:
        case MSG_INSTANCE_ITEMS: {
            CLocationIcon* icon = Get<CLocationIcon>(hdr);
            // These notices concern the running instance, so icons of other missions have nothing
            // to update.
            if (IGmMap::ReadCurrentMissionId() == icon->m_mission) Rebuild(icon);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
