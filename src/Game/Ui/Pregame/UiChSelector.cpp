// The selector frame: one card per character slot, kept beside the carousel's cards (the
// same index), and each visible card's picture rendered again every frame while render
// targets are usable.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Pregame/UiChSelector.h"
#include "Game/Ui/Pregame/UiCardSelect.h"

namespace {

constexpr uint32_t SELECTOR_CAROUSEL = 0;       // child code of the card carousel
constexpr uint32_t SELECTOR_PLAIN_ART = 164398;  // the plain card picture
constexpr uint32_t SELECTOR_PLAIN_TEXTURE_FLAGS = 0x20;

// The strip's card parameters: cards 0.4 x 0.4 view units on a flat path, eight positions.
constexpr UiCardParams CAROUSEL_PARAMS = {0.4f, 0.4f, 0.0f, 1.0f, 1.0f, 8};
constexpr uint32_t CAROUSEL_STYLE = 0x80;

// The strip's backdrop: a band 256 high along the bottom, its art's two ends kept as caps
// at most 502 wide and its middle stretched between them.
constexpr uint32_t BACKDROP_ART = 200570;
constexpr uint32_t BACKDROP_TEXTURE_FLAGS = 0x30, BACKDROP_TEXOP = 7, BACKDROP_LAYER = 0x192;
constexpr uint32_t BACKDROP_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t BACKDROP_FVF = 0x101;  // x, y, z, u, v
constexpr float BACKDROP_CAP = 502.0f, BACKDROP_CAP_U = 0.98046875f, BACKDROP_HEIGHT = 256.0f;
constexpr float BACKDROP_U0 = 1.0f / 1024.0f, BACKDROP_V0 = 1.0f / 512.0f, BACKDROP_V1 = 0.998046875f;
constexpr uint16_t BACKDROP_INDICES[] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 4, 6, 7, 4, 7, 5};

struct Selector {
    uint32_t frame;
    Array<UiChCard*> cards{64};  // null for an empty slot
    HGrMaterial plainMaterial;
    UiChCardTargets targets;
};

Selector* SelectorOf(const FrameMsgHdr* hdr) { return hdr->param ? (Selector*)*hdr->param : nullptr; }

// A selector without its child 0 keeps its cards all the same: what the strip would be told
// is dropped, and nothing asks it which cards it shows.
void ToCarousel(const Selector* s, uint32_t msg, void* p1, void* p2) {
    if (uint32_t carousel = FrameGetChild(s->frame, SELECTOR_CAROUSEL)) FrameSendMsg(carousel, msg, p1, p2);
}

// The first card holding the name; -1 for none.
int32_t FindCard(const Selector* s, const char16_t* name) {
    if (!name) return -1;
    for (uint32_t i = 0; i < s->cards.Count(); ++i)
        if (s->cards[i] && !StrCmp(s->cards[i]->info.name, name, NET_CHARACTER_NAME_CHARS)) return (int32_t)i;
    return -1;
}

void DestroyCards(Selector* s) {
    for (uint32_t i = 0; i < s->cards.Count(); ++i) UiChCardDestroy(s->cards[i]);
    s->cards.SetCount(0);
}

void Create(const FrameMsgHdr* hdr) {
    Selector* s = new Selector;
    s->frame = hdr->frameId;
    *hdr->param = (uintptr_t)s;
    UiChCardTargetsCreate(&s->targets);
    char16_t path[3];
    MakeArchiveFilePath(SELECTOR_PLAIN_ART, path);
    HGrTexture plain = GrTextureCreateFromFile(path, SELECTOR_PLAIN_TEXTURE_FLAGS);
    const uint32_t op = 0, layer = 0x180;
    s->plainMaterial = GrMaterialCreate(1, &plain, &op, &layer, nullptr, nullptr, 0x180, 0);
    HandleClose(HandleOf(plain));
    FrameSubscribeMsg(s->frame, FRAME_MSG_PREPARE);
    FrameCreate(s->frame, CAROUSEL_STYLE, SELECTOR_CAROUSEL, UiCardSelectProc, (void*)&CAROUSEL_PARAMS, nullptr);
}

void Destroy(const FrameMsgHdr* hdr) {
    Selector* s = SelectorOf(hdr);
    if (!s) return;
    DestroyCards(s);
    UiChCardTargetsDestroy(&s->targets);
    HandleRelease(HandleOf(s->plainMaterial));
    delete s;
    *hdr->param = 0;
}

void Add(Selector* s, const UiChSelectorAdd* add) {
    s->cards.Add(add && add->record ? UiChCardCreate(*add->record, add->model) : nullptr);
    UiCardAddMsg card = {1, s->plainMaterial, 0.0f, 0.0f, 1.0f, 1.0f};
    ToCarousel(s, CARD_MSG_ADD, &card, nullptr);
}

void Delete(Selector* s, const char16_t* name) {
    const int32_t index = FindCard(s, name);
    if (index < 0) return;
    UiChCardDestroy(s->cards[(uint32_t)index]);
    s->cards[(uint32_t)index] = nullptr;
    UiCardMaterialMsg plain = {(uint32_t)index, s->plainMaterial};
    ToCarousel(s, CARD_MSG_SET_MATERIAL, &plain, nullptr);
}

void Rename(Selector* s, const UiChSelectorRename* names) {
    const int32_t index = FindCard(s, names->oldName);
    if (index < 0) return;
    char16_t* name = s->cards[(uint32_t)index]->info.name;
    StrCopy(name, names->newName, NET_CHARACTER_NAME_CHARS);
}

void Picked(Selector* s, const UiCardNotifyMsg* picked) {
    ASSERT_TEXT(picked->index < s->cards.Count(), "index < m_cards.Count()");
    const UiChCard* card = s->cards[picked->index];
    UiChSelectorPicked out = {card ? card->info.name : nullptr, picked->flag, picked->index};
    FrameNotifyParent(s->frame, UI_CH_SELECTOR_NOTIFY_PICKED, &out, nullptr);
}

void BuildBackdrop(uint32_t frame, float w, float h) {
    float cap = BACKDROP_CAP, capU = BACKDROP_CAP_U;
    if (w - BACKDROP_CAP < BACKDROP_CAP) {  // too narrow for two whole caps: each takes half
        cap = w / 2.0f;
        capU = cap / BACKDROP_CAP;
    }
    const float right = w - cap, top = h - BACKDROP_HEIGHT;
    const float vertices[8][5] = {
        {0.0f, h, 0.0f, BACKDROP_U0, BACKDROP_V0},  {0.0f, top, 0.0f, BACKDROP_U0, BACKDROP_V1},
        {cap, h, 0.0f, capU, BACKDROP_V0},          {cap, top, 0.0f, capU, BACKDROP_V1},
        {right, h, 0.0f, capU, BACKDROP_V0},        {right, top, 0.0f, capU, BACKDROP_V1},
        {w, h, 0.0f, 0.0f, BACKDROP_V0},            {w, top, 0.0f, 0.0f, BACKDROP_V1},
    };
    HGrGeoset geoset = GrGeosetCreate(8, BACKDROP_FVF, vertices, arrsize(BACKDROP_INDICES), BACKDROP_INDICES, 0);
    char16_t path[3];
    MakeArchiveFilePath(BACKDROP_ART, path);
    HGrTexture texture = GrTextureCreateFromFile(path, BACKDROP_TEXTURE_FLAGS);
    const uint32_t op = BACKDROP_TEXOP, layer = BACKDROP_LAYER;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, BACKDROP_MATERIAL_FLAGS, 0);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    FrameContentSetModels(frame, 1, &model, 0);
    HandleClose(HandleOf(model));
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(texture));
    HandleClose(HandleOf(geoset));
}

// Every visible card takes the next target; more than eight reuse them within the frame,
// since each picture is shown as soon as it is drawn.
void Prepare(Selector* s) {
    if (!s->targets.usable || !FrameIsVisible(s->frame)) return;
    for (uint32_t i = 0; i < s->cards.Count(); ++i) {
        if (!s->cards[i]) continue;
        uint32_t inView = 0;
        ToCarousel(s, CARD_MSG_IS_IN_VIEW, (void*)(uintptr_t)i, &inView);
        if (!inView) continue;
        s->targets.next = (s->targets.next + 1) % UI_CH_CARD_TARGETS;
        UiChCardRender(s->cards[i], s->targets.textures[s->targets.next]);
        UiCardMaterialMsg shown = {i, s->targets.materials[s->targets.next]};
        ToCarousel(s, CARD_MSG_SET_MATERIAL, &shown, nullptr);
    }
}

}  // namespace

void UiChSelectorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        Create(hdr);
        return;
    }
    Selector* s = SelectorOf(hdr);
    if (!s) {  // the class's own messages before its record exists
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
        case FRAME_MSG_DESTROY: Destroy(hdr); break;
        case FRAME_MSG_PREPARE: Prepare(s); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            BuildBackdrop(s->frame, m->clientW, m->clientH);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == SELECTOR_CAROUSEL && n->notifyId == CARD_NOTIFY_PICKED)
                Picked(s, (const UiCardNotifyMsg*)n->p1);
            break;
        }
        case UI_CH_SELECTOR_MSG_ADD: Add(s, (const UiChSelectorAdd*)p1); return;
        case UI_CH_SELECTOR_MSG_CLEAR:
            ToCarousel(s, CARD_MSG_CLEAR, nullptr, nullptr);
            DestroyCards(s);
            return;
        case UI_CH_SELECTOR_MSG_SELECT: {
            const char16_t* name = (const char16_t*)p1;
            const int32_t index = name ? FindCard(s, name) : -1;
            if (name && index < 0) return;  // nobody of that name: the selection stays
            ToCarousel(s, CARD_MSG_SELECT, (void*)(intptr_t)index, nullptr);
            return;
        }
        case UI_CH_SELECTOR_MSG_GET_SELECTED: ToCarousel(s, CARD_MSG_GET_SELECTED, nullptr, p2); return;
        case UI_CH_SELECTOR_MSG_DELETE: Delete(s, (const char16_t*)p1); return;
        case UI_CH_SELECTOR_MSG_RENAME: Rename(s, (const UiChSelectorRename*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
