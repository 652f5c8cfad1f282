// The item image control: its record, messages, content build, tooltip and placeholder.
#include "Game/Ui/Game/GmCtlItemImage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCtlItemImageDraw.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/UiIcon.h"

using namespace IGmCtlItemImage;

namespace {

// Draws one item slot as a stack of models: background, icon, overlay, marks and count digits.
// Messages write the Image record, and the content build turns it into models, making or changing
// just those whose icon, height or atlas cell differs from the last build. If the icon's file is
// not there yet, the build adds a placeholder child that polls for it, then notifies the control,
// which invalidates itself and builds again. Ids that the tables do not know are drawn as an empty
// slot. The tooltip is kept apart from the build and follows SetItem and SetCount.
constexpr uint32_t ITEM_STACK_SIZE_MAX = 250;
// Marks that no override is set, so Quantity asks the item client. It differs from an override of
// 0, which hides the digits.
constexpr int32_t COUNT_NONE = -1;
constexpr uint32_t HIDDEN_ALPHA = 192, ICON_ALPHA = 255;
constexpr uint32_t PLACEHOLDER_STYLE = 0x80;
constexpr uint32_t ALL_MOUSE_FLAGS = 0xFFFFFFFF;
constexpr uint32_t MODEL_CONTENT = 0x20;
// These values index the layers array in Build and are also the bit numbers tested in the
// message's layer mask. A value above 6 needs a larger array there.
enum : uint32_t { LAYER_BACKGROUND = 1, LAYER_ICON = 2, LAYER_OVERLAY = 4, LAYER_MARKS = 5, LAYER_DIGITS = 6 };
constexpr uint32_t WHITE = 0xFFFFFFFF;

// One record per control, stored in the frame's param from create to destroy. It owns the icon
// material and the models; iconSource is a plain pointer used for comparison and is not closed.
struct Image {
    uint32_t frameId = 0;
    uint32_t flags = 0;
    uint32_t hotkey = 0;
    HGrMaterial iconMaterial = nullptr;
    // What the icon material shows: the icon texture's object, or the hidden icon material's.
    // The material holds a reference to it, so it cannot be another object at the same place.
    const CRefObj* iconSource = nullptr;
    HGrModel models[ITEM_MODELS] = {};
    // What each kept model was last given, so that a rebuild sets only what changed: the
    // height it is scaled to (negative: not yet) and the atlas cell it shows (0 when made).
    float scaledTo[ITEM_MODELS] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    uint32_t cells[ITEM_MODELS] = {};
    uint32_t id = 0;
    float width = 1.0f, height = 1.0f;
    uint32_t variant = 0;
    // Stays in force when the item changes, until GM_CTL_ITEM_MSG_SET_COUNT sends another value or
    // -1.
    int32_t countOverride = COUNT_NONE;
    // Starts one past the valid kinds, so IsKnown rejects it until a real kind is set.
    uint32_t kind = GM_CTL_ITEM_TYPES;
};

template <typename H>
void Close(H* handle) {
    // The handle is nulled after closing, so a second Close on the same slot does nothing.
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

Image* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Image*)*hdr->param : nullptr; }

// --- The ids a server names ---------------------------------------------------------------

// An id of the kind that the tables and the item client know; anything else is a server's
// value that shows an empty slot.
bool IsKnown(uint32_t id, uint32_t kind) {
    // Id 0 passes for the two PvP kinds if their tables have rows, so callers that treat 0 as
    // empty must test for it first, as ShownId does.
    switch (kind) {
    case GM_CTL_ITEM_TYPE_ITEM: return ItemCliValidate(id);
    case GM_CTL_ITEM_TYPE_PVP_ITEM: return id < ITEM_PVP_ITEM_COUNT;
    case GM_CTL_ITEM_TYPE_PVP_UNLOCK: return id < ITEM_PVP_UNLOCK_COUNT;
    default: return false;
    }
}

// The icon's source file id, resolved for the local player's model when composite; 0 for
// none or for an id no table knows.
uint32_t IconFileId(uint32_t id, uint32_t kind) {
    // Must come before the lookups, since their results are dereferenced without a null test.
    if (!IsKnown(id, kind)) return 0;
    uint32_t fileId = 0;
    bool composite = false;
    switch (kind) {
    case GM_CTL_ITEM_TYPE_ITEM: {
        const ItemCliData* data = ItemCliGetData(id);
        fileId = data->fileId;
        composite = data->flags & ITEM_FLAG_COMPOSITE;
        break;
    }
    case GM_CTL_ITEM_TYPE_PVP_ITEM: {
        const ConstItemPvpItem* row = ConstItemPvpGetItem(id);
        fileId = row->iconFile;
        composite = row->flags & ITEM_PVP_FLAG_COMPOSITE;
        break;
    }
    // IsKnown has turned away other kinds, so what is left here is GM_CTL_ITEM_TYPE_PVP_UNLOCK.
    default: {
        const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(id);
        fileId = row->iconFile;
        composite = row->flags & ITEM_PVP_FLAG_COMPOSITE;
        break;
    }
    }
    // File id 0 skips the composite lookup and stays 0, which callers read as no icon.
    return composite && fileId ? CpsGetGeometry(fileId) : fileId;
}

// The id the content shows: a server's id no table knows shows an empty slot.
uint32_t ShownId(const Image& image) {
    // Zero is an ordinary empty slot and is not logged, unlike an unknown id. The record keeps the
    // unknown id, so GM_CTL_ITEM_MSG_GET_ITEM still reports it.
    if (!image.id) return 0;
    if (IsKnown(image.id, image.kind)) return image.id;
    LogMsgA(LOG_ERROR, "Item image: kind %u id %u is unknown; the slot shows empty", image.kind, image.id);
    return 0;
}

// An override wins over the item's own quantity: with an override of 1 on a stack of 50 the result
// is 1, and no digits are drawn. PvP kinds and ids the client does not know give 0 without an
// override.
uint32_t Quantity(const Image& image) {
    if (image.countOverride != COUNT_NONE) return (uint32_t)image.countOverride;
    if (image.id && image.kind == GM_CTL_ITEM_TYPE_ITEM && ItemCliValidate(image.id)) return ItemCliGetQuantity(image.id);
    return 0;
}

// The id must already be known, because the rows are dereferenced directly; Build passes the
// result of ShownId. Unlocks have no flags here and so get the white rarity colour.
uint32_t ItemFlags(uint32_t id, uint32_t kind) {
    if (kind == GM_CTL_ITEM_TYPE_ITEM) return ItemCliGetData(id)->flags;
    if (kind == GM_CTL_ITEM_TYPE_PVP_ITEM) return ConstItemPvpGetItem(id)->flags;
    return 0;
}

// --- Tooltip ------------------------------------------------------------------------------

void UpdateTip(const Image& image) {
    // With either flag set, the frame's present tip is neither replaced nor cleared.
    if (image.flags & (GM_CTL_ITEM_FLAG_DIMMED | GM_CTL_ITEM_FLAG_NO_TIP)) return;
    if (!image.id) {
        FrameClearTip(image.frameId);
        return;
    }
    // The count tip is for real items with an override. PvP kinds take the general tip, which
    // carries the kind instead of a count.
    if (image.kind == GM_CTL_ITEM_TYPE_ITEM && image.countOverride != COUNT_NONE) {
        const GmTipItemCountParams params = {image.id, (uint32_t)image.countOverride, GM_TIP_ITEM_DETAIL_FULL};
        FrameSetTip(image.frameId, GM_TIP_ITEM_STYLE_SLOT, GmTipItemCountProc, &params, sizeof(params));
    } else {
        const GmTipItemParams params = {image.id, GM_TIP_ITEM_DETAIL_FULL, image.kind};
        FrameSetTip(image.frameId, GM_TIP_ITEM_STYLE_SLOT, GmTipItemProc, &params, sizeof(params));
    }
    const bool beside = image.flags & GM_CTL_ITEM_FLAG_TIP_BESIDE;
    const MathVec2 offset = {0.0f, 0.0f};
    FrameSetTipPlacement(image.frameId, beside ? 10 : 12, beside ? 5 : 3, &offset);
}

// --- Content ------------------------------------------------------------------------------

struct PlaceholderParams {
    uint32_t id;
    HGrMaterial material;
    uint32_t kind;
};

// The scale and cell records are reset together with the new model. Otherwise an icon model made
// again after DropIcon would look already scaled, and Scale would skip it.
void EnsureModel(Image& image, uint32_t index) {
    if (image.models[index]) return;
    image.models[index] = MakeModel(index, image.iconMaterial);
    image.scaledTo[index] = -1.0f;
    image.cells[index] = 0;
}

void Scale(Image& image, uint32_t index, float height) {
    // Slots without a model are skipped, so Build can run this over the whole array even when the
    // slot is empty. The exact comparison works because the stored value is the height last passed
    // in.
    if (!image.models[index] || image.scaledTo[index] == height) return;
    ScaleToHeight(image.models[index], height);
    image.scaledTo[index] = height;
}

void Select(Image& image, uint32_t index, uint32_t cell) {
    // A new model shows cell 0 and is recorded as such, so asking for 0 needs no call. The model
    // must exist when the cell differs.
    if (image.cells[index] == cell) return;
    SelectCell(image.models[index], index, cell);
    image.cells[index] = cell;
}

// The model goes along with the material it was made from; EnsureModel then makes a new one from
// the next material.
void DropIcon(Image& image) {
    Close(&image.models[MODEL_ICON]);
    Close(&image.iconMaterial);
    image.iconSource = nullptr;
}

// The icon's material and model are made again only when the icon shows something else: a
// rebuild for a preference or a count keeps them.
void SetIcon(Image& image, uint32_t id) {
    if (image.flags & GM_CTL_ITEM_FLAG_HIDDEN_ICON) {
        HGrMaterial hidden = HiddenIconMaterial();
        // HiddenIconMaterial returns a handle that this function owns, so it is closed when the
        // same object is already shown and kept in the record otherwise.
        if (HandleOf(hidden)->object == image.iconSource) {
            Close(&hidden);
            return;
        }
        DropIcon(image);
        image.iconMaterial = hidden;
        image.iconSource = HandleOf(hidden)->object;
        return;
    }
    HGrTexture icon = image.kind == GM_CTL_ITEM_TYPE_ITEM       ? UiIconGetItem(id)
                      : image.kind == GM_CTL_ITEM_TYPE_PVP_ITEM ? UiIconGetPvpItem(id, image.variant)
                                                                : UiIconGetUnlock(id);
    // The null test comes first for two reasons: a null icon has no object to compare, and its
    // source would equal the null iconSource of a new record, leaving the slot without a material.
    if (!icon || HandleOf(icon)->object != image.iconSource) {
        DropIcon(image);
        image.iconMaterial = IconMaterial(icon);
        image.iconSource = icon ? HandleOf(icon)->object : nullptr;
    }
    // Releases the handle from the lookup; the material made above has its own reference to the
    // texture.
    Close(&icon);
}

void Build(Image& image, const FrameContentBuildMsg* m) {
    // Without bit 0x20 in the mask nothing is made or set. With it, the loop at the end still
    // tests the bit of each layer.
    if (!m || !(m->layers & MODEL_CONTENT)) return;
    const uint32_t id = ShownId(image);
    // The icon must be settled before the EnsureModel calls: they build the icon model from
    // iconMaterial, and a changed icon has just closed the old model.
    if (id) SetIcon(image, id);
    else DropIcon(image);
    EnsureModel(image, MODEL_BACKGROUND);
    if (id) {
        for (uint32_t i = 1; i < ITEM_MODELS; ++i) EnsureModel(image, i);
    } else {
        // An empty slot draws a background and an overlay. Mark and digit models from an earlier
        // item are kept for later but not added to a layer.
        EnsureModel(image, MODEL_OVERLAY);
    }
    for (uint32_t i = 0; i < ITEM_MODELS; ++i) Scale(image, i, m->clientH);

    // At most four models a layer (the count's digits); on the stack, as every slot of a
    // window is built again when a preference turns.
    struct Layer {
        HGrModel models[4];
        uint32_t count = 0;
        void Add(HGrModel model) {
            ASSERT(count < 4);
            models[count++] = model;
        }
    } layers[7];
    const uint32_t background = GmCtlItemImageBackgroundCell(image.flags);
    if (background != GM_CTL_ITEM_NO_CELL) {
        HGrModel model = image.models[MODEL_BACKGROUND];
        Select(image, MODEL_BACKGROUND, background);
        // The colour is set on each build that draws a background, white included, because a kept
        // model would otherwise hold the rarity colour of an earlier item.
        uint32_t color = WHITE;
        // Rarity tints the plain background, cell 0; the drag source and selected cells stay
        // white.
        if (id && background == 0 && PrGetFlag(GM_CTL_ITEM_PREF_RARITY))
            color = GmCtlItemImageRarityColor(ItemFlags(id, image.kind));
        GrModelSetColor(model, &color);
        layers[LAYER_BACKGROUND].Add(model);
    }
    Select(image, MODEL_OVERLAY, GmCtlItemImageOverlayCell(image.flags));
    layers[LAYER_OVERLAY].Add(image.models[MODEL_OVERLAY]);
    if (id) {
        // The alpha is set both ways, so a kept icon model returns to 255 once the dimmed flag is
        // gone.
        GrModelSetAlpha(image.models[MODEL_ICON], (image.flags & GM_CTL_ITEM_FLAG_DIMMED) ? HIDDEN_ALPHA : ICON_ALPHA);
        layers[LAYER_ICON].Add(image.models[MODEL_ICON]);
        // Mark B hides mark A when both flags are set. With the hotkey this layer holds at most
        // two models.
        if (image.flags & GM_CTL_ITEM_FLAG_MARK_B) {
            layers[LAYER_MARKS].Add(image.models[MODEL_MARK_B]);
        } else if (image.flags & GM_CTL_ITEM_FLAG_MARK_A) {
            Select(image, MODEL_MARK_A, 11);
            layers[LAYER_MARKS].Add(image.models[MODEL_MARK_A]);
        }
        // Both no hotkey and a code without a cell end as GM_CTL_ITEM_NO_CELL, and the mark is
        // left out.
        const uint32_t hotkey = image.hotkey ? GmCtlItemImageHotkeyCell(image.hotkey) : GM_CTL_ITEM_NO_CELL;
        if (hotkey != GM_CTL_ITEM_NO_CELL) {
            Select(image, MODEL_HOTKEY, hotkey);
            layers[LAYER_MARKS].Add(image.models[MODEL_HOTKEY]);
        }
        if (image.flags & GM_CTL_ITEM_FLAG_SHOW_COUNT) {
            uint32_t digits[4];
            // Returns 0 for counts of 0 and 1, so single items show no number. Digit model 0 takes
            // the leading digit.
            const uint32_t count = GmCtlItemImageDigits(Quantity(image), digits);
            for (uint32_t d = 0; d < count; ++d) {
                HGrModel model = image.models[MODEL_DIGIT_0 + d];
                Select(image, MODEL_DIGIT_0 + d, digits[d]);
                layers[LAYER_DIGITS].Add(model);
            }
        }
    }
    // Layers that got no model are skipped, as are layers the message did not ask for.
    for (uint32_t layer = 0; layer < 7; ++layer)
        if (layers[layer].count && (m->layers & (1u << layer)))
            FrameContentSetModels(image.frameId, layers[layer].count, layers[layer].models, layer);

    // The child test keeps repeated builds from stacking placeholders while the file is still
    // missing.
    if (id && !GmCtlItemImageIconFileReady(id, image.kind) && !FrameGetChild(image.frameId, GM_CTL_ITEM_CHILD_PLACEHOLDER)) {
        PlaceholderParams params = {id, image.iconMaterial, image.kind};
        const uint32_t child = FrameCreate(image.frameId, PLACEHOLDER_STYLE, GM_CTL_ITEM_CHILD_PLACEHOLDER,
                                           GmCtlItemPlaceholderProc, &params, nullptr);
        FrameSetDepthLayer(child, 1);
        FrameSetMouseFlags(child, 0, ALL_MOUSE_FLAGS);
    }
}

void Destroy(Image* image) {
    for (HGrModel& model : image->models) Close(&model);
    Close(&image->iconMaterial);
    image->iconSource = nullptr;
    delete image;
}

// Takes the new id, kind and variant, asks for a rebuild and renews the tip. An id of 0 empties
// the slot, except for the PvP item kind, where it is fatal.
void SetItem(Image& image, const GmCtlItemSetMsg* set) {
    ASSERT_TEXT(set, "data");
    image.variant = set->variant;
    image.id = set->id;
    image.kind = set->kind;
    if (image.kind == GM_CTL_ITEM_TYPE_PVP_ITEM) {
        ASSERT_TEXT(image.id && image.kind < GM_CTL_ITEM_TYPES, "itemId && type < GM_CTL_ITEM_TYPES");
        if (!IconFileId(image.id, image.kind)) {
            LogMsgA(LOG_ERROR, "Item image: PvP item %u has no icon; the slot shows empty", image.id);
            // Unlike an unknown id of another kind, this one is removed from the record, so the
            // tip is cleared and GM_CTL_ITEM_MSG_GET_ITEM gives 0.
            image.id = 0;
        }
    }
    FrameInvalidate(image.frameId);
    // The old placeholder polls for the previous item's file. Build makes another if the new
    // icon's file is missing too.
    if (uint32_t placeholder = FrameGetChild(image.frameId, GM_CTL_ITEM_CHILD_PLACEHOLDER)) FrameDestroy(placeholder);
    UpdateTip(image);
}

void SetCount(Image& image, int32_t count) {
    // Counts come from callers and from a trade partner's rows: past a stack's size they are
    // drawn (up to four digits), never refused.
    if (count != COUNT_NONE && (uint32_t)count > ITEM_STACK_SIZE_MAX)
        LogMsgA(LOG_DEBUG, "Item image: count %d above a stack's %u", count, ITEM_STACK_SIZE_MAX);
    image.countOverride = count;
    UpdateTip(image);
}

// --- Placeholder --------------------------------------------------------------------------

constexpr uint32_t PLACEHOLDER_ART = 257172;
// Seconds between two looks for the icon file, and the length of the fade once it is there.
constexpr float PLACEHOLDER_POLL = 0.1f, PLACEHOLDER_FADE = 0.75f;
// Shared by the placeholders: made at class load and closed at class unload.
HFrameImageList s_placeholderList = nullptr;

// Keeps the id and kind to poll for, and its own reference to the icon material until the frame is
// destroyed.
struct Placeholder {
    uint32_t frameId;
    uint32_t id;
    HGrMaterial material;
    uint32_t kind;
};

}  // namespace

// --- Rules --------------------------------------------------------------------------------

uint32_t GmCtlItemImageBackgroundCell(uint32_t flags) {
    // The order decides when flags combine: a slot that is both drag source and selected gets
    // background cell 2, while its overlay gets cell 3.
    if (flags & (GM_CTL_ITEM_FLAG_NO_FRAME | GM_CTL_ITEM_FLAG_NO_BACKGROUND)) return GM_CTL_ITEM_NO_CELL;
    if (flags & GM_CTL_ITEM_FLAG_DRAG_SOURCE) return 2;
    if (flags & GM_CTL_ITEM_FLAG_SELECTED) return 3;
    return 0;
}

uint32_t GmCtlItemImageOverlayCell(uint32_t flags) {
    // Selected beats dimmed, and dimmed beats highlight: dimmed with highlight gives 2. Without
    // these flags cell 0 is still drawn.
    if (flags & GM_CTL_ITEM_FLAG_SELECTED) return 3;
    if (flags & GM_CTL_ITEM_FLAG_DIMMED) return 2;
    if (flags & GM_CTL_ITEM_FLAG_HIGHLIGHT) return 1;
    return 0;
}

// Two code ranges share the first nine cells: 0x35 and 0x64 both give 4. Codes 0x30 and 0x5F give
// 9, and 0x20 to 0x2B give cells 10 to 21.
uint32_t GmCtlItemImageHotkeyCell(uint32_t code) {
    if (code >= 0x31 && code <= 0x39) return code - 0x31;
    if (code >= 0x60 && code <= 0x68) return code - 0x60;
    if (code == 0x30 || code == 0x5F) return 9;
    if (code >= 0x20 && code <= 0x2B) return code - 0x20 + 10;
    return GM_CTL_ITEM_NO_CELL;
}

// The tests run in priority order: flags 0x420000 match 0x400000 first and give 0xFFAF78FF. Bit
// 0x10000000 counts just together with 0x10; alone it leaves the colour white.
uint32_t GmCtlItemImageRarityColor(uint32_t itemFlags) {
    if (itemFlags & 0x10) return (itemFlags & 0x10000000) ? 0xFFED1C24 : 0xFF00FF00;
    if (itemFlags & 0x400000) return 0xFFAF78FF;
    if (itemFlags & 0x20000) return 0xFFFFD232;
    return WHITE;
}

// Fills digits from the leading one and returns how many were written; entries past that are left
// untouched. The drawn maximum must stay below 10000, as there is room for four digits.
uint32_t GmCtlItemImageDigits(uint32_t count, uint32_t digits[4]) {
    if (count < 2) return 0;
    if (count > GM_CTL_ITEM_COUNT_DRAWN_MAX) {
        LogMsgA(LOG_ERROR, "Item image: count %u drawn as %u", count, GM_CTL_ITEM_COUNT_DRAWN_MAX);
        count = GM_CTL_ITEM_COUNT_DRAWN_MAX;
    }
    const uint32_t n = count >= 1000 ? 4 : count >= 100 ? 3 : count >= 10 ? 2 : 1;
    // Works from the last digit back: 237 gives n = 3, then 7, 3 and 2 go to places 2, 1 and 0, so
    // the array reads 2, 3, 7. The test runs before the decrement, so the unsigned index ends
    // correctly at 0.
    for (uint32_t d = n; d-- > 0; count /= 10) {
        digits[d] = count % 10;
        ASSERT_TEXT(digits[d] <= 9, "num <= 9");
    }
    return n;
}

// Asserts a non-zero id and a valid kind. An id whose icon file id is 0 counts as not ready, so
// its placeholder stays and goes on polling.
bool GmCtlItemImageIconFileReady(uint32_t id, uint32_t kind) {
    ASSERT_TEXT(id && kind < GM_CTL_ITEM_TYPES, "itemId && type < GM_CTL_ITEM_TYPES");
    const uint32_t fileId = IconFileId(id, kind);
    return fileId && FileExistsId(nullptr, fileId, 0);
}

uint32_t GmCtlItemImageGetItem(uint32_t frameId) {
    uint32_t item = 0;
    // Frames of another class are not asked, since the same message number may mean something else
    // to them; they give 0.
    if (frameId && FrameHasClass(frameId, GmCtlItemImageProc))
        FrameSendMsg(frameId, GM_CTL_ITEM_MSG_GET_ITEM, nullptr, &item);
    return item;
}

void GmCtlItemImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Image* image = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: DrawLoad(); break;
    case FRAME_MSG_CLASS_UNLOAD: DrawUnload(); break;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!image, "!*hdr.param");
        // p1 points to the parameter's pointer. With no parameter the control starts as an empty
        // slot.
        const GmCtlItemImageParams* params = p1 ? *(const GmCtlItemImageParams* const*)p1 : nullptr;
        image = new Image();
        image->frameId = hdr->frameId;
        if (params) {
            image->flags = params->flags;
            image->variant = params->variant;
            image->id = params->id;
            image->kind = params->kind;
        }
        *hdr->param = (uintptr_t)image;
        break;
    }
    case FRAME_MSG_DESTROY:
        if (image) Destroy(image);
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (image) Build(*image, (const FrameContentBuildMsg*)p1);
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The placeholder's notice stops here and is not passed on. The rebuild it causes looks
        // the icon up again now that its file exists.
        if (n && n->childCode == GM_CTL_ITEM_CHILD_PLACEHOLDER && n->notifyId == GM_CTL_ITEM_NOTIFY_ICON_READY) {
            FrameInvalidate(hdr->frameId);
            return;
        }
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) {
            // The placeholder is sized by hand to cover the whole client area.
            if (uint32_t placeholder = FrameGetChild(hdr->frameId, GM_CTL_ITEM_CHILD_PLACEHOLDER)) {
                const MathVec2 offset = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
                FrameSetRect(placeholder, &offset, &size);
            }
        }
        break;
    }
    case FRAME_MSG_MEASURE: {
        // The default handling runs first so that its result can be replaced by the control's own
        // size. Returning afterwards keeps it from running a second time.
        FrameDefProc(hdr, p1, p2);
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (image && m && m->result) *m->result = MathVec2{image->width, image->height};
        return;
    }
    case GM_CTL_ITEM_MSG_GET_ITEM:
        ASSERT_TEXT(image, "ptr");
        if (p2) *(uint32_t*)p2 = image->id;
        return;
    case GM_CTL_ITEM_MSG_GET_COUNT:
        ASSERT_TEXT(image, "ptr");
        if (p2) *(uint32_t*)p2 = Quantity(*image);
        return;
    case GM_CTL_ITEM_MSG_SET_COUNT:
        ASSERT_TEXT(image, "ptr");
        // The signed cast keeps -1 intact, which removes the override.
        SetCount(*image, (int32_t)(intptr_t)p1);
        return;
    case GM_CTL_ITEM_MSG_SET_FLAGS:
        ASSERT_TEXT(image, "ptr");
        // Replaces the whole flag set: a caller that wants to change one flag must send the others
        // too.
        image->flags = (uint32_t)(uintptr_t)p1;
        FrameInvalidate(hdr->frameId);
        return;
    case GM_CTL_ITEM_MSG_SET_HOTKEY:
        ASSERT_TEXT(image, "ptr");
        image->hotkey = (uint32_t)(uintptr_t)p1;
        FrameInvalidate(hdr->frameId);
        return;
    case GM_CTL_ITEM_MSG_SET_ITEM:
        ASSERT_TEXT(image, "ptr");
        SetItem(*image, (const GmCtlItemSetMsg*)p1);
        return;
    case GM_CTL_ITEM_MSG_SET_SIZE: {
        ASSERT_TEXT(image, "ptr");
        const GmCtlItemSizeMsg* size = (const GmCtlItemSizeMsg*)p1;
        ASSERT_TEXT(size, "data");
        image->width = size->width;
        image->height = size->height;
        // The new size takes effect when the layout measures the control again; it starts as 1 by
        // 1.
        FrameRequestLayout(hdr->frameId);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Stands in for an icon whose file has not arrived. Creation starts timer 0, and each tick either
// arms it again or, once the file exists, starts the fade that destroys the frame and tells the
// parent to rebuild.
void GmCtlItemPlaceholderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Placeholder* holder = hdr->param ? (Placeholder*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: {
        ASSERT_TEXT(!s_placeholderList, "!sm_imageList");
        char16_t path[3];
        MakeArchiveFilePath(PLACEHOLDER_ART, path);
        s_placeholderList = FrameImageListCreate(19, 7, 410, {56, 56}, {64, 64}, path, 1);
        break;
    }
    case FRAME_MSG_CLASS_UNLOAD:
        ASSERT_TEXT(s_placeholderList, "sm_imageList");
        Close(&s_placeholderList);
        break;
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!holder, "!*hdr.param");
        const PlaceholderParams* params = p1 ? *(const PlaceholderParams* const*)p1 : nullptr;
        ASSERT_TEXT(params, "msg.createParam");
        ASSERT_TEXT(params->id, "m_itemId");
        ASSERT_TEXT(params->kind < GM_CTL_ITEM_TYPES, "m_type < GM_CTL_ITEM_TYPES");
        ASSERT_TEXT(params->material, "m_material");
        // The control may drop its material while the placeholder lives, so the placeholder takes
        // its own reference and closes it on destroy.
        holder = new Placeholder{hdr->frameId, params->id, (HGrMaterial)HandleDup(HandleOf(params->material)),
                                 params->kind};
        *hdr->param = (uintptr_t)holder;
        FrameSetTimer(hdr->frameId, 0, PLACEHOLDER_POLL);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (holder) {
            Close(&holder->material);
            delete holder;
        }
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The picture comes from the shared list and goes to layer 0.
        if (m && (m->layers & 1) && s_placeholderList)
            FrameContentAddImage(hdr->frameId, &m->client, s_placeholderList, 0, 0, nullptr);
        break;
    }
    case FRAME_MSG_TIMER: {
        const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
        if (!holder || !t || t->timerId != 0) break;
        if (GmCtlItemImageIconFileReady(holder->id, holder->kind)) {
            // The timer is not armed again on this path, so the parent is told once. The
            // placeholder stays over the icon while it fades.
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, PLACEHOLDER_FADE, FRAME_FADE_DESTROY);
            FrameNotifyParent(hdr->frameId, GM_CTL_ITEM_NOTIFY_ICON_READY, nullptr, nullptr);
        } else {
            FrameSetTimer(hdr->frameId, 0, PLACEHOLDER_POLL);
        }
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
