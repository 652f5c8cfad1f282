// The skill image control's frame procedure: its per-frame record, the control messages, the
// child layers it switches, the overlay and requirement refreshes and the notifications.
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AvCharData.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageDraw.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"
#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"

using namespace IGmCtlSkImage;

namespace {

constexpr uint32_t UI_MSG_AGENT_COMBO_STATE = 0x1000000A;
constexpr uint32_t CONTENT_ICON = 0x20;  // the content build flag of the icon
// Accepted hotkey actions run from KEY_FIRST up to but not including KEY_TERM, so 297 is the last.
constexpr uint32_t KEY_FIRST = 128, KEY_TERM = 298;

// The per-frame record, created and deleted by the frame procedure. It keeps only what the icon
// and the marks are computed from; whether a layer is on is not stored here but read from the
// child frame's existence.
struct Image {
    uint32_t m_frameId;
    uint32_t m_desaturated = 0;
    uint32_t m_skillId = 0;
    uint32_t m_skillIconFileId = 0;  // holds one reference in the icon cache
    uint32_t m_showIdleOverlay = 0;
    uint32_t m_agentId = 0;
    // A copy of the table entry for m_skillId, all zero while there is no skill; SetSkill changes
    // the two together.
    SkillInfo m_skill{};
    HGrMaterial m_material = nullptr;  // built on demand; closed when the icon's look changes
    HGrModel m_iconModel = nullptr;
};

struct ChildKind {
    int32_t depth;
    FrameProc proc;
};
// Indexed by child code, so the order must follow the GM_CTL_SK_IMAGE_CHILD_ values. The depths 0
// to 14 are each used once, which gives every pair of layers a fixed order: the download layer has
// 0, the capture flash 14.
const ChildKind CHILDREN[GM_CTL_SK_IMAGE_CHILDREN] = {
    {8, GmCtlSkImageMarkProc},         {3, GmCtlSkImageAdrenalineProc}, {14, GmCtlSkCapture},
    {2, GmCtlSkImageBarProc},          {11, GmCtlSkImageMarkProc},      {12, GmCtlSkImageMarkProc},
    {10, GmCtlSkImageHotkeyProc},      {0, GmCtlSkImageDownloadProc},   {13, GmCtlSkImageMarkProc},
    {6, GmCtlSkImagePendingProc},      {9, GmCtlSkImageMarkProc},       {7, GmCtlSkImageMarkProc},
    {4, GmCtlSkImageRechargeProc},     {1, GmCtlSkImageRequireProc},    {5, GmCtlSkImageMarkProc},
};

// Closes the icon's model and material so the next content build makes them again.
void DropLook(Image* image) {
    if (image->m_iconModel) HandleClose(HandleOf(image->m_iconModel));
    if (image->m_material) HandleClose(HandleOf(image->m_material));
    image->m_iconModel = nullptr;
    image->m_material = nullptr;
}

// Makes only what is missing, so repeated content builds reuse the handles. The material comes
// first because the model is built with it. Without a skill the file id passed is 0.
void BuildLook(Image* image) {
    if (!image->m_material)
        image->m_material = GmCtlSkImageMakeIconMaterial(image->m_skillId ? image->m_skillIconFileId : 0,
                                                         image->m_desaturated != 0);
    if (!image->m_iconModel) {
        bool typed = FrameTestStyles(image->m_frameId, GM_CTL_SK_IMAGE_STYLE_TYPED) != 0;
        image->m_iconModel =
            GmCtlSkImageMakeIconModel(GmCtlSkImageGeoset(image->m_skillId != 0, typed, image->m_skill), image->m_material);
    }
}

uint32_t Child(const Image* image, uint32_t code) { return FrameGetChild(image->m_frameId, code); }

uint32_t CreateChild(const Image* image, uint32_t code, void* param = nullptr) {
    // The hotkey label keeps its own size and is placed by the SIZED handler; the other layers
    // fill the image.
    uint32_t style = code == GM_CTL_SK_IMAGE_CHILD_HOTKEY ? 0x100 : FRAME_STYLE_FILL;
    uint32_t child = FrameCreate(image->m_frameId, style, code, CHILDREN[code].proc, param, nullptr);
    FrameSetDepthLayer(child, CHILDREN[code].depth);
    // A layer never takes the mouse: the image under it does.
    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    return child;
}

// Switches a child on or off; true when that changed anything.
bool Switch(const Image* image, uint32_t code, bool on) {
    uint32_t child = Child(image, code);
    // A request for the state the child already has does nothing, so a repeated "on" neither
    // restarts a layer nor creates a second one.
    if (on == (child != 0)) return false;
    if (on) CreateChild(image, code);
    else FrameDestroy(child);
    return true;
}

// Decides which state layers may be seen together. The children present go into OverlayMask, whose
// result says which of recharge (8), pending (4) and adrenaline (1) stay visible; a hidden child
// is kept, so it can return when the mask changes. Call this after any of these children is
// created or destroyed.
void RefreshOverlays(const Image* image) {
    uint32_t c4 = Child(image, GM_CTL_SK_IMAGE_CHILD_UNUSABLE), c12 = Child(image, GM_CTL_SK_IMAGE_CHILD_RECHARGE);
    uint32_t c9 = Child(image, GM_CTL_SK_IMAGE_CHILD_PENDING), c1 = Child(image, GM_CTL_SK_IMAGE_CHILD_ADRENALINE);
    uint32_t shown = OverlayMask(c4, c12, c9, c1);
    if (c4) FrameShow(c4, true);
    if (c12) FrameShow(c12, (shown & 8) != 0);
    if (c9) FrameShow(c9, (shown & 4) != 0);
    if (c1) FrameShow(c1, (shown & 1) != 0);
    // The requirements child reports through the out value whether a requirement fails. A failure
    // adds its own bit, which counts as something shown and so keeps the idle overlay away.
    if (uint32_t c13 = Child(image, GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS)) {
        uint32_t failed = 0;
        FrameSendMsg(c13, FX_MSG_SET, nullptr, &failed);
        if (failed) shown |= 0x10;
    }
    // The idle overlay needs both its flag and an empty mask: with a recharge visible shown is 8
    // and the overlay is removed, and it comes back on the first refresh that finds 0.
    Switch(image, GM_CTL_SK_IMAGE_CHILD_IDLE, image->m_showIdleOverlay && !shown);
}

// Gathers the skill, agent, target and weapon state, lets RequirementCompute judge it, and
// creates, updates or removes the requirements child to match. Inputs that are not read stay zero
// from the initialiser.
void RefreshRequirements(const Image* image) {
    RequirementInput in{};
    in.hasSkill = image->m_skillId != 0;
    in.skill = image->m_skill;
    in.hasAgent = image->m_agentId != 0;
    in.controlled = in.hasAgent && image->m_agentId == ReadControlledAgent();
    in.warnStyle = FrameTestStyles(image->m_frameId, GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS) != 0;
    // The target matters only for the agent the player controls, so for other agents it is not
    // read.
    if (in.hasSkill && in.controlled) ReadTarget(&in.target);
    // The equipped item is looked up only when the skill names weapons and there is an agent to
    // check, and not at all while observing.
    if (in.hasSkill && in.hasAgent && in.skill.weaponBits) {
        in.observer = ReadObserver();
        if (!in.observer) in.equippedItemType = ReadEquippedItemType(ReadAgentInventory(image->m_agentId));
    }
    RequirementMarks marks = RequirementCompute(in);

    uint32_t c13 = Child(image, GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS);
    // With no mark left the child goes. It may have been reporting a failure that held back the
    // idle overlay, so the overlays are refreshed, but only if there was a child to remove.
    if (marks.provided == LINK_NONE && marks.required == LINK_NONE && marks.weapon == WEAPON_NONE) {
        if (c13) {
            FrameDestroy(c13);
            RefreshOverlays(image);
        }
        return;
    }
    if (!c13) c13 = CreateChild(image, GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS);
    RequireMsg msg{marks.provided, marks.required, marks.weapon, marks.failed};
    // The child answers whether the marks changed anything, which spares an overlay refresh on
    // each notification that leaves them as they were.
    uint32_t changed = 0;
    FrameSendMsg(c13, FX_MSG_SET2, &msg, &changed);
    if (changed) RefreshOverlays(image);
}

// Gives back the one cache reference and clears the id, so a second call releases nothing. The
// cache pointer is tested because it is null once its last holder has released it.
void ReleaseIcon(Image* image) {
    if (image->m_skillIconFileId && IconCache()) GmCtlTextureCacheRelease(IconCache(), image->m_skillIconFileId);
    image->m_skillIconFileId = 0;
}

// Overwrites the id without releasing the old one, so ReleaseIcon must run first or that reference
// is lost.
void TakeIcon(Image* image, uint32_t fileId) {
    image->m_skillIconFileId = fileId;
    if (fileId && IconCache()) GmCtlTextureCacheAddRef(IconCache(), fileId, nullptr);
}

// Does nothing without a bar. The colour depends on the skill, so it is sent both when the skill
// changes and when a bar is created.
void SendBarColor(const Image* image) {
    if (uint32_t bar = Child(image, GM_CTL_SK_IMAGE_CHILD_BAR)) {
        uint32_t color = GmCtlSkImageBarColor(image->m_skillId != 0, FrameTestStyles(image->m_frameId, 0x1000) != 0,
                                              image->m_skill.type, image->m_skill.profession);
        FrameSendMsg(bar, FX_MSG_SET, &color, nullptr);
    }
}

void SetSkill(Image* image, uint32_t skillId) {
    SkillInfo info{};
    // Ids come from the character client's notifications: an id the table does not hold is
    // logged and shown as no skill, never used as an index.
    if (skillId && !ReadSkill(skillId, &info)) {
        LogMsg(LOG_ERROR, u"GmCtlSkImage: skill %u is not in the skill table; the image shows none", skillId);
        skillId = 0;
    }
    // Compared after the table lookup, so an unknown id sent to an image that is already empty
    // changes nothing.
    if (skillId == image->m_skillId) return;
    image->m_skillId = skillId;
    image->m_skill = info;
    // The model and material made from the old icon are dropped before its cache reference, and
    // the old reference goes before the new one is taken. The bar colour and requirements come
    // last because they read the new m_skill.
    DropLook(image);
    FrameInvalidateFlags(image->m_frameId, CONTENT_ICON);
    FrameDestroy(Child(image, GM_CTL_SK_IMAGE_CHILD_DOWNLOAD));
    ReleaseIcon(image);
    if (skillId) TakeIcon(image, ReadIconFileId(skillId));
    SendBarColor(image);
    RefreshRequirements(image);
}

void SetAgent(Image* image, uint32_t agentId) {
    if (agentId && !ReadAgentKnown(agentId)) {
        LogMsg(LOG_ERROR, u"GmCtlSkImage: agent %u has no view; the image judges no requirement for it", agentId);
        agentId = 0;
    }
    // Compared after an unknown agent has become 0, so repeated unknown ids cause one refresh at
    // most.
    if (agentId == image->m_agentId) return;
    image->m_agentId = agentId;
    RefreshRequirements(image);
}

GmCtlSkImagePair PairOf(const void* p1) { return p1 ? *(const GmCtlSkImagePair*)p1 : GmCtlSkImagePair{0.0f, 0.0f}; }

// The flag can change which file serves as the skill's icon. Only a different file id leads to the
// swap, which takes the same steps as SetSkill but leaves the skill, bar colour and requirements
// alone.
void OnPrefFlag(Image* image, const PrNotify* note) {
    if (!note || note->pref != PREF_FLAG_HD_UI || !image->m_skillId) return;
    uint32_t fileId = ReadIconFileId(image->m_skillId);
    if (fileId == image->m_skillIconFileId) return;
    DropLook(image);
    FrameInvalidateFlags(image->m_frameId, CONTENT_ICON);
    FrameDestroy(Child(image, GM_CTL_SK_IMAGE_CHILD_DOWNLOAD));
    ReleaseIcon(image);
    TakeIcon(image, fileId);
}

// The notifications that can change what the requirement marks say.
void OnRequirementNotify(Image* image, uint32_t msgId, const uint32_t* words) {
    switch (msgId) {
    case AV_NOTIFY_CHAR_STATUS: {
        TargetState target;
        ReadTarget(&target);
        // Only a status change of the current target counts. The non-zero test keeps an agent id
        // of 0 from matching when there is no target.
        if (words && words[0] && words[0] == target.agent) RefreshRequirements(image);
        break;
    }
    case UI_MSG_AGENT_COMBO_STATE:
    case AV_NOTIFY_TARGETS: RefreshRequirements(image); break;
    default:
        // The item messages land here. Only those whose first word is this agent's inventory and
        // whose third word is 0 lead to a refresh.
        if (image->m_agentId && words && words[0] == ReadAgentInventory(image->m_agentId) && words[2] == 0)
            RefreshRequirements(image);
        break;
    }
}

// Handles one control message and returns true when it was one of its own; the frame procedure
// then skips the default handling.
bool ControlMsg(Image* image, const FrameMsgHdr* hdr, void* p1, void* p2) {
    auto on = [&] { return p1 != nullptr; };
    switch (hdr->msgId) {
    case GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE: CreateChild(image, GM_CTL_SK_IMAGE_CHILD_CAPTURE); return true;
    case GM_CTL_SK_IMAGE_MSG_GET_ICON_MODEL: {
        ASSERT_TEXT(p2, "iconModel");
        // Builds the look now, since the caller may ask before any content build has made a model
        // to clone.
        BuildLook(image);
        *(GmCtlSkImageIconModel*)p2 = GmCtlSkImageIconModel{GrModelClone(image->m_iconModel), 0.0f, 0.0f, 1.0f, 1.0f};
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SET_AGENT: SetAgent(image, (uint32_t)(uintptr_t)p1); return true;
    case GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE: {
        GmCtlSkImageAdrenaline a = p1 ? *(const GmCtlSkImageAdrenaline*)p1 : GmCtlSkImageAdrenaline{0, 0};
        // The strict comparison also rules out a required value of 0, so the division is defined:
        // 3 of 4 gives 0.75. Reaching the requirement, or a null p1 read as {0, 0}, removes the
        // fill instead.
        if (a.current < a.required) {
            float ratio = (float)a.current / (float)a.required;
            uint32_t fill = Child(image, GM_CTL_SK_IMAGE_CHILD_ADRENALINE);
            // The overlays depend on whether the fill exists, not on its level, so only its
            // creation calls for a refresh.
            if (!fill) {
                fill = CreateChild(image, GM_CTL_SK_IMAGE_CHILD_ADRENALINE);
                RefreshOverlays(image);
            }
            FrameSendMsg(fill, FX_MSG_SET, &ratio, nullptr);
        } else {
            FrameDestroy(Child(image, GM_CTL_SK_IMAGE_CHILD_ADRENALINE));
            RefreshOverlays(image);
        }
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE_TIMER:
        ASSERT(p1);
        // The timer goes only to a fill that already exists and is not kept for a later one, so
        // SET_ADRENALINE must come first.
        if (uint32_t fill = Child(image, GM_CTL_SK_IMAGE_CHILD_ADRENALINE)) FrameSendMsg(fill, FX_MSG_SET2, p1, nullptr);
        return true;
    case GM_CTL_SK_IMAGE_MSG_SHOW_DISABLED: Switch(image, GM_CTL_SK_IMAGE_CHILD_DISABLED, on()); return true;
    case GM_CTL_SK_IMAGE_MSG_SET_DESATURATED:
        // Both sides are reduced to a yes or no, so only a real flip throws the look away.
        if ((p1 != nullptr) != (image->m_desaturated != 0)) {
            image->m_desaturated = p1 != nullptr;
            DropLook(image);
            FrameInvalidateFlags(image->m_frameId, CONTENT_ICON);
        }
        return true;
    case GM_CTL_SK_IMAGE_MSG_SET_BAR: {
        GmCtlSkImagePair pair = PairOf(p1);
        // A first value of 0 or less, or a null p1, removes the bar. A new bar gets its colour
        // before its values; an existing one is just given the new pair.
        if (pair.first > 0.0f) {
            uint32_t bar = Child(image, GM_CTL_SK_IMAGE_CHILD_BAR);
            if (!bar) {
                bar = CreateChild(image, GM_CTL_SK_IMAGE_CHILD_BAR);
                SendBarColor(image);
            }
            FrameSendMsg(bar, FX_MSG_SET2, &pair, nullptr);
        } else {
            FrameDestroy(Child(image, GM_CTL_SK_IMAGE_CHILD_BAR));
        }
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE:
        // The veil is one of the inputs of OverlayMask, so a real switch must be followed by a
        // refresh.
        if (Switch(image, GM_CTL_SK_IMAGE_CHILD_UNUSABLE, on())) RefreshOverlays(image);
        return true;
    case GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_5: Switch(image, GM_CTL_SK_IMAGE_CHILD_LAYER_5, on()); return true;
    case GM_CTL_SK_IMAGE_MSG_SET_HOTKEY: {
        uint32_t action = (uint32_t)(uintptr_t)p1;
        ASSERT_TEXT(!action || (action >= KEY_FIRST && action < KEY_TERM), "actionId");
        if (action) {
            uint32_t label = Child(image, GM_CTL_SK_IMAGE_CHILD_HOTKEY);
            if (!label) {
                label = CreateChild(image, GM_CTL_SK_IMAGE_CHILD_HOTKEY);
                // A new label has not been placed yet; the layout pass lets the SIZED handler put
                // it in its corner.
                FrameInvalidateLayout(image->m_frameId);
            }
            FrameSendMsg(label, FX_MSG_SET, &action, nullptr);
        } else {
            FrameDestroy(Child(image, GM_CTL_SK_IMAGE_CHILD_HOTKEY));
        }
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SHOW_HOVER: Switch(image, GM_CTL_SK_IMAGE_CHILD_HOVER, on()); return true;
    case GM_CTL_SK_IMAGE_MSG_SHOW_PENDING:
        if (Switch(image, GM_CTL_SK_IMAGE_CHILD_PENDING, on())) RefreshOverlays(image);
        return true;
    case GM_CTL_SK_IMAGE_MSG_SHOW_ACTIVATING: Switch(image, GM_CTL_SK_IMAGE_CHILD_ACTIVATING, on()); return true;
    case GM_CTL_SK_IMAGE_MSG_SET_RECHARGE: {
        GmCtlSkImagePair pair = PairOf(p1);
        uint32_t sweep = Child(image, GM_CTL_SK_IMAGE_CHILD_RECHARGE);
        if (pair.first > 0.0f) {
            // An update to a running sweep only sends the new pair; creating or removing the sweep
            // changes the overlay mask.
            if (!sweep) {
                sweep = CreateChild(image, GM_CTL_SK_IMAGE_CHILD_RECHARGE);
                RefreshOverlays(image);
            }
            FrameSendMsg(sweep, FX_MSG_SET, &pair, nullptr);
        } else {
            FrameDestroy(sweep);
            RefreshOverlays(image);
        }
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET: Switch(image, GM_CTL_SK_IMAGE_CHILD_DROP_TARGET, on()); return true;
    case GM_CTL_SK_IMAGE_MSG_SET_IDLE_OVERLAY: {
        uint32_t value = (uint32_t)(uintptr_t)p1;
        if (value != image->m_showIdleOverlay) {
            image->m_showIdleOverlay = value;
            RefreshOverlays(image);
        }
        return true;
    }
    case GM_CTL_SK_IMAGE_MSG_SET_SKILL: SetSkill(image, (uint32_t)(uintptr_t)p1); return true;
    default: return false;
    }
}

}  // namespace

void GmCtlSkImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Null until CREATE stores the record and after DESTROY clears it, so the cases below that use
    // the record test it first.
    Image* image = hdr->param ? (Image*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: GmCtlSkImageClassLoad(); break;
    case FRAME_MSG_CLASS_UNLOAD: GmCtlSkImageClassUnload(); break;
    case FRAME_MSG_CREATE: {
        image = new Image{hdr->frameId};
        *hdr->param = (uintptr_t)image;
        // Only images that warn follow the world's changes. The others judge their requirements at
        // creation and when their skill or agent is set.
        if (hdr->style & GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS) {
            for (uint32_t msg : {AV_NOTIFY_CHAR_STATUS, UI_MSG_AGENT_COMBO_STATE, AV_NOTIFY_TARGETS, UI_MSG_ITEM_EQUIPPED,
                                 UI_MSG_ITEM_UNEQUIPPED})
                FrameSubscribeMsg(hdr->frameId, msg);
        }
        FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
        RefreshRequirements(image);
        break;
    }
    case FRAME_MSG_DESTROY:
        if (image) {
            // The look goes first, then the icon reference it was built from, then the record
            // holding both.
            DropLook(image);
            ReleaseIcon(image);
            delete image;
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (image && m && (m->layers & CONTENT_ICON)) {
            BuildLook(image);
            GmCtlSkImageDrawIcon(hdr->frameId, m, image->m_iconModel);
        }
        // Tested as the icon is built, so an image whose icon content is never built starts no
        // download layer. The Child test keeps later builds from adding a second one. The
        // parameter points into the record, not at a local.
        if (image && m && (m->layers & CONTENT_ICON) && image->m_skillIconFileId &&
            !Child(image, GM_CTL_SK_IMAGE_CHILD_DOWNLOAD) && !ReadFileExists(image->m_skillIconFileId))
            CreateChild(image, GM_CTL_SK_IMAGE_CHILD_DOWNLOAD, &image->m_skillIconFileId);
        break;
    }
    case FRAME_MSG_SIZED:
        // The hotkey label sits in the lower right corner at its own size.
        if (const FrameSizedMsg* m = (const FrameSizedMsg*)p1; image && m) {
            if (uint32_t label = Child(image, GM_CTL_SK_IMAGE_CHILD_HOTKEY)) {
                MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
                // An empty client area gives no corner to place the label in, so its margins are
                // left alone.
                if (m->clientW > 0.0f && m->clientH > 0.0f)
                    FrameSetMargins(label, FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT, &margins, nullptr);
            }
        }
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The recharge sweep asks to be removed through this notification. It is destroyed before
        // the refresh so the mask is computed without it, and the message stops here.
        if (image && n && n->childCode == GM_CTL_SK_IMAGE_CHILD_RECHARGE && n->notifyId == FRAME_NOTIFY_EX) {
            FrameDestroy(n->frameId);
            RefreshOverlays(image);
            return;
        }
        break;
    }
    case UI_MSG_PREF_FLAG_CHANGED:
        if (image) OnPrefFlag(image, (const PrNotify*)p1);
        break;
    case AV_NOTIFY_CHAR_STATUS:
    case UI_MSG_AGENT_COMBO_STATE:
    case AV_NOTIFY_TARGETS:
    case UI_MSG_ITEM_EQUIPPED:
    case UI_MSG_ITEM_UNEQUIPPED:
        if (image) OnRequirementNotify(image, hdr->msgId, (const uint32_t*)p1);
        break;
    default:
        // The range test relies on the control messages being numbered without gaps from
        // SHOW_CAPTURE to SET_SKILL; a new one outside that range would not reach ControlMsg.
        if (image && hdr->msgId >= GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE && hdr->msgId <= GM_CTL_SK_IMAGE_MSG_SET_SKILL &&
            ControlMsg(image, hdr, p1, p2))
            return;
        break;
    }
    FrameDefProc(hdr, p1, p2);
}
