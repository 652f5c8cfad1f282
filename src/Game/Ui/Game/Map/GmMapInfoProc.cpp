// The map info and travel dialog: one place of the world map, the district or port to travel
// to, the alliance holding it, and the wedge that joins the dialog to the place.
#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapInfo.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/UiDistrict.h"
#include "Game/Ui/UiMissionImage.h"
#include "Game/Ui/UiTabard.h"

namespace {

// Makes an open dialog read its place again, so a new holder shows without reopening it.
constexpr uint32_t MSG_PLACES_CHANGED = 0x100000CD;
constexpr uint32_t DLG_CLASS_FLAGS = 0x28;
constexpr uint32_t NOTIFY_CLICK = 7;
constexpr uint32_t GAMEPAD_FLAGS = 64;
constexpr uint32_t TITLE_TEXT_STYLE = 8;
constexpr uint32_t PORT_ITEM_STYLE = 0x4000;
constexpr uint32_t PORT_LIST_STYLE = 0x18000;
constexpr uint32_t MAP_TYPE_GUILD_HALL = 4;

constexpr uint32_t TEXT_CANCEL = 24, TEXT_TRAVEL = 687, TEXT_PORTS = 697;
constexpr uint32_t TEXT_HELD_BY = 692, TEXT_ALLIANCE = 510, TEXT_BREAK = 2, TEXT_HOLDER_FACTION = 694;
// TEXT_NO_FACTION stands in for a faction name when the holder's faction is neither 0 nor 1.
constexpr uint32_t TEXT_HOLDER_UNKNOWN = 693, TEXT_PARAGRAPH = 7, TEXT_NO_FACTION = 3;

// The wedge: a translucent one-colour shape on the dialog's content layer 0.
constexpr uint32_t WEDGE_COLOR = 0x60000000;
constexpr uint32_t WEDGE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t WEDGE_LAYER_OP = 7;

// The tabard's frame art and insets.
constexpr uint32_t TABARD_ART_FILE = 175175;
// Left, top, right and bottom, in the order they are returned for FRAME_MSG_GET_INSETS.
constexpr float TABARD_INSETS[4] = {8.0f, 5.0f, 8.0f, 8.0f};

// Children: code, form name, style.
struct Child {
    // Also the key by which FrameGetChild finds the child again and OnNotify tells the senders
    // apart.
    uint32_t code;
    const char16_t* name;
    uint32_t style;
};
constexpr Child BORDER = {GM_MAP_INFO_CHILD_BORDER, u"BorderThumb", 0};
constexpr Child CANCEL = {GM_MAP_INFO_CHILD_CANCEL, u"BtnCancel", 0x442000};
constexpr Child TRAVEL = {GM_MAP_INFO_CHILD_TRAVEL, u"BtnTravel", 0x444000};
constexpr Child DISTRICT = {GM_MAP_INFO_CHILD_DISTRICT, u"District", 4096};
constexpr Child GAP_PORTS = {GM_MAP_INFO_CHILD_GAP_PORTS, u"GapPorts", 0x4000};
constexpr Child LIST_PORTS = {GM_MAP_INFO_CHILD_LIST_PORTS, u"ListPorts", 0x20000};
constexpr Child IMAGE = {GM_MAP_INFO_CHILD_IMAGE, u"ImgThumb", 4096};
constexpr Child TABARD = {GM_MAP_INFO_CHILD_TABARD, u"TabardAlliance", 0};
constexpr Child DESC = {GM_MAP_INFO_CHILD_DESC, u"TxtDesc", 0x20000};
constexpr Child TXT_PORTS = {GM_MAP_INFO_CHILD_TXT_PORTS, u"TxtPorts", 0x80000};
constexpr Child TITLE = {GM_MAP_INFO_CHILD_TITLE, u"TxtTitle", 0xA4000};

// A negative depth leaves the frame's depth layer as it was created.
uint32_t Make(uint32_t parent, const Child& child, FrameProc proc, void* param, int32_t depth = -1) {
    const uint32_t frame = FrameCreate(parent, child.style, child.code, proc, param, child.name);
    if (depth >= 0) FrameSetDepthLayer(frame, depth);
    return frame;
}

// Holds the travel destination and the point the wedge reaches. Build creates the children and
// sets the first destination; later choices in the district control or the port list change
// m_destination, and Refresh shows it again. The parent reads the result through Msg when it is
// told to travel.
class CMapInfo : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the create parameter, which is itself a pointer, hence the double
        // dereference. Build copies what it needs, so the caller's struct isn't kept.
        const GmMapInfoParam* param = p1 ? *(const GmMapInfoParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        Build(*param);
    }

    void OnContentBuild(void* p1) override {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        // Only bit 0 matters, since the wedge lives on content layer 0.
        if (msg && (msg->layers & 1)) Wedge(msg->client);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case GM_MAP_INFO_CHILD_CANCEL:
                if (n->notifyId == NOTIFY_CLICK) FrameDestroy(m_frameId);
                return;
            case GM_MAP_INFO_CHILD_TRAVEL:
                // The notification carries no data; the parent asks for the destination with
                // GM_MAP_INFO_MSG_GET_DESTINATION.
                if (n->notifyId == NOTIFY_CLICK) FrameNotifyParent(m_frameId, GM_MAP_INFO_NOTIFY_TRAVEL, nullptr, nullptr);
                return;
            case GM_MAP_INFO_CHILD_DISTRICT:
                // The mission stays as it is: the district control changes only where within it
                // the player goes. No Refresh is needed for the title, image or text, which depend
                // on the mission alone.
                if (n->notifyId == UI_CTL_DISTRICT_NOTIFY_CHOSEN && n->p1) {
                    const UiDistrict* chosen = (const UiDistrict*)n->p1;
                    m_destination.territory = chosen->territory;
                    m_destination.language = (uint32_t)chosen->language;
                    m_destination.district = (int32_t)chosen->instance;
                }
                return;
            case GM_MAP_INFO_CHILD_LIST_PORTS:
                // p1 is the item's code, which BuildPorts set to the port's mission number.
                // Selections made before m_built are skipped, because Build does its own Choose
                // and Refresh once every child exists.
                if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED && m_built) {
                    Choose((uint32_t)(uintptr_t)n->p1);
                    Refresh();
                } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                    // Item messages arrive nested: the outer p1 is the item's own notification,
                    // and that one's p1 is the mouse message. Either may be null. A double click
                    // then acts like the travel button, with the destination already held in
                    // m_destination.
                    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                    const FrameMouseMsg* mouse = item ? (const FrameMouseMsg*)item->p1 : nullptr;
                    if (item && item->notifyId == CTL_TEXT_SEL_NOTIFY_ACTIVATE && mouse &&
                        (mouse->source & FRAME_POINTER_DOUBLE_CLICK))
                        FrameNotifyParent(m_frameId, GM_MAP_INFO_NOTIFY_TRAVEL, nullptr, nullptr);
                }
                return;
            default: return;
        }
    }

    // GmMapInfoProc calls this directly for the two messages it doesn't leave to UiCtlInstance.
    void Msg(uint32_t msgId, void* p2) {
        if (msgId == GM_MAP_INFO_MSG_GET_DESTINATION) {
            ASSERT_TEXT(p2, "travelDestination");
            *(GmMapTravelDestination*)p2 = m_destination;
        } else if (msgId == MSG_PLACES_CHANGED) {
            Refresh();
        }
    }

private:
    // Creates the children first, then applies the form, then fills them through Refresh. There
    // are three forms: guild hall, port list and plain.
    void Build(const GmMapInfoParam& param) {
        const uint32_t frame = m_frameId;
        const ConstMissionClientData* record = IGmMap::ReadMission(param.mission);
        const bool ports = (record->flags & GM_MAP_MISSION_PORTS) != 0;
        const bool hall = record->kind == MAP_TYPE_GUILD_HALL;
        // A place can't be both, since each kind has its own form and only one is applied.
        ASSERT_TEXT(!(ports && hall), "!usesPortList || mapType != GUILD_HALL");
        Make(frame, BORDER, CtlDefProc, nullptr, 2);  // the panel art class is not ours to draw
        Make(frame, CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL));
        Make(frame, TRAVEL, UiCtlBtnProc, (void*)TextCode(TEXT_TRAVEL));
        // A guild hall has no district to choose, so Refresh must cope with this child being
        // absent.
        if (!hall) Make(frame, DISTRICT, UiCtlDistrictProc, nullptr);
        // MISSIONS means no mission yet; Refresh sends the real one. This parameter and desc are
        // locals, so the children can use them only while they are being created.
        UiMissionImageParam image = {MISSIONS};
        Make(frame, IMAGE, UiMissionImageProc, &image, 0);
        Make(frame, TABARD, GmMapInfoTabardProc, nullptr, 1);
        CtlViewFrameDesc desc = {0, CtlTextMlProc, nullptr};
        Make(frame, DESC, UiCtlViewProc, &desc);
        FrameSetTextStyle(Make(frame, TITLE, CtlTextProc, nullptr), TITLE_TEXT_STYLE);
        // The port children are made before FrameApplyForm, like the rest.
        if (ports) BuildPorts(record->region);
        FrameApplyForm(frame, hall ? u"GmMapInfo-GuildHall" : ports ? u"GmMapInfo-UsingPortList" : u"GmMapInfo");
        m_point = {param.x, param.y};
        // Stays the place itself unless a port is selected; with ports, travel goes to the port
        // rather than to the place picked on the map.
        uint32_t destination = param.mission;
        if (ports) {
            // The unlock bits are the server's: a character may have no port to sail from here
            // (or observe). The dialog then describes the place and offers no travel.
            uint32_t selected = MISSIONS;
            if (CtlFrameListGetSelection(PortList(), &selected)) {
                destination = selected;
            } else {
                LogMsgA(LOG_DEBUG, "GmMapInfo: no port leads to mission %u", param.mission);
                FrameEnable(FrameGetChild(frame, GM_MAP_INFO_CHILD_TRAVEL), false);
            }
        }
        // Refresh shows m_destination, so Choose has to come first.
        Choose(destination);
        Refresh();
        // Set last: from here on a selection in the port list is the player's.
        m_built = true;
        FrameSubscribeMsg(frame, MSG_PLACES_CHANGED);
        FrameSetGamepadFlags(frame, GAMEPAD_FLAGS, 0);
    }

    // Fills the list with the ports GmMapGetPortList gives for the place's world and selects the
    // first one shown. If none is left, nothing is selected, and Build turns travel off.
    void BuildPorts(uint32_t world) {
        Make(m_frameId, GAP_PORTS, UiCtlSeparatorProc, nullptr);
        CtlViewFrameDesc list = {PORT_LIST_STYLE, CtlFrameListSelectProc, nullptr};
        Make(m_frameId, LIST_PORTS, UiCtlViewProc, &list);
        FrameSetTextStyle(Make(m_frameId, TXT_PORTS, CtlTextProc, (void*)TextCode(TEXT_PORTS)), TITLE_TEXT_STYLE);
        Array<uint32_t> ports;
        GmMapGetPortList(world, &ports);
        uint32_t first = MISSIONS;
        for (uint32_t i = 0; i < ports.Count(); ++i) {
            const uint32_t port = ports[i];
            // Ports that lie in that world themselves are left out, so the first item shown may
            // not be the first port returned.
            if (IGmMap::ReadMission(port)->region == world) continue;
            // The port's mission number is the item's code, and comes back as the selection in
            // Build and OnNotify.
            CtlFrameListAddItem(PortList(), PORT_ITEM_STYLE, port, CtlTextSelectableProc,
                                (void*)TextCode(IGmMap::ReadMission(port)->nameText));
            if (first == MISSIONS) first = port;
        }
        if (first != MISSIONS) CtlFrameListSelect(PortList(), first);
    }

    // The list is the page inside a scrolling view, so items and selection go to the page, not to
    // the child frame. Only meaningful in a dialog built with ports.
    uint32_t PortList() const { return CtlViewGetPage(FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_LIST_PORTS)); }

    // A new destination starts in its preferred district's territory, any district.
    void Choose(uint32_t mission) {
        m_destination.mission = mission;
        // Overwrites any territory and language the player had chosen for the previous
        // destination.
        IGmMap::ReadPreferredDistrict(mission, &m_destination.territory, &m_destination.language);
        m_destination.district = 0;
    }

    // Brings every child in line with m_destination. It changes no state of its own, so it can run
    // again whenever the places change.
    void Refresh() {
        const uint32_t mission = m_destination.mission;
        const ConstMissionClientData* record = IGmMap::ReadMission(mission);
        // A zero value10 means the place has no holder to look up; the tabard is then hidden and
        // the description is the place's own text.
        const GuildCliTerritory* holder = record->value10 ? IGmMap::ReadOutpostHolder(mission) : nullptr;
        if (const uint32_t district = FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_DISTRICT)) {
            uint32_t shown = mission;
            // The district control is given the related mission, while m_destination.mission keeps
            // the successor, so the parent still receives the successor as the destination.
            if (record->flags & GM_MAP_MISSION_SUCCESSOR) {
                ASSERT_TEXT(record->relatedMission != MISSIONS, "MISSIONS != testMissionData.successor");
                shown = record->relatedMission;
            }
            // A local passed by address, so the control must take its values during the send.
            const UiDistrict value = {shown, m_destination.territory, (int32_t)m_destination.language,
                                      (uint32_t)m_destination.district};
            FrameSendMsg(district, UI_CTL_DISTRICT_MSG_SET, (void*)&value, nullptr);
        }
        // The mission number itself travels in the pointer argument, not its address.
        FrameSendMsg(FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_IMAGE), UI_MISSION_IMAGE_MSG_SET_MISSION,
                     (void*)(uintptr_t)mission, nullptr);
        CtlTextSetCodedText(FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_TITLE), TextCode(record->nameText));
        Array<char16_t> text;
        GmMapInfoDescription(mission, holder, &text);
        const uint32_t view = FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_DESC);
        CtlTextMlSetCodedText(CtlViewGetPage(view), text.Ptr());
        const uint32_t tabard = FrameGetChild(m_frameId, GM_MAP_INFO_CHILD_TABARD);
        // The cape is sent only when there is a holder to take it from; otherwise the old one
        // stays in the hidden tabard.
        if (holder) {
            const UiTabardCape cape = {0, holder->cape};
            FrameSendMsg(tabard, UI_TABARD_MSG_SET_CAPE, (void*)&cape, nullptr);
        }
        FrameShow(tabard, holder != nullptr);
    }

    // Rebuilds the wedge for the given client rectangle, replacing the models of the frame's
    // content.
    void Wedge(const MathRect& local) {
        MathVec2 p{};
        // m_point is in the parent's coordinates and the geometry needs the dialog's, so it is
        // mapped on each rebuild and the wedge follows the dialog if it moves.
        FrameMapPoint(&p, FrameGetParent(m_frameId), &m_point, m_frameId);
        MathVec2 corners[4];
        uint16_t order[6];
        const uint32_t count = GmMapInfoWedge(p, local, corners, order);
        // With the point inside the dialog there is no triangle to draw, so an empty model list
        // takes the place of any earlier wedge.
        if (!count) {
            FrameContentSetModels(m_frameId, 0, nullptr, 0);
            return;
        }
        // The geoset adopts both blocks.
        float* vertices = (float*)MEM_ALLOC(4 * 3 * sizeof(float));
        // Sized for the indices in use, 3 or 6. The arrays on the stack can't be handed over
        // because the geoset keeps its blocks, hence the copies.
        uint16_t* indices = (uint16_t*)MEM_ALLOC(count * sizeof(uint16_t));
        // All four corners go in even when a single triangle uses three; the 2D points get a z of
        // 0.
        for (uint32_t i = 0; i < 4; ++i) {
            vertices[i * 3] = corners[i].x;
            vertices[i * 3 + 1] = corners[i].y;
            vertices[i * 3 + 2] = 0.0f;
        }
        std::memcpy(indices, order, count * sizeof(uint16_t));
        HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION, vertices, count, indices,
                                          GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
        HGrTexture texture = GrTextureCreateColor(&WEDGE_COLOR);
        const uint32_t op = WEDGE_LAYER_OP, value = 0;
        HGrMaterial material = GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, WEDGE_MATERIAL_FLAGS, 0);
        // Each handle is closed once the object built from it exists: texture after material,
        // geoset and material after model, model after the frame takes it. Closing earlier would
        // pass on a dead handle; not closing would leak one set per rebuild.
        HandleClose(HandleOf(texture));
        HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        HandleClose(HandleOf(geoset));
        HandleClose(HandleOf(material));
        FrameContentSetModels(m_frameId, 1, &model, 0);
        HandleClose(HandleOf(model));
    }

    // Language, district, mission and territory, all set to their "none" values until Build calls
    // Choose.
    GmMapTravelDestination m_destination = {GM_MAP_INFO_NO_LANGUAGE, -1, MISSIONS, GM_MAP_INFO_NO_TERRITORY};
    // In the parent's coordinates, as given in the create parameter.
    MathVec2 m_point = {0.0f, 0.0f};
    bool m_built = false;  // the first port's selection during the build is not a choice
};

}  // namespace

// Writes coded text, not finished words. A place with a zero value10 gets its own description and
// ignores holder; otherwise the holder's lines or the unknown note come first, then a paragraph
// break and the description.
void GmMapInfoDescription(uint32_t mission, const GuildCliTerritory* holder, Array<char16_t>* out) {
    const ConstMissionClientData* record = IGmMap::ReadMission(mission);
    out->SetCount(0);
    if (!record->value10) {
        TextCodeToBuffer(out, record->descriptionText);
        return;
    }
    if (holder) {
        // The alliance's name and tag are formatted into a coded string of their own, which is
        // then nested in the next text. The array must outlive that call, as only its pointer is
        // passed.
        Array<char16_t> alliance;
        TextCodeFormatToBuffer(&alliance, TEXT_ALLIANCE, TEXT_PARAM_STR1, holder->name, TEXT_PARAM_STR2, holder->tag,
                               TEXT_PARAM_END);
        TextCodeFormatToBuffer(out, TEXT_HELD_BY, TEXT_PARAM_CODED1, alliance.Ptr(), TEXT_PARAM_END);
        TextAppend(out, TEXT_BREAK);
        // Only factions 0 and 1 have a name to look up; a faction of 2, say, uses TEXT_NO_FACTION.
        const uint32_t faction = holder->faction <= 1 ? ConstCharGetFactionName(holder->faction) : TEXT_NO_FACTION;
        TextAppendFormat(out, TEXT_HOLDER_FACTION, TEXT_PARAM_CODED2, TextCode(faction), TEXT_PARAM_NUM1,
                         holder->amount, TEXT_PARAM_END);
    } else {
        TextCodeToBuffer(out, TEXT_HOLDER_UNKNOWN);
    }
    TextAppend(out, TEXT_PARAGRAPH);
    TextAppend(out, record->descriptionText);
}

// Sets the dialog class up on top of UiCtlDlgProc and passes messages to the CMapInfo instance,
// the dialog's two own messages by way of Msg.
void GmMapInfoProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = UiCtlDlgProc;
            *msg->baseFlags |= DLG_CLASS_FLAGS;
            return;
        }
        case GM_MAP_INFO_MSG_GET_DESTINATION:
        case MSG_PLACES_CHANGED:
            // Without an instance in hdr->param the message is dropped, and p2 of a destination
            // request is left unwritten.
            if (hdr->param && *hdr->param) static_cast<CMapInfo*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p2);
            return;
        default: UiCtlInstance<CMapInfo>(hdr, p1, p2); return;
    }
}

// Extends UiTabardProc with a frame of art and insets of its own; everything else goes to
// FrameDefProc.
void GmMapInfoTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiTabardProc; return;
        case FRAME_MSG_CONTENT_BUILD: {
            // The default handling runs first, so the art grid is added to content that already
            // holds the tabard.
            FrameDefProc(hdr, p1, p2);
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            if (!msg || !(msg->layers & 1)) return;
            char16_t path[3];
            MakeArchiveFilePath(TABARD_ART_FILE, path);
            FrameContentAddArtGrid(hdr->frameId, &msg->client, path, {32, 32}, 7, 0, 0, nullptr);
            return;
        }
        case FRAME_MSG_GET_INSETS:
            // Answers outright, without asking FrameDefProc, so these four values are the only
            // insets.
            if (p2) *(MathRect*)p2 = {TABARD_INSETS[0], TABARD_INSETS[1], TABARD_INSETS[2], TABARD_INSETS[3]};
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
