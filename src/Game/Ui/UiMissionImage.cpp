// The mission picture: an image control showing a mission's picture, square.
#include "Game/Ui/UiMissionImage.h"

#include <algorithm>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Download/Download.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlPanel.h"

namespace {

constexpr uint32_t PICTURE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t PICTURE_MISSING_COLOR = 0xFFFF00FF;  // magenta: a mission without a picture
constexpr uint32_t PICTURE_DOWNLOAD_FLAGS = 16;
constexpr uint32_t PICTURE_LAYER_OP = 7, PICTURE_LAYER_WORD = 402;
constexpr uint32_t IMAGE_STYLE = 0x80;
constexpr int32_t IMAGE_DEPTH_LAYER = 1;
constexpr uint32_t CAPTION_STYLE = 0xA4080, CAPTION_TEXT_STYLE = 8, CAPTION_COLOR = 0xFFE6E6E6;
constexpr float PICTURE_SIDE = 256.0f;

// The picture sits in child 0 and the caption in child 1. SetMission finds the picture by its
// child code, so it can run again at any time after OnCreate to replace what is shown.
class CMissionImage : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const uint32_t frame = m_frameId;
        const uint32_t image = FrameCreate(frame, IMAGE_STYLE, UI_MISSION_IMAGE_CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
        FrameSetDepthLayer(image, IMAGE_DEPTH_LAYER);
        // The styles switch parts off, so a frame with neither style gets both art and caption.
        if (!FrameTestStyles(frame, UI_MISSION_IMAGE_STYLE_NO_ART)) FramePushClass(image, UiCtlFrameArtProc, 1);
        if (!FrameTestStyles(frame, UI_MISSION_IMAGE_STYLE_NO_CAPTION)) {
            const uint32_t caption =
                FrameCreate(frame, CAPTION_STYLE, UI_MISSION_IMAGE_CHILD_CAPTION, CtlTextProc, nullptr, nullptr);
            CtlTextSetCodedText(caption, TextCode(UI_MISSION_IMAGE_TEXT_CAPTION));
            FrameSetTextStyle(caption, CAPTION_TEXT_STYLE);
            FrameSendMsg(caption, CTL_TEXT_MSG_SET_COLOR, (void*)&CAPTION_COLOR, nullptr);
        }
        // p1 points at a slot holding the creation parameter, hence the double dereference; either
        // pointer may be null.
        const UiMissionImageParam* param = p1 ? *(const UiMissionImageParam* const*)p1 : nullptr;
        // MISSIONS stands for no picture and is left out here, as SetMission would log it as an
        // error.
        if (param && param->mission != MISSIONS) SetMission(param->mission);
        FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // The smaller side keeps the square inside the space on offer: 300 by 200 gives 200 by
        // 200.
        const float side = std::min(m->availW, m->availH);
        if (m->result) *m->result = {side, side};
    }

    void SetMission(uint32_t mission) {
        const uint32_t image = FrameGetChild(m_frameId, UI_MISSION_IMAGE_CHILD_IMAGE);
        if (!image) return;
        if (mission >= MISSIONS) {
            // The index can come from server data: past the table there is no picture.
            LogMsgA(LOG_ERROR, "Ui: mission picture for mission %u, past the %u missions; none shown", mission,
                    MISSIONS);
            return;
        }
        // A mission whose data names file 0 still gets a material, the magenta one, unlike an
        // index past the table, which leaves the current picture in place.
        HGrMaterial material = UiMissionImageCreateMaterial(UiMissionImageGetFile(mission));
        CtlImgImage picture = {material, {1.0f, 1.0f}, {0.0f, 0.0f}, {PICTURE_SIDE, PICTURE_SIDE}};
        FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, &picture, nullptr);
        // The created material belongs to this method, so its handle is closed once the message
        // has been sent.
        HandleClose(HandleOf(material));
    }
};

}  // namespace

uint32_t UiMissionImageGetFile(uint32_t mission) {
    if (mission >= MISSIONS) {
        LogMsgA(LOG_ERROR, "Ui: mission %u has no picture: past the %u missions", mission, MISSIONS);
        return 0;
    }
    // Mission 0 is answered before any client data is looked up.
    if (mission == 0) return UI_MISSION_IMAGE_DEFAULT_FILE;
    // Word 5 of the client data names the mission's picture.
    return ConstMissionGetClientData(mission)->mapFile;
}

HGrMaterial UiMissionImageCreateMaterial(uint32_t fileId) {
    if (!fileId) return GrMaterialCreateColor(&PICTURE_MISSING_COLOR, PICTURE_MATERIAL_FLAGS, 0);
    // The request goes out before the texture is created from the file's path, so the download is
    // asked for first.
    DownloadRequestFiles(1, &fileId, PICTURE_DOWNLOAD_FLAGS);
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = GrTextureCreateFromFile(path, 0);
    const uint32_t op = PICTURE_LAYER_OP, word = PICTURE_LAYER_WORD;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &word, nullptr, nullptr, PICTURE_MATERIAL_FLAGS, 0);
    // The texture handle was needed only to build the material and is closed here; the material
    // goes to the caller open.
    HandleClose(HandleOf(texture));
    return material;
}

// Message 85 and measuring go straight to the instance and end here; the rest goes through
// UiCtlInstance. The slot behind hdr->param is tested first, so either message does nothing while
// there is no instance.
void UiMissionImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case UI_MISSION_IMAGE_MSG_SET_MISSION:
            if (hdr->param && *hdr->param)
                static_cast<CMissionImage*>(UiCtlInstanceGet(hdr))->SetMission((uint32_t)(uintptr_t)p1);
            return;
        case FRAME_MSG_MEASURE:
            if (hdr->param && *hdr->param) static_cast<CMissionImage*>(UiCtlInstanceGet(hdr))->OnMeasure(p1);
            return;
        default: break;
    }
    UiCtlInstance<CMissionImage>(hdr, p1, p2);
}
