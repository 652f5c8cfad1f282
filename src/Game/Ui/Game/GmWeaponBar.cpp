#include "Game/Ui/Game/GmWeaponBar.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/UiIcon.h"

// --- Shared -------------------------------------------------------------------------------

namespace {

// Flag preference 13 + set shows the set's slot.
constexpr uint32_t PREF_FLAG_SHOW_SET_FIRST = 13;
// Key action 129 + set switches to the set.
constexpr uint32_t KEY_ACTION_SET_FIRST = 129;
constexpr uint32_t KEY_REMAP_ENTRIES = 117;
constexpr uint32_t GLYPH_EMPTY = 24;

// Art: the slot's back (left half the frame, right half the active glow) and the key glyph
// atlas of five columns of 48-pixel cells.
constexpr uint32_t ART_BACK = 144758, ART_GLYPHS = 143032;
constexpr uint32_t ART_BACK_W = 128, ART_BACK_H = 64, ART_GLYPHS_SIDE = 256, GLYPH_COLUMNS = 5;
constexpr float GLYPH_CELL = 0.1875f, GLYPH_INSET = 0.0390625f;
constexpr uint32_t ART_TEX_OP = 7;
// The picture's parts stack by content layer (models of one layer keep no order): the back,
// the off-hand's icon, the weapon's over it and the key glyph on top. Layers 6 and 7 are the
// frame system's text and focus layers.
constexpr uint32_t SLOT_LAYER = 4, OFF_HAND_LAYER = 5, WEAPON_LAYER = 8, GLYPH_LAYER = 9;
constexpr uint32_t SLOT_LAYERS = 1u << SLOT_LAYER | 1u << OFF_HAND_LAYER | 1u << WEAPON_LAYER | 1u << GLYPH_LAYER;

// The picture is 52 units square, the glyph 24 in its lower-left corner.
constexpr float PICTURE_SIDE = 52.0f, GLYPH_SIDE = 24.0f;
constexpr float SCALE_ACTIVE = 1.0f, SCALE_INACTIVE = 0.75f, SCALE_RATE = 2.0f;
constexpr float DISPLAY_SCALE = 0.9f;

constexpr uint32_t UI_MSG_ITEM_ICON_INVALIDATED = 0x10000177;
constexpr uint32_t UI_MSG_ITEM_USE_ON_AGENT = 0x100001a2;
constexpr uint32_t DRAG_KIND_ITEM = 5;
constexpr int32_t DRAG_ACCEPT_ITEM = 6;
constexpr uint32_t WEAPON_SLOT_BITS = 0x3;
constexpr uint32_t SLOT_MOUSE_FLAGS = 8;

bool SetShown(uint32_t set) { return PrGetFlag(PREF_FLAG_SHOW_SET_FIRST + set) != 0; }

// The sets live in the own inventory, which the item client holds only once the server sent
// it: before, set 0 is current and every set is empty.
uint32_t CurrentSet() { return ItemCliHasOwnInventory() ? ItemCliGetCurrentEquipSet() : 0; }
void SetItems(uint32_t set, uint32_t out[2]) {
    out[0] = out[1] = 0;
    if (ItemCliHasOwnInventory()) ItemCliGetEquipSetItems(set, out);
}

uint32_t Word(const void* p, uint32_t i) { return ((const uint32_t*)p)[i]; }

void DrawBack(uint32_t frame, const MathRect& rect, uint32_t glowAlpha) {
    const UiArtPath art(ART_BACK);
    FrameContentAddArt(frame, &rect, art.path, {ART_BACK_W, ART_BACK_H}, {0, 0}, {ART_BACK_H, ART_BACK_H}, ART_TEX_OP, 0,
                       SLOT_LAYER, nullptr);
    if (!glowAlpha) return;
    HGrModel glow = nullptr;
    FrameContentAddArt(frame, &rect, art.path, {ART_BACK_W, ART_BACK_H}, {ART_BACK_H, 0}, {ART_BACK_H, ART_BACK_H},
                       ART_TEX_OP, 0, SLOT_LAYER, &glow);
    if (!glow) return;
    GrModelSetAlpha(glow, glowAlpha);
    HandleClose(HandleOf(glow));
}

// An item's icon over the whole picture: the off-hand's first, the weapon's over it. An id no
// table knows is a server's value and draws nothing.
// Drawn as the frame art is (the same layer and material flags), so the icons stack in the
// order they are added.
constexpr uint32_t ICON_TEX_OP = 7, ICON_LAYER_FLAGS = 0x12, ICON_MATERIAL_FLAGS = 0x20003E0;

void DrawIcon(uint32_t frame, const MathRect& rect, uint32_t item, uint32_t layer) {
    if (!item || !ItemCliValidate(item)) return;
    HGrTexture icon = UiIconGetItem(item);
    if (!icon) return;
    const int32_t array = 0, transform = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &icon, &ICON_TEX_OP, &ICON_LAYER_FLAGS, &array, &transform, ICON_MATERIAL_FLAGS, 0);
    HandleClose(HandleOf(icon));
    if (!material) return;
    FrameContentAddMaterial(frame, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, layer, nullptr);
    HandleClose(HandleOf(material));
}

void DrawGlyph(uint32_t frame, const MathRect& rect, uint32_t cell) {
    if (cell >= GLYPH_EMPTY) return;
    const float cellPixels = GLYPH_CELL * (float)ART_GLYPHS_SIDE;
    const uint32_t x = (uint32_t)std::lround(cellPixels * ((float)(cell % GLYPH_COLUMNS) + GLYPH_INSET));
    const uint32_t y = (uint32_t)std::lround(cellPixels * ((float)(cell / GLYPH_COLUMNS) + GLYPH_INSET));
    const UiArtPath art(ART_GLYPHS);
    FrameContentAddArt(frame, &rect, art.path, {ART_GLYPHS_SIDE, ART_GLYPHS_SIDE}, {x, y},
                       {(uint32_t)cellPixels, (uint32_t)cellPixels}, ART_TEX_OP, 0, GLYPH_LAYER, nullptr);
}

// The picture of a set at scale s inside a w x h client, shrunk about its centre.
MathRect PictureRect(float w, float h, float s) {
    const float side = std::min(w, h) * s;
    const float x = w * (1.0f - s) / 2.0f, y = h * (1.0f - s) / 2.0f;
    return {x, y, x + side, y + side};
}

}  // namespace

uint32_t GmWeaponBarGlyphCell(uint32_t k) {
    if (k >= 49 && k <= 57) return k - 49;
    if (k >= 96 && k <= 104) return k - 96;
    if (k == 48 || k == 95) return 9;
    if (k >= 32 && k <= 43) return k - 22;
    return GLYPH_EMPTY;
}

// --- The slot -----------------------------------------------------------------------------

namespace {

struct GmWeaponSlot {
    uint32_t frame = 0;
    uint32_t set = 0;
    bool active = false;
    float factor = 1.0f;
    float scale = SCALE_INACTIVE;
    uint32_t items[2] = {};  // weapon, off-hand
    int32_t keyCode = -1;
    bool animating = false;
};

GmWeaponSlot* Slot(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (GmWeaponSlot*)*hdr->param;
}

int32_t LookUpKey(uint32_t set) {
    if (FrameIsGamepadActive()) return 0;
    uint32_t at = 0, osKey = KEY_REMAP_ENTRIES;
    if (!FrameKeyFindRemap(KEY_ACTION_SET_FIRST + set, &at, &osKey) || osKey >= KEY_REMAP_ENTRIES) osKey = KEY_REMAP_ENTRIES;
    return (int32_t)osKey;
}

// No tooltip for an empty set; one item's tooltip, or both one below the other.
void SetTip(const GmWeaponSlot* s) {
    const uint32_t weapon = s->items[0], offHand = s->items[1];
    if (weapon && offHand) {
        const GmTipItemPairParams params = {weapon, offHand, GM_TIP_ITEM_DETAIL_FULL};
        FrameSetTip(s->frame, GM_TIP_ITEM_STYLE_SLOT, GmTipItemPairProc, &params, sizeof(params));
    } else if (weapon || offHand) {
        const GmTipItemParams params = {weapon ? weapon : offHand, GM_TIP_ITEM_DETAIL_FULL, GM_CTL_ITEM_TYPE_ITEM};
        FrameSetTip(s->frame, GM_TIP_ITEM_STYLE_SLOT, GmTipItemProc, &params, sizeof(params));
    } else {
        FrameClearTip(s->frame);
    }
}

// The tooltip follows the items; it is set again only when they changed.
void ReadItems(GmWeaponSlot* s, bool tipAnyway = false) {
    const uint32_t before[2] = {s->items[0], s->items[1]};
    SetItems(s->set, s->items);
    if (tipAnyway || before[0] != s->items[0] || before[1] != s->items[1]) SetTip(s);
}

void Animate(GmWeaponSlot* s) {
    if (s->animating) return;
    s->animating = true;
    FrameSubscribeMsg(s->frame, FRAME_MSG_TICK);
}

void SetActive(GmWeaponSlot* s, bool active) {
    s->active = active;
    FrameSetDepthLayer(s->frame, active ? 1 : 0);
    Animate(s);
}

void Step(GmWeaponSlot* s, float seconds) {
    const float target = s->active ? SCALE_ACTIVE : SCALE_INACTIVE;
    if (s->scale < target) s->scale = std::min(target, s->scale + SCALE_RATE * seconds);
    else s->scale = std::max(target, s->scale - SCALE_RATE * seconds);
    if (s->scale == target) {
        s->animating = false;
        FrameUnsubscribeMsg(s->frame, FRAME_MSG_TICK);
    }
    FrameInvalidate(s->frame);
}

bool AcceptsItem(const FrameDragMsg* m) {
    if (!m || m->value != DRAG_KIND_ITEM || !m->data) return false;
    const uint32_t item = *(const uint32_t*)m->data;
    return item && ItemCliIsUsable(item) && (ItemCliIsEquippable(item) & WEAPON_SLOT_BITS);
}

void Build(GmWeaponSlot* s, const FrameContentBuildMsg* m) {
    if (!m || !(m->layers & SLOT_LAYERS)) return;
    ReadItems(s);
    s->active = CurrentSet() == s->set;
    const float w = m->clientW, h = m->clientH;
    const MathRect picture = PictureRect(w, h, s->scale);
    // Fully lit at the active size, gone at the inactive one.
    const uint32_t alpha = (uint32_t)((s->scale - SCALE_INACTIVE) * 4.0f * 255.0f);
    if (m->layers & 1u << SLOT_LAYER) DrawBack(s->frame, picture, std::min(alpha, 255u));
    if (m->layers & 1u << OFF_HAND_LAYER) DrawIcon(s->frame, picture, s->items[1], OFF_HAND_LAYER);
    if (m->layers & 1u << WEAPON_LAYER) DrawIcon(s->frame, picture, s->items[0], WEAPON_LAYER);
    const float glyph = GLYPH_SIDE * (picture.x1 - picture.x0) / PICTURE_SIDE;
    const MathRect glyphRect = {picture.x0, picture.y0, picture.x0 + glyph, picture.y0 + glyph};
    if (m->layers & 1u << GLYPH_LAYER)
        DrawGlyph(s->frame, glyphRect, s->keyCode < 0 ? GLYPH_EMPTY : GmWeaponBarGlyphCell((uint32_t)s->keyCode));
}

}  // namespace

void GmWeaponSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            GmWeaponSlot* s = new GmWeaponSlot;
            s->frame = hdr->frameId;
            s->set = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0;
            ASSERT_TEXT(s->set < GM_WEAPON_SETS, "slotIndex < ITEM_PLAYER_EQUIP_SETS");
            *hdr->param = (uintptr_t)s;
            FrameSetMouseFlags(hdr->frameId, SLOT_MOUSE_FLAGS, 0);
            const MathVec2 tipOffset = {0.0f, 0.0f};
            FrameSetTipPlacement(hdr->frameId, 10, 3, &tipOffset);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_ITEM_ICON_INVALIDATED);
            FrameSubscribeMsg(hdr->frameId, GM_WEAPON_MSG_SET_ITEMS);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_KEY_REMAP);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_STATE);
            s->keyCode = LookUpKey(s->set);
            ReadItems(s, true);
            s->active = CurrentSet() == s->set;
            s->scale = s->active ? SCALE_ACTIVE : SCALE_INACTIVE;
            FrameSetDepthLayer(hdr->frameId, s->active ? 1 : 0);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete Slot(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD: Build(Slot(hdr), (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_HIT_TEST_CLIENT: {
            // Only the picture takes the mouse: the slots overlap by a quarter.
            const FrameHitTestMsg* m = (const FrameHitTestMsg*)p1;
            if (!m || !m->result) return;
            const MathRect picture = PictureRect(m->w, m->h, Slot(hdr)->scale);
            *m->result = m->x >= picture.x0 && m->x < picture.x1 && m->y >= picture.y0 && m->y < picture.y1 ? 1 : 0;
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            if (m && m->button == FRAME_BUTTON_LEFT)
                FrameNotifyParent(hdr->frameId, 7, (void*)(uintptr_t)Slot(hdr)->set, nullptr);
            return;
        }
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            if (AcceptsItem(m) && m->resultOut) *m->resultOut = DRAG_ACCEPT_ITEM;
            return;
        }
        case FRAME_MSG_DROP: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            if (!AcceptsItem(m)) return;
            GmWeaponSlot* s = Slot(hdr);
            if (CurrentSet() != s->set) {
                FrameNotifyParent(hdr->frameId, 7, (void*)(uintptr_t)s->set, nullptr);
                if (CurrentSet() != s->set && !s->active) return;
            }
            uint32_t use[2] = {*(const uint32_t*)m->data, CharCliAgentGetControlled()};
            FrameBroadcastMsg(UI_MSG_ITEM_USE_ON_AGENT, use, nullptr);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (m) Slot(hdr)->factor = std::min(m->clientW, m->clientH) / PICTURE_SIDE;
            break;
        }
        case FRAME_MSG_TICK: {
            const FrameTickMsg* m = (const FrameTickMsg*)p1;
            Step(Slot(hdr), m ? m->smoothed : 0.0f);
            break;
        }
        case FRAME_MSG_GAMEPAD_STATE:
        case FRAME_MSG_KEY_REMAP: {
            GmWeaponSlot* s = Slot(hdr);
            const int32_t key = LookUpKey(s->set);
            if (key != s->keyCode) {
                s->keyCode = key;
                FrameInvalidate(hdr->frameId);
            }
            break;
        }
        case GM_WEAPON_MSG_SET_CHANGED:
            if (p1) SetActive(Slot(hdr), Word(p1, 1) == Slot(hdr)->set);
            return;
        case GM_WEAPON_MSG_SET_ITEMS:
            if (p1 && Word(p1, 1) == Slot(hdr)->set) {
                ReadItems(Slot(hdr));
                FrameInvalidate(hdr->frameId);
            }
            return;
        case UI_MSG_ITEM_ICON_INVALIDATED: {
            GmWeaponSlot* s = Slot(hdr);
            const uint32_t item = (uint32_t)(uintptr_t)p1;
            if (item && (item == s->items[0] || item == s->items[1])) FrameInvalidate(hdr->frameId);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The bar -------------------------------------------------------------------------------

namespace {

struct GmWeaponBar {
    uint32_t frame = 0;
    uint32_t current = 0;
    int32_t pending = -1;
};

GmWeaponBar* Bar(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (GmWeaponBar*)*hdr->param;
}

void CreateSlot(uint32_t bar, uint32_t set) {
    char16_t name[8] = u"Slot0";
    name[4] = (char16_t)(u'1' + set);
    FrameCreate(bar, 0, GM_WEAPON_BAR_CHILD_FIRST + set, GmWeaponSlotProc, (void*)(uintptr_t)set, name);
}

void TellSlots(uint32_t bar, uint32_t set) {
    uint32_t record[2] = {0, set};
    for (uint32_t i = 0; i < GM_WEAPON_SETS; ++i)
        if (uint32_t slot = FrameGetChild(bar, GM_WEAPON_BAR_CHILD_FIRST + i))
            FrameSendMsg(slot, GM_WEAPON_MSG_SET_CHANGED, record, nullptr);
}

void Activate(GmWeaponBar* b, uint32_t set) {
    ASSERT_TEXT(set < GM_WEAPON_SETS, "slotIndex < ITEM_PLAYER_EQUIP_SETS");
    if (b->pending >= 0 || !SetShown(set)) return;
    if (set != b->current) {
        TellSlots(b->frame, set);
        b->pending = (int32_t)set;
        CharCliSendMessage32(set);
    } else if (CharCliAgentGetBundle(CharCliAgentGetControlled())) {
        CharCliDropBundle();
    }
    if (GmChatIsAnnounceKeyHeld()) {
        uint32_t items[2] = {};
        SetItems(set, items);
        if (items[0] || items[1]) CharCliSendMessage25(CharCliAgentGetControlled(), items[0], items[1]);
    }
}

void Cycle(GmWeaponBar* b, bool next) {
    const uint32_t start = b->current;
    ASSERT_TEXT(start < GM_WEAPON_SETS, "currSlot < ITEM_PLAYER_EQUIP_SETS");
    uint32_t set = start;
    do {
        set = (set + (next ? 1 : GM_WEAPON_SETS - 1)) % GM_WEAPON_SETS;
    } while (set != start && !SetShown(set));
    Activate(b, set);
}

struct Grid {
    uint32_t columns, rows;
    float size;
};

Grid GridFor(float w, float h) {
    if (h <= 0.0f) return {4, 1, 0.0f};
    uint32_t columns = 1;
    float best = std::fabs(w / h - 0.25f);
    for (uint32_t c : {2u, 4u}) {
        const float d = std::fabs(w / h - (float)(c * c) / 4.0f);
        if (d < best) {
            best = d;
            columns = c;
        }
    }
    const uint32_t rows = 4 / columns;
    const float size = std::min(h / ((float)rows - 0.25f * (float)(rows - 1)),
                                w / ((float)columns - 0.25f * (float)(columns - 1)));
    return {columns, rows, size};
}

void Layout(uint32_t bar, float w, float h) {
    const Grid g = GridFor(w, h);
    const float step = 0.75f * g.size;
    for (uint32_t i = 0; i < GM_WEAPON_SETS; ++i) {
        const uint32_t slot = FrameGetChild(bar, GM_WEAPON_BAR_CHILD_FIRST + i);
        if (!slot) continue;
        const MathVec2 at = {step * (float)(i % g.columns), h - step * (float)(i / g.columns) - g.size};
        const MathVec2 size = {g.size, g.size};
        FrameSetRect(slot, &at, &size);
    }
}

void PrefChanged(uint32_t bar, const PrNotify* note) {
    if (!note || note->pref < PREF_FLAG_SHOW_SET_FIRST || note->pref >= PREF_FLAG_SHOW_SET_FIRST + GM_WEAPON_SETS) return;
    const uint32_t set = note->pref - PREF_FLAG_SHOW_SET_FIRST;
    const uint32_t slot = FrameGetChild(bar, GM_WEAPON_BAR_CHILD_FIRST + set);
    if (note->value && !slot) CreateSlot(bar, set);
    else if (!note->value && slot) FrameDestroy(slot);
    FrameInvalidateLayout(bar);
}

}  // namespace

void GmWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            GmWeaponBar* b = new GmWeaponBar;
            b->frame = hdr->frameId;
            b->current = CurrentSet();
            *hdr->param = (uintptr_t)b;
            FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
            FrameSubscribeMsg(hdr->frameId, GM_WEAPON_MSG_SET_CHANGED);
            FrameSubscribeMsg(hdr->frameId, GM_WEAPON_MSG_SET_REFUSED);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            for (uint32_t i = 0; i < GM_WEAPON_SETS; ++i)
                if (SetShown(i)) CreateSlot(hdr->frameId, i);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete Bar(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n && n->notifyId == 7 && n->childCode >= GM_WEAPON_BAR_CHILD_FIRST &&
                n->childCode < GM_WEAPON_BAR_CHILD_FIRST + GM_WEAPON_SETS)
                Activate(Bar(hdr), (uint32_t)(uintptr_t)n->p1);
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (m) Layout(hdr->frameId, m->clientW, m->clientH);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            const Grid g = GridFor(m->availW, m->availH);
            *m->result = {(float)g.columns * g.size - 0.25f * (float)(g.columns - 1) * g.size,
                          (float)g.rows * g.size - 0.25f * (float)(g.rows - 1) * g.size};
            return;
        }
        case GM_WEAPON_BAR_MSG_ACTIVATE: Activate(Bar(hdr), (uint32_t)(uintptr_t)p1); return;
        case GM_WEAPON_BAR_MSG_CYCLE: Cycle(Bar(hdr), p1 != nullptr); return;
        case GM_WEAPON_MSG_SET_CHANGED: {
            GmWeaponBar* b = Bar(hdr);
            if (p1 && b->pending >= 0 && Word(p1, 1) == (uint32_t)b->pending) {
                b->current = Word(p1, 1);
                TellSlots(hdr->frameId, b->current);
            }
            b->pending = -1;
            return;
        }
        case GM_WEAPON_MSG_SET_REFUSED: {
            GmWeaponBar* b = Bar(hdr);
            b->pending = -1;
            TellSlots(hdr->frameId, b->current);
            return;
        }
        case UI_MSG_PREF_FLAG_CHANGED: PrefChanged(hdr->frameId, (const PrNotify*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- The passive display --------------------------------------------------------------------

namespace {

struct GmWeaponSetDisplay {
    uint32_t frame = 0;
    uint32_t set = 0;
    uint32_t items[2] = {};
};

GmWeaponSetDisplay* Display(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (GmWeaponSetDisplay*)*hdr->param;
}

}  // namespace

void GmWeaponSetDisplayProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            GmWeaponSetDisplay* d = new GmWeaponSetDisplay;
            d->frame = hdr->frameId;
            d->set = CurrentSet();
            SetItems(d->set, d->items);
            *hdr->param = (uintptr_t)d;
            FrameSubscribeMsg(hdr->frameId, UI_MSG_ITEM_ICON_INVALIDATED);
            FrameSubscribeMsg(hdr->frameId, GM_WEAPON_MSG_SET_CHANGED);
            FrameSubscribeMsg(hdr->frameId, GM_WEAPON_MSG_SET_ITEMS);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete Display(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (m && (m->layers & (1u << SLOT_LAYER)))
                DrawBack(hdr->frameId, PictureRect(m->clientW, m->clientH, DISPLAY_SCALE), 255);
            break;
        }
        case GM_WEAPON_MSG_SET_CHANGED:
        case GM_WEAPON_MSG_SET_ITEMS: {
            GmWeaponSetDisplay* d = Display(hdr);
            if (!p1 || Word(p1, 1) >= GM_WEAPON_SETS) return;
            if (hdr->msgId == GM_WEAPON_MSG_SET_CHANGED) d->set = Word(p1, 1);
            else if (Word(p1, 1) != d->set) return;
            SetItems(d->set, d->items);
            FrameInvalidate(hdr->frameId);
            return;
        }
        case UI_MSG_ITEM_ICON_INVALIDATED: {
            GmWeaponSetDisplay* d = Display(hdr);
            const uint32_t item = (uint32_t)(uintptr_t)p1;
            if (item && (item == d->items[0] || item == d->items[1])) FrameInvalidate(hdr->frameId);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
