// The selector's card pictures: a character's preview figure seen from the front at head
// height, drawn over the art of the region it stands in, into one of eight small render
// targets.
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiChSelector.h"
#include "Game/Ui/UiChSummary.h"

namespace {

constexpr uint32_t CARD_CAPS_RENDER_TARGETS = 0x100000;  // the back end's capability bit
constexpr uint32_t CARD_TEXOP = 0, CARD_LAYER = 0x180;
constexpr uint32_t CARD_TARGET_MATERIAL_FLAGS = 0x180, CARD_QUAD_MATERIAL_FLAGS = 0x1C0;
constexpr uint32_t CARD_QUAD_SORT = 1;
constexpr uint32_t CARD_LOOK_KEY = 39456;  // the figure's head point
constexpr MathVec3 CARD_LOOK_DEFAULT = {0.0f, 0.0f, -60.0f};
// In front of the look point and a little below it (z points down), looking up at it.
constexpr MathVec3 CARD_EYE_OFFSET = {0.0f, 77.07708f, 27.727728f};
constexpr float CARD_FOV = 0.21055f, CARD_DEPTH = 1000.0f;

// Background art by the region of the character's map.
constexpr uint32_t CARD_BACKGROUNDS[] = {
    164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420,  // regions 0-8
    164408, 164416, 164412, 256676, 256674, 256670, 256672, 256678, 283980,  // 9-17
    283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400,  // 18-26
};

HGrMaterial OneLayerMaterial(HGrTexture texture, uint32_t flags, uint32_t sortOrder) {
    const uint32_t op = CARD_TEXOP, layer = CARD_LAYER;
    return GrMaterialCreate(1, &texture, &op, &layer, nullptr, nullptr, flags, sortOrder);
}

void Release(HHandle handle) { HandleRelease(handle); }

}  // namespace

uint32_t UiChCardBackground(uint32_t summaryBytes, const uint8_t* summary) {
    UiChSummary decoded;
    decoded.Init();
    if (!decoded.Decode(summaryBytes, summary, nullptr) || decoded.map >= MISSIONS) return UI_CH_CARD_FALLBACK;
    const uint32_t region = ConstMissionGetClientData(decoded.map)->region;
    return region < arrsize(CARD_BACKGROUNDS) ? CARD_BACKGROUNDS[region] : UI_CH_CARD_FALLBACK;
}

void UiChCardTargetsCreate(UiChCardTargets* targets) {
    memset(targets, 0, sizeof(*targets));
    targets->usable = GrDeviceIsCreated() && (GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & CARD_CAPS_RENDER_TARGETS);
    if (!targets->usable) return;
    GrDeviceEndSubFrame(nullptr);
    for (uint32_t i = 0; i < UI_CH_CARD_TARGETS; ++i) {
        HGrTexture texture = GrTextureCreateRenderTarget({UI_CH_CARD_SIDE, UI_CH_CARD_SIDE}, true);
        targets->textures[i] = texture;
        // An empty pass proves the target: a back end that cannot draw into it refuses.
        GrDeviceBeginSubFrame(nullptr, texture, false, nullptr);
        if (!GrDeviceEndSubFrame(nullptr)) {
            targets->usable = false;
            break;
        }
        targets->materials[i] = OneLayerMaterial(texture, CARD_TARGET_MATERIAL_FLAGS, 0);
    }
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    if (!targets->usable) UiChCardTargetsDestroy(targets);
}

void UiChCardTargetsDestroy(UiChCardTargets* targets) {
    for (uint32_t i = 0; i < UI_CH_CARD_TARGETS; ++i) {
        Release(HandleOf(targets->materials[i]));
        Release(HandleOf(targets->textures[i]));
    }
    memset(targets, 0, sizeof(*targets));
}

UiChCard* UiChCardCreate(const NetCharacterEntry& record, UiChModel* model) {
    UiChCard* card = new UiChCard;
    card->model = model;
    if (model) model->AddRef();
    card->info = record;
    // The count came from the server beside a buffer of fixed size: the card decodes the
    // record as it came (a larger count fails), and its copy never claims more than it holds.
    const uint32_t background = UiChCardBackground(record.summaryBytes, record.summary);
    if (card->info.summaryBytes > NET_CHARACTER_SUMMARY_MAX) card->info.summaryBytes = NET_CHARACTER_SUMMARY_MAX;
    card->info.name[NET_CHARACTER_NAME_CHARS - 1] = 0;

    char16_t path[3];
    MakeArchiveFilePath(background, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    HGrMaterial material = OneLayerMaterial(texture, CARD_QUAD_MATERIAL_FLAGS, CARD_QUAD_SORT);
    const MathRect whole = {-1.0f, -1.0f, 1.0f, 1.0f};
    card->quad = GrModelCreateQuad(&whole, 0.0f, 1, material);
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(texture));

    // The background fills the picture whatever camera the figure is seen through.
    const uint32_t slots[] = {GR_TRANSFORM_WORLD, GR_TRANSFORM_VIEW, GR_TRANSFORM_PROJECTION};
    for (uint32_t slot : slots) {
        GrTransformPush(slot);
        GrTransformIdentity(slot);
    }
    GrModelSetTransform(card->quad, 0);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &whole, 1.0f);
    GrModelSetFrustum(card->quad);
    for (uint32_t slot : slots) GrTransformPop(slot, 1);
    return card;
}

void UiChCardDestroy(UiChCard* card) {
    if (!card) return;
    if (card->model) card->model->Release();
    HandleRelease(HandleOf(card->quad));
    delete card;
}

void UiChCardRender(UiChCard* card, HGrTexture target) {
    card->points.SetCount(0);
    MathVec3 look = CARD_LOOK_DEFAULT;
    if (card->model) {
        card->model->GetActionPoints(CARD_LOOK_KEY, &card->points, nullptr);
        if (card->points.Count()) look = card->points[0];
    }
    const MathVec3 eye = {look.x + CARD_EYE_OFFSET.x, look.y + CARD_EYE_OFFSET.y, look.z + CARD_EYE_OFFSET.z};
    const MathVec3 up = {0.0f, 0.0f, -1.0f};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &look, &up);
    const float r = CARD_DEPTH * std::tan(CARD_FOV / 2.0f);
    const MathRect rect = {-r, -r, r, r};
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspectiveRect(GR_TRANSFORM_PROJECTION, &rect, CARD_DEPTH);
    MathVec3 from, direction;
    GrTransformUnproject(&from, 0.0f, 0.0f, false);
    GrTransformScreenRay(&direction, 0.0f, 0.0f);
    ModelViewSet(from.x, from.y, from.z, direction.x, direction.y, direction.z);

    card->drawList.SetCount(0);
    if (card->model) card->model->AppendModels(&card->drawList);
    if (card->drawList.Count()) GrModelsSetFrustum(card->drawList.Count(), card->drawList.Ptr());
    card->drawList.Add(card->quad);

    GrDeviceEndSubFrame(nullptr);
    GrDeviceBeginSubFrame(nullptr, target, true, nullptr);
    const uint32_t black = 0;
    GrDeviceClear(nullptr, GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(nullptr, card->drawList.Count(), card->drawList.Ptr(), 0);
    GrDeviceEndSubFrame(nullptr);
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);  // back on the back buffer: closes at once
}
