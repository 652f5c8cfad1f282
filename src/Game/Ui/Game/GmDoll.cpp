/*
 * Runs the frame class that shows a character figure. GmDollProc keeps one GmDollObject per frame
 * id in s_dolls and sends control messages to Control, pointer input to Mouse and the 3-D render
 * message to GmDollRender. Two handles tell whose figure is shown: compositeBasic is set for
 * either kind, compositePlayer only when the doll built the composite itself and may change its
 * look. Appearance, items, dyes, colours and part mask live in the object, not just in the
 * composite, so a figure can be released and built again from them.
 */
#include "Game/Ui/Game/GmDoll.h"

#include <cmath>
#include <iterator>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Ui/Game/GmDollInternal.h"
#include "Game/Ui/Pregame/UiCharModel.h"

namespace {

constexpr uint32_t LIGHT_DIRECTIONAL = 0;
constexpr uint32_t LIGHT_ZONE_FLAGS = 1;
constexpr uint32_t CURSOR_FILE = 122693;
// The ROTATE values add bit 4 to their plain ones (85 against 81, 119 against 115).
constexpr uint32_t MOUSE_FLAGS_NONE_ROTATE = 85, MOUSE_FLAGS_NONE = 81;
constexpr uint32_t MOUSE_FLAGS_ZOOM_ROTATE = 119, MOUSE_FLAGS_ZOOM = 115;
constexpr uint32_t DEFAULT_APPEARANCE_SLOT_PROFESSION = 3;
constexpr uint32_t NOTIFY_BUTTON_DOWN = 7, NOTIFY_BUTTON_UP = 8;
constexpr float FULL_OPACITY = 255.0f;
constexpr uint32_t DOLL_COMPOSITE_KIND = 6, DOLL_COMPOSITE_KIND_ALT = 7;  // the composite's creation flags

// Doll objects by frame id: a frame that pushed the doll onto its own class stack finds its
// doll as one created with the procedure does.
std::unordered_map<uint32_t, GmDollObject*> s_dolls;

GmDollObject* Find(uint32_t frameId) {
    auto found = s_dolls.find(frameId);
    return found == s_dolls.end() ? nullptr : found->second;
}

uint32_t DefaultAppearance() {
    // Primary profession 1 in the packed word's profession slot, everything else 0.
    return CharCliAppearancePack(DEFAULT_APPEARANCE_SLOT_PROFESSION, 1);
}

// The first case that holds wins: the no-colours flag, then a tabard together with the team
// colour, then the team colour alone, then nothing. The flag leaves the stored colours in place,
// so clearing it brings them back. Needs the doll's own composite.
void ApplyColors(GmDollObject* d) {
    ASSERT_TEXT(d->compositePlayer, "m_compositePlayer");
    if (d->flags & DOLL_FLAG_NO_COLORS) CpsClearTeamColor(d->compositePlayer);
    else if (d->hasColors) CpsSetTabard(d->compositePlayer, &d->colors, d->teamColor);
    else if (d->teamColor) CpsSetTeamColor(d->compositePlayer, d->teamColor);
    else CpsClearTeamColor(d->compositePlayer);
}

// Bits in partMask are hidden parts while the composite takes the shown ones, hence the inversion:
// 0x5 becomes 0xFFFFFFFA. A mask of 0 is skipped here, so it is meant for a composite just
// created.
void ApplyPartMask(GmDollObject* d) {
    if (d->partMask && d->compositePlayer)
        CpsSetComponentMask(d->compositePlayer, ~d->partMask, 0xFFFFFFFFu, ~d->partMask, 0xFFFFFFFFu);
}

// The item and dye are stored even when no figure exists yet; ApplyAllSlots applies them once one
// is built. With a figure, the whole set of shown slots is passed along with the slot that
// changed. The lock style turns the call away before anything is stored, and that includes the
// calls from ApplyAllSlots.
void SetEquipSlot(GmDollObject* d, uint32_t slot, uint32_t item, uint32_t dye, bool reapply) {
    if (d->style & DOLL_STYLE_LOCK_EQUIPMENT) return;
    if (slot >= GM_DOLL_SLOTS) {
        LogMsgA(LOG_ERROR, "Doll equipment slot %u out of range", slot);
        return;
    }
    d->items[slot] = item;
    d->dyes[slot] = dye;
    if (!d->compositeBasic) return;
    ASSERT_TEXT(d->model, "m_model");
    uint32_t flags = 0;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_4) flags |= UI_CHAR_HIDE_SLOT_4;
    if (reapply) flags |= UI_CHAR_STANCE_FLAG;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_7) flags |= UI_CHAR_HIDE_SLOT_7;
    if (d->flags & DOLL_FLAG_HIDE_SLOT_8) flags |= UI_CHAR_HIDE_SLOT_8;
    uint32_t shown[GM_DOLL_SLOTS];
    GmDollFramingSlotsShown(d->items, !d->compositePlayer, shown);
    UiCharModelSetWeapon(d->compositeBasic, d->model, shown, d->dyes, slot, flags);
}

void ApplyAllSlots(GmDollObject* d) {
    // Items that fail validation are dropped from all slots before the first is applied, because
    // each SetEquipSlot call hands over the complete set and would carry a bad item from a later
    // slot.
    for (uint32_t slot = 0; slot < GM_DOLL_SLOTS; ++slot)
        if (d->items[slot] && !ItemCliValidate(d->items[slot])) d->items[slot] = 0;
    for (uint32_t slot = 0; slot < GM_DOLL_SLOTS; ++slot) SetEquipSlot(d, slot, d->items[slot], d->dyes[slot], false);
    if ((d->style & DOLL_STYLE_NORMALIZE_HEIGHT) && d->model) {
        float radius = 0.0f, top = 0.0f, bottom = 0.0f;
        ModelGetCylinder(d->model, d->narrow ? 1 : 0, &radius, &top, &bottom);
        // A model with no height, where top equals bottom, keeps its scale, as there is nothing to
        // normalize by.
        if (top - bottom != 0.0f) ModelSetScale(d->model, GmDollFramingNormalizedScale(top, bottom));
    }
    SetEquipSlot(d, 0, d->items[0], d->dyes[0], true);
}

void CreateOwnComposite(GmDollObject* d) {
    ASSERT_TEXT(!d->compositeBasic && !d->compositePlayer && !d->model,
                "!m_compositeBasic && !m_compositePlayer && !m_model");
    const uint32_t appearance = d->appearance ? d->appearance : DefaultAppearance();
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // The composite's creation flags: a doll's figure is the alternate model with its links
    // attached once ready (6), and with the second kind also on the alternate skeletons (7);
    // the style's flag picks the half resolution.
    const uint32_t kind = (d->style & DOLL_STYLE_COMPOSITE_KIND) ? DOLL_COMPOSITE_KIND_ALT : DOLL_COMPOSITE_KIND;
    d->compositePlayer = CpsCreatePlayer(kind, (d->style & DOLL_STYLE_COMPOSITE_FLAG) ? 1u : 0u, appearance, origin,
                                         &d->model, nullptr);
    if (!d->compositePlayer) {
        // An appearance the composites cannot build shows nothing rather than half a figure.
        LogMsgA(LOG_ERROR, "Doll: no figure for appearance 0x%08X", appearance);
        if (d->model) HandleClose(HandleOf(d->model));
        d->model = nullptr;
        return;
    }
    ApplyColors(d);
    ApplyPartMask(d);
    // The second reference lets code that serves both kinds of figure work through compositeBasic
    // alone. It has to be set before ApplyAllSlots, since SetEquipSlot stops after storing when
    // compositeBasic is null.
    d->compositeBasic = (HComposite)HandleDup(HandleOf(d->compositePlayer));
    ApplyAllSlots(d);
}

// Closes the doll's references and nulls them, so a second call does nothing more. The stored look
// stays, ready for CreateOwnComposite, which asserts that all three handles are null.
void Release(GmDollObject* d) {
    if (d->compositeBasic) HandleClose(HandleOf(d->compositeBasic));
    if (d->compositePlayer) HandleClose(HandleOf(d->compositePlayer));
    if (d->model) HandleClose(HandleOf(d->model));
    d->compositeBasic = nullptr;
    d->compositePlayer = nullptr;
    d->model = nullptr;
    d->posed = false;
}

// True when a composite shows afterwards that is the doll's own to change.
bool EnsureComposite(GmDollObject* d) {
    // A handed composite has only compositeBasic, so nothing is built and the answer is false. The
    // colour and mask messages store their values beforehand, and these take effect when the doll
    // next builds its own figure.
    if (!d->compositeBasic && !d->compositePlayer) CreateOwnComposite(d);
    return d->compositePlayer != nullptr;
}

void ShowComposite(GmDollObject* d, HComposite composite, bool narrow) {
    // Has to be read before Release clears both handles.
    const bool wasExternal = d->compositeBasic && !d->compositePlayer;
    Release(d);
    if (narrow) d->narrow = true;
    if (composite) {
        // The doll takes a reference of its own, and compositePlayer stays null, which marks the
        // figure as handed in.
        d->compositeBasic = (HComposite)HandleDup(HandleOf(composite));
        d->model = CpsGetModel(d->compositeBasic);
        ApplyAllSlots(d);
    } else if (wasExternal) {
        CreateOwnComposite(d);
    }
}

// The word is stored in every case. With no figure one is built, a handed figure is left alone,
// and the doll's own is updated in place; if that update fails it is released and built anew. A
// word of 0 stands for the default appearance.
void SetAppearance(GmDollObject* d, uint32_t word) {
    d->appearance = word;
    if (!d->compositeBasic && !d->compositePlayer) {
        CreateOwnComposite(d);
        return;
    }
    if (!d->compositePlayer) return;  // a handed composite keeps its own look
    if (!CpsUpdateAppearance(d->compositePlayer, word ? word : DefaultAppearance(), nullptr)) {
        Release(d);
        CreateOwnComposite(d);
    }
}

void SetMouseFlags(GmDollObject* d) {
    uint32_t v;
    if (d->mode == GM_DOLL_POSE_NONE) v = d->rotate ? MOUSE_FLAGS_NONE_ROTATE : MOUSE_FLAGS_NONE;
    else v = d->rotate ? MOUSE_FLAGS_ZOOM_ROTATE : MOUSE_FLAGS_ZOOM;
    // Passing the complement as well settles every bit, so flags from the previous mode do not
    // linger.
    FrameSetMouseFlags(d->frame, v, ~v);
}

void Zoom(GmDollObject* d, float x) {
    if (d->mode == GM_DOLL_POSE_NONE) return;
    // Blend is kept within 0 to 1: at 0.9 a step of 0.12 gives 0.9 + 0.24 = 1.14, cut to 1. Value
    // and target are set alike, so the zoom follows the hand without gliding.
    float b = d->blend.value + 2.0f * x;
    b = b < 0.0f ? 0.0f : (b > 1.0f ? 1.0f : b);
    d->blend.value = d->blend.target = b;
    GmDollCameraModeFraming(d);
}

// Value and target move by the same amount, so a glide under way keeps its remaining distance: 0
// towards 1 turned by 0.2 becomes -0.2 towards 0.8.
void Turn(GmDollObject* d, float by) {
    d->yaw.value -= by;
    d->yaw.target -= by;
}

void SetFlags(GmDollObject* d, const GmDollFlagsMsg* m) {
    const uint32_t old = d->flags;
    // Clearing comes before setting, so a bit named in both ends up set. Flags 0x3 with clear 0x2
    // and set 0x8 give 0x9; the changed bits are 0xA, so slots 4 and 8 are applied again with
    // their stored items.
    d->flags = (d->flags & ~m->clear) | m->set;
    const uint32_t changed = old ^ d->flags;
    if ((changed & DOLL_FLAG_NO_COLORS) && d->compositePlayer) ApplyColors(d);
    if (changed & DOLL_FLAG_HIDE_SLOT_4) SetEquipSlot(d, 4, d->items[4], d->dyes[4], false);
    if (changed & DOLL_FLAG_HIDE_SLOT_7) SetEquipSlot(d, 7, d->items[7], d->dyes[7], false);
    if (changed & DOLL_FLAG_HIDE_SLOT_8) SetEquipSlot(d, 8, d->items[8], d->dyes[8], false);
}

// False for a message that is not the doll's: a class below it (a window's own) takes it.
bool Control(GmDollObject* d, uint32_t msgId, void* p1) {
    // Collects what the doll was asked for, as GmDollGetState reports it, apart from what the
    // figure could take on. Messages known here return true even when p1 is null, so they go no
    // further.
    GmDollState& told = d->told;
    switch (msgId) {
    case DOLL_MSG_FREEZE: d->freeze = told.animOffset = p1 ? *(const float*)p1 : 0.0f; return true;
    case DOLL_MSG_SET_APPEARANCE:
        told.appearance = (uint32_t)(uintptr_t)p1;
        ++told.appearanceCount;
        SetAppearance(d, told.appearance);
        return true;
    case DOLL_MSG_SET_BACKGROUND_COLOR:
        ASSERT_TEXT(FrameTestStyles(d->frame, DOLL_STYLE_BACKGROUND), "FrameTestStyles(m_frame, DOLL_STYLE_BACKGROUND)");
        if (p1) {
            told.tint = *(const GmDollTintMsg*)p1;
            if (d->sky) GmDollSkySetColor(d->sky, told.tint.argb, told.tint.snap != 0);
        }
        return true;
    case DOLL_MSG_SET_PART_MASK: {
        const uint32_t mask = (uint32_t)(uintptr_t)p1;
        told.partMask = (int32_t)mask;
        // ApplyPartMask covers a figure built by this very call, but an existing one needs the
        // mask sent here, and so does a mask of 0, which has to bring hidden parts back.
        if (mask != d->partMask) {
            d->partMask = mask;
            if (EnsureComposite(d))
                CpsSetComponentMask(d->compositePlayer, ~mask, 0xFFFFFFFFu, ~mask, 0xFFFFFFFFu);
        }
        return true;
    }
    case DOLL_MSG_SET_COMPOSITE:
    case DOLL_MSG_SET_COMPOSITE_NARROW:
        ShowComposite(d, p1 ? *(const HComposite*)p1 : nullptr, msgId == DOLL_MSG_SET_COMPOSITE_NARROW);
        return true;
    case DOLL_MSG_SET_EQUIP_SLOT: {
        const GmDollItemMsg* m = (const GmDollItemMsg*)p1;
        if (!m) return true;
        if (m->slot < std::size(told.items)) told.items[m->slot] = *m;
        SetEquipSlot(d, m->slot, m->itemId, m->colors, false);
        return true;
    }
    case DOLL_MSG_SET_CAMERA_MODE: {
        if (!p1) return true;
        const GmDollCameraMsg* m = (const GmDollCameraMsg*)p1;
        told.camera = *m;
        d->rotate = m->rotate != 0;
        d->mode = m->mode;
        // Comes after both rotate and mode are stored, as the choice of flags depends on the two
        // together.
        SetMouseFlags(d);
        if (m->customCursor) {
            char16_t path[3];
            MakeArchiveFilePath(CURSOR_FILE, path);
            const FrameCursorHotspot hotspot = {16, 16};
            FrameSetCursorFile(d->frame, path, &hotspot);
        } else {
            FrameSetCursor(d->frame, 0);
        }
        return true;
    }
    case DOLL_MSG_SET_OPACITY: {
        d->opacity = told.opacity = p1 ? *(const float*)p1 : 0.0f;
        if (d->sky) d->sky->opacity = d->opacity;
        // Scales 0..1 to 0..255 and rounds down, so 0.5 gives 127. A model that is not ready is
        // left alone here; the value remains in d->opacity.
        if (d->model && ModelIsReady(d->model)) ModelSetOpacity(d->model, (uint32_t)std::floor(d->opacity * FULL_OPACITY));
        return true;
    }
    case DOLL_MSG_SET_COLORS:
        d->hasColors = p1 != nullptr;
        if (p1) d->colors = *(const CpsTabard*)p1;
        if (EnsureComposite(d)) ApplyColors(d);
        return true;
    case DOLL_MSG_SET_TEAM_COLOR: {
        const uint32_t team = (uint32_t)(uintptr_t)p1;
        if (team != d->teamColor) {
            d->teamColor = team;
            if (EnsureComposite(d)) ApplyColors(d);
        }
        return true;
    }
    case DOLL_MSG_SET_FLAGS:
        if (p1) SetFlags(d, (const GmDollFlagsMsg*)p1);
        told.flags = d->flags;
        return true;
    case DOLL_MSG_POSE:
        if (!p1) return true;
        told.pose = *(const GmDollPoseMsg*)p1;
        GmDollApplyPose(d, told.pose.kind, told.pose.immediate != 0);
        return true;
    case DOLL_MSG_EQUIP_COMPOSITE_ITEM: {
        const GmDollCompositeItemMsg* m = (const GmDollCompositeItemMsg*)p1;
        if (!m) return true;
        // EnsureComposite runs first, so the figure is built even when the item is then refused.
        if (EnsureComposite(d) && GmDollFramingCompositeItemAllowed(m->itemId))
            CpsSetComponentItem(d->compositePlayer, m->itemId, m->colour, m->flag);
        return true;
    }
    default: return false;
    }
}

void Mouse(GmDollObject* d, uint32_t msgId, void* p1) {
    switch (msgId) {
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        // Dragging turns the figure only through mouse look, so without rotate the press is merely
        // reported to the parent.
        if (m && m->button <= 2 && d->rotate) FrameBeginMouseLook(m->button);
        FrameNotifyParent(d->frame, NOTIFY_BUTTON_DOWN, p1, nullptr);
        break;
    }
    case FRAME_MSG_MOUSE_FOCUS: FrameNotifyParent(d->frame, NOTIFY_BUTTON_UP, p1, nullptr); break;
    case FRAME_MSG_MOUSE_LOOK: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!m || (m->source & FRAME_POINTER_GAMEPAD)) break;
        // A move of 100 across changes the yaw by 0.2; 100 down changes the blend by 0.2, as Zoom
        // doubles its 0.1.
        Turn(d, m->x * 0.002f);
        Zoom(d, m->y * 0.001f);
        break;
    }
    case FRAME_MSG_MOUSE_WHEEL:
        if (p1) Zoom(d, ((const FrameMouseMsg*)p1)->delta * 0.001f);
        break;
    case FRAME_MSG_MOUSE_HWHEEL:
        if (p1) Turn(d, ((const FrameMouseMsg*)p1)->delta * 0.005f);
        break;
    default: break;
    }
}

GmDollObject* Create(const FrameMsgHdr* hdr) {
    GmDollObject* d = new GmDollObject;
    d->frame = hdr->frameId;
    d->style = hdr->style;
    // The zone comes first because the lights are created in it. No figure is made here; it waits
    // for a message that needs one.
    d->lightZone = GrLightZoneCreate(LIGHT_ZONE_FLAGS);
    const uint32_t black = 0;
    for (HGrLight& light : d->lights) {
        light = GrLightCreateInZone(d->lightZone, LIGHT_DIRECTIONAL, &black, 0.0f);
        GrLightDisable(light);  // on only while the doll draws
    }
    if (d->style & DOLL_STYLE_BACKGROUND) d->sky = GmDollSkyCreate((d->style & DOLL_STYLE_CLEAR_DEPTH) != 0);
    d->told.opacity = 1.0f;
    SetMouseFlags(d);
    return d;
}

// Frees the object but leaves s_dolls alone, so the caller has to erase or overwrite the entry at
// once.
void Destroy(GmDollObject* d) {
    Release(d);
    for (HGrLight light : d->lights)
        if (light) HandleClose(HandleOf(light));
    if (d->lightZone) HandleClose(HandleOf(d->lightZone));
    GmDollSkyDestroy(d->sky);
    delete d;
}

}  // namespace

void GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D; return;
    case FRAME_MSG_CREATE: {
        // The reference creates an empty entry for a new id. If the frame already has a doll, that
        // one is destroyed first, or its handles would be lost when the slot is overwritten.
        GmDollObject*& slot = s_dolls[hdr->frameId];
        if (slot) Destroy(slot);
        slot = Create(hdr);
        break;
    }
    case FRAME_MSG_DESTROY: {
        auto found = s_dolls.find(hdr->frameId);
        if (found != s_dolls.end()) {
            Destroy(found->second);
            s_dolls.erase(found);
        }
        break;
    }
    case FRAME_MSG_SIZED:
        if (GmDollObject* d = Find(hdr->frameId)) {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            d->width = m->clientW;
            d->height = m->clientH;
        }
        break;
    case FRAME_MSG_RENDER_3D:
        if (GmDollObject* d = Find(hdr->frameId)) GmDollRender(d, ((const FrameRender3dMsg*)p1)->elapsed);
        break;
    case FRAME_MSG_MOUSE_DOWN:
    case FRAME_MSG_MOUSE_FOCUS:
    case FRAME_MSG_MOUSE_LOOK:
    case FRAME_MSG_MOUSE_WHEEL:
    case FRAME_MSG_MOUSE_HWHEEL:
        if (GmDollObject* d = Find(hdr->frameId)) Mouse(d, hdr->msgId, p1);
        break;
    default:
        // A message Control does not know falls through to FrameDefProc, as do those for a frame
        // without a doll.
        if (hdr->msgId >= FRAME_MSG_EX) {
            GmDollObject* d = Find(hdr->frameId);
            if (d && Control(d, hdr->msgId, p1)) return;
        }
        break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Starts from what the doll was told and then overwrites the parts that change by themselves or
// depend on the figure: freeze time left, flags, camera and scale. Without a doll, out is not
// written at all.
bool GmDollGetState(uint32_t frameId, GmDollState* out) {
    const GmDollObject* d = Find(frameId);
    if (!d) return false;
    *out = d->told;
    out->animOffset = d->freeze;
    out->flags = d->flags;
    out->ownComposite = d->compositePlayer != nullptr;
    out->externalComposite = d->compositeBasic && !d->compositePlayer;
    out->fov = d->fov.value;
    out->fovTarget = d->fov.target;
    out->yaw = d->yaw.value;
    out->yawTarget = d->yaw.target;
    for (int i = 0; i < 3; ++i) {
        out->look[i] = d->look[i].value;
        out->lookTarget[i] = d->look[i].target;
    }
    out->blend = d->blend.value;
    out->blendTarget = d->blend.target;
    out->scale = d->model ? ModelGetScale(d->model) : 1.0f;
    return true;
}
