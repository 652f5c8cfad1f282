// The district selector and the mission picture for tests of windows that place them without
// their services (district counts, travel, picture downloads): frames of no class of their
// own whose set messages go to the call log as "District(mission,territory,language,instance)"
// and "MissionImage(mission)".
#include <string>

#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiMissionImage.h"
#include "support/CallLog.h"

void UiCtlDistrictProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_CTL_DISTRICT_MSG_SET && p1) {
        const UiDistrict* d = (const UiDistrict*)p1;
        CallLogAdd("District(" + std::to_string(d->mission) + "," + std::to_string(d->territory) + "," +
                   std::to_string(d->language) + "," + std::to_string((int32_t)d->instance) + ")");
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiMissionImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MISSION_IMAGE_MSG_SET_MISSION) {
        CallLogAdd("MissionImage(" + std::to_string((uint32_t)(uintptr_t)p1) + ")");
        return;
    }
    FrameDefProc(hdr, p1, p2);
}
