/*
 * Builds and runs one unlock notice: a picture beside a heading, a name and a description, for a
 * hero, an item, a mission or a skill. OnCreate fills the children from the unlock record and
 * leaves the panel transparent. The panel shows once two things have come together in either
 * order: a reading time in m_duration and the parent queue's word that this blurb is active. Show
 * then fades it in, writes the chat line and starts a timer; the timer, or the queue's leaving
 * message, fades it out and destroys it. The record's type picks the row of TYPE_ROWS that texts,
 * layout and chat line share.
 */
#include "Game/Ui/Game/GmUnlockBlurb.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "Game/Ui/UiFrameQueue.h"
#include "Game/Ui/UiMissionImage.h"

namespace {

constexpr uint32_t STYLE_HEADING = 0x80300, STYLE_NAME = 0x80300, STYLE_DESCRIPTION = 0x300;
constexpr uint32_t FONT_HEADING = 9, FONT_NAME = 8, FONT_DESCRIPTION = 0;
constexpr uint32_t COLOR_NAME = 0xFFFFEAB8;
constexpr uint32_t STYLE_DOLL = 0xD000, STYLE_PICTURE = 0x2000;
// Used for the fade in and the fade out. Show adds a literal 1.0f to its timer to cover the fade
// in, so the two have to change together.
constexpr float FADE_SECONDS = 1.0f;
constexpr uint32_t PICTURE_TEX_OP = 7, PICTURE_LAYER = 18, PICTURE_MATERIAL_FLAGS = 0x20003E0, PICTURE_SORT = 0;
// The inset separates the picture from the text column. OnSized and Measure both add it, so the
// measured width matches the one laid out.
constexpr float PICTURE_INSET = 8.0f, HEADING_GAP = 2.0f, MIN_DESCRIPTION_WIDTH = 200.0f;

// The hero's figure from the notice's two composite words (skeleton, geometry). The doll keeps
// its own hold on the figure. The words come from the server: a figure without a skeleton
// file names nothing to load, so the doll stays empty.
void ShowHeroFigure(uint32_t doll, uint32_t skeletonFileId, uint32_t geometryFileId) {
    if (!skeletonFileId) {
        LogMsg(LOG_ERROR, u"GmUnlockBlurb: hero unlock without a figure file; no figure shown");
        return;
    }
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    HComposite figure = CpsCreateMonster(skeletonFileId, geometryFileId, origin, nullptr, nullptr);
    FrameSendMsg(doll, DOLL_MSG_SET_COMPOSITE, &figure, nullptr);
    HandleClose(HandleOf(figure));
}

// The item's picture: a one-layer material of the UI texture of its composite file, 52 x 64.
// The file id comes from the server: 0 names no file, and the picture stays empty.
void ShowItemPicture(uint32_t image, uint32_t fileId) {
    if (!fileId) {
        LogMsg(LOG_ERROR, u"GmUnlockBlurb: item unlock without a picture file; no picture shown");
        return;
    }
    HGrTexture texture = CpsLoadUiTextureFile(fileId);
    const uint32_t op = PICTURE_TEX_OP, layer = PICTURE_LAYER;
    const int32_t array = 0, transform = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layer, &array, &transform, PICTURE_MATERIAL_FLAGS, PICTURE_SORT);
    // The material has been made from the texture, so this function's own hold on it ends here;
    // the material's hold ends the same way once the image control has been given it.
    HandleClose(HandleOf(texture));
    const MathVec2 natural = {52.0f, 64.0f};
    CtlImgSetImage(image, material, &natural, {1.0f, 1.0f}, {0.0f, 0.0f});
    HandleClose(HandleOf(material));
}

// What differs by unlock type: the text ids of the heading and the chat line, the child code of
// the picture, and the picture's size for OnSized and Measure.
struct TypeRow {
    uint32_t heading;
    uint32_t chatText;
    uint32_t picture;
    MathVec2 pictureSize;
};
// Indexed directly by the record's type, so the rows must stay in the order of the GM_UNLOCK_ type
// values used in OnCreate's switch.
constexpr TypeRow TYPE_ROWS[GM_UNLOCK_TYPES] = {
    {55785, 55786, GM_UNLOCK_CHILD_DOLL, {64.0f, 64.0f}},
    {1154, 1157, GM_UNLOCK_CHILD_IMAGE, {52.0f, 64.0f}},
    {1155, 1158, GM_UNLOCK_CHILD_MISSION, {64.0f, 64.0f}},
    {1156, 1159, GM_UNLOCK_CHILD_SKILL, {64.0f, 64.0f}},
};

class CUnlockBlurb : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnTimer(void* p1) override;
    void OnTick(void*) override;
    void OnMouseDown(void* p1) override;
    void OnSized(void* p1) override;
    void Measure(FrameMeasureMsg* m) const;
    // With no reading time yet the activation is passed over; OnNotify asks the queue again when
    // the time is known and shows the blurb then.
    void Activated() {
        if (m_duration != 0.0f) Show();
    }
    // Answers 0 through `hide` and lets the panel's own fade end it. The caller may pass no place
    // for the answer.
    void Leaving(uint32_t* hide) {
        if (hide) *hide = 0;
        FadeOut();
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The picture's child code depends on the type, so this works only after OnCreate has set
    // m_type and created that child.
    uint32_t Picture() const {
        const uint32_t picture = Child(TYPE_ROWS[m_type].picture);
        ASSERT_TEXT(picture, "iconFrame");
        return picture;
    }
    void SetTexts(uint32_t heading, const char16_t* name, const char16_t* description);
    void Show();
    // The timer goes first: left running, it could fire during the fade and start the fade over.
    void FadeOut() {
        FrameKillTimer(m_frameId, GM_UNLOCK_TIMER);
        FrameFadeOpacity(m_frameId, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    }

    // Index into TYPE_ROWS, hence below GM_UNLOCK_TYPES.
    uint32_t m_type = 0;
    // Reading time in seconds; 0 means not known yet, and holds back Activated.
    float m_duration = 0.0f;
    // Set at the first Show, so that a later activation fades the panel in again without a second
    // chat line.
    bool m_shown = false;
};

// `heading` is a text id, while `name` and `description` are already coded text. A null name, or a
// null or empty description, leaves its control without a text.
void CUnlockBlurb::SetTexts(uint32_t heading, const char16_t* name, const char16_t* description) {
    CtlTextMlSetCodedText(Child(GM_UNLOCK_CHILD_HEADING), TextCode(heading));
    if (name) CtlTextMlSetCodedText(Child(GM_UNLOCK_CHILD_NAME), name);
    if (description && description[0]) CtlTextMlSetCodedText(Child(GM_UNLOCK_CHILD_DESCRIPTION), description);
}

void CUnlockBlurb::OnCreate(void* p1, uint32_t) {
    // The create parameter is a pointer to the record's pointer, hence the double indirection.
    const GmUnlockRecord* unlock = p1 ? *(const GmUnlockRecord* const*)p1 : nullptr;
    ASSERT_TEXT(unlock, "msg.createParam");
    ASSERT_TEXT(unlock->data, "unlock.data");
    const uint32_t f = m_frameId;
    const uint32_t heading = FrameCreate(f, STYLE_HEADING, GM_UNLOCK_CHILD_HEADING, CtlTextMlProc, nullptr, nullptr);
    FrameSetTextStyle(heading, FONT_HEADING);
    const uint32_t name = FrameCreate(f, STYLE_NAME, GM_UNLOCK_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
    FrameSetTextStyle(name, FONT_NAME);
    FrameSendMsg(name, CTL_TEXTML_MSG_SET_COLOR, (void*)&COLOR_NAME, nullptr);
    const uint32_t description =
        FrameCreate(f, STYLE_DESCRIPTION, GM_UNLOCK_CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
    FrameSetTextStyle(description, FONT_DESCRIPTION);
    for (uint32_t child : {heading, name, description}) FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
    // Transparent until Show. This has to come before the hero case, which reads the opacity back
    // to start the doll at 0 as well.
    FrameSetOpacity(f, 0.0f);
    m_type = unlock->type;
    // The meaning of the data depends on the type. Word 0 is the id of the hero, mission or skill,
    // and a hero adds the figure's two file words at 2 and 3; an item's data is read as a
    // GmUnlockItem instead.
    const uint32_t* words = (const uint32_t*)unlock->data;
    switch (m_type) {
        case GM_UNLOCK_HERO: {
            const ConstHeroClientData* hero = ConstHeroGetClientData(words[0]);
            SetTexts(TYPE_ROWS[m_type].heading, TextCode(hero->nameText), TextCode(hero->descriptionText));
            const uint32_t doll = FrameCreate(f, STYLE_DOLL, GM_UNLOCK_CHILD_DOLL, GmDollProc, nullptr, nullptr);
            float opacity = FrameGetOpacity(f);
            FrameSendMsg(doll, DOLL_MSG_SET_OPACITY, &opacity, nullptr);
            GmDollTintMsg tint = {0xFFFFFFFF, 1};
            FrameSendMsg(doll, DOLL_MSG_SET_TINT, &tint, nullptr);
            GmDollCameraMsg camera = {0, 0, 14};
            FrameSendMsg(doll, DOLL_MSG_SET_CAMERA_MODE, &camera, nullptr);
            GmDollPoseMsg pose = {3, 1};
            FrameSendMsg(doll, DOLL_MSG_POSE, &pose, nullptr);
            ShowHeroFigure(doll, words[2], words[3]);
            // Ticks are needed just for the hero, whose doll is sent the panel's opacity in
            // OnTick.
            FrameSubscribeMsg(f, FRAME_MSG_TICK);
            break;
        }
        case GM_UNLOCK_ITEM: {
            // An item brings its coded name and description in the record; the other types look
            // theirs up by id.
            const GmUnlockItem* item = (const GmUnlockItem*)unlock->data;
            SetTexts(TYPE_ROWS[m_type].heading, item->name, item->description);
            // Nothing to read: the floor at once.
            if (!item->description || !item->description[0]) m_duration = GmUnlockBlurbReadingTime(0);
            const uint32_t image = FrameCreate(f, STYLE_PICTURE, GM_UNLOCK_CHILD_IMAGE, CtlImgProc, nullptr, nullptr);
            ShowItemPicture(image, item->fileId);
            break;
        }
        case GM_UNLOCK_MISSION: {
            const ConstMissionClientData* mission = ConstMissionGetClientData(words[0]);
            SetTexts(TYPE_ROWS[m_type].heading, TextCode(mission->nameText), TextCode(mission->descriptionText));
            UiMissionImageParam picture = {words[0]};
            FrameCreate(f, STYLE_PICTURE, GM_UNLOCK_CHILD_MISSION, UiMissionImageProc, &picture, nullptr);
            break;
        }
        case GM_UNLOCK_SKILL: {
            SetTexts(TYPE_ROWS[m_type].heading, TextCode(ConstSkillGet(words[0])->nameText),
                     GmSkGetDescriptionRange(words[0]));
            const uint32_t image = FrameCreate(f, 0, GM_UNLOCK_CHILD_SKILL, GmCtlSkImageProc, nullptr, nullptr);
            // The skill id travels in the pointer value itself, not behind it as the name's colour
            // does above.
            FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)words[0], nullptr);
            break;
        }
        default: ASSERT_TEXT(false, "No valid case for switch variable 'unlock.type'");
    }
    FrameSetUserData(name, m_type);
}

// The description laid out: its reading time.
void CUnlockBlurb::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n || n->childCode != GM_UNLOCK_CHILD_DESCRIPTION || n->notifyId != CTL_TEXTML_NOTIFY_RESOLVED) return;
    // A time already set stays: later layouts of the description, or an item that got its time in
    // OnCreate, must not restart the showing.
    if (m_duration != 0.0f) return;
    Array<char16_t> decoded;
    CtlTextMlGetText(n->frameId, &decoded);
    const uint32_t chars = decoded.Count() ? StrLen(decoded.Ptr()) : 0;
    m_duration = GmUnlockBlurbReadingTime(chars);
    // The queue may have activated the blurb before the time was known, when Activated did
    // nothing, so ask now. If it is not active, a later activation shows it. Starting at 0 makes
    // no answer count as not active.
    uint32_t active = 0;
    FrameNotifyParent(m_frameId, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, nullptr, &active);
    if (active) Show();
}

// One chat line a blurb, when it first shows.
void CUnlockBlurb::Show() {
    FrameKillTimer(m_frameId, GM_UNLOCK_TIMER);
    FrameFadeOpacity(m_frameId, 0.0f, 1.0f, FADE_SECONDS, 0);
    // The extra second is the fade in: a reading time of 5 gives a timer of 6, one second fading
    // in and five at full opacity.
    FrameSetTimer(m_frameId, GM_UNLOCK_TIMER, m_duration + 1.0f);
    if (!m_shown) {
        m_shown = true;
        Array<char16_t> name;
        // The name is read back from its control in coded form, so the chat line needs neither the
        // record nor a case for each type.
        CtlTextMlGetCodedText(Child(GM_UNLOCK_CHILD_NAME), &name);
        const char16_t* coded = name.Count() ? name.Ptr() : u"";
        CommCliShowCodedMessage(GM_UNLOCK_CHAT_CHANNEL,
                                TextCodeFormat(TYPE_ROWS[m_type].chatText, TEXT_PARAM_CODED1, coded, TEXT_PARAM_END));
    }
    FrameActivate(m_frameId);
}

void CUnlockBlurb::OnTimer(void* p1) {
    const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
    if (!t || t->timerId != GM_UNLOCK_TIMER) return;
    FadeOut();
    FrameNotifyParent(m_frameId, UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN, nullptr, nullptr);
}

// The figure fades with the panel.
void CUnlockBlurb::OnTick(void*) {
    if (m_type != GM_UNLOCK_HERO) return;
    float opacity = FrameGetOpacity(m_frameId);
    if (const uint32_t doll = Child(GM_UNLOCK_CHILD_DOLL)) FrameSendMsg(doll, DOLL_MSG_SET_OPACITY, &opacity, nullptr);
}

// A left double click removes the panel at once, without the fade.
void CUnlockBlurb::OnMouseDown(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (m && m->button == FRAME_BUTTON_LEFT && (m->source & FRAME_POINTER_DOUBLE_CLICK)) FrameDestroy(m_frameId);
}

// The picture at the left, the heading, the name and the description in a column beside it.
void CUnlockBlurb::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    if (!sized) return;
    const MathVec2 picture = TYPE_ROWS[m_type].pictureSize;
    // Heights count from the bottom of the client area, so this puts the picture's top edge at the
    // panel's top: with a height of 100 and a picture of 64 it sits at 36.
    MathVec2 at = {0.0f, sized->clientH - picture.y};
    FrameSetRect(Picture(), &at, &picture);
    const float x = picture.x + PICTURE_INSET;
    const MathVec2 room = {std::max(sized->clientW - x, 0.0f), 0.0f};
    float top = sized->clientH;
    const float gaps[3] = {HEADING_GAP, FrameGetFontHeight(m_frameId), 0.0f};
    const uint32_t codes[3] = {GM_UNLOCK_CHILD_HEADING, GM_UNLOCK_CHILD_NAME, GM_UNLOCK_CHILD_DESCRIPTION};
    // `top` moves down from the client height, and the description takes what is left. With height
    // 120, heading 20, name 16 and font height 12, the heading sits at 100, the name at 82, and
    // the description fills 0 to 70. In a panel too low for this, positions and the description's
    // height stop at 0.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t child = Child(codes[i]);
        MathVec2 size = {};
        FrameGetDesiredSize(&size, child, &room);
        if (i == 2) size.y = std::max(top, 0.0f);
        top -= size.y;
        at = {x, std::max(top, 0.0f)};
        const MathVec2 place = {room.x, size.y};
        FrameSetRect(child, &at, &place);
        top -= gaps[i];
    }
}

void CUnlockBlurb::Measure(FrameMeasureMsg* m) const {
    if (!m || !m->result) return;
    const MathVec2 bound = {m->availW, 0.0f};
    MathVec2 heading = {}, name = {}, description = {};
    FrameGetDesiredSize(&heading, Child(GM_UNLOCK_CHILD_HEADING), &bound);
    FrameGetDesiredSize(&name, Child(GM_UNLOCK_CHILD_NAME), &bound);
    float w = std::max(heading.x, name.x);
    // The 4 covers HEADING_GAP and leaves 2 over, which OnSized gives to the description.
    float h = heading.y + name.y + 4.0f;
    // The description wraps at the wider of heading and name, but at no less than 200, so short
    // names don't make a tall, narrow column. With 120 and 150 the bound is 200; if the text then
    // needs 190, an item's panel is 52 + 8 + 190 = 250 wide.
    const MathVec2 descriptionBound = {std::max(w, MIN_DESCRIPTION_WIDTH), 0.0f};
    FrameGetDesiredSize(&description, Child(GM_UNLOCK_CHILD_DESCRIPTION), &descriptionBound);
    w = std::max(w, description.x);
    h += FrameGetFontHeight(m_frameId) + description.y;
    const MathVec2 picture = TYPE_ROWS[m_type].pictureSize;
    *m->result = {picture.x + PICTURE_INSET + w, std::max(h, picture.y)};
}

}  // namespace

// Sets the blurb up on top of the tip control, and handles measuring and the two queue messages
// itself before passing messages on to the instance.
void GmUnlockBlurbProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
            *m->style |= 0x20;
            *m->baseProc = UiCtlTipProc;
            *m->baseFlags = 1;
            return;
        }
        case FRAME_MSG_MEASURE:
            // The base measures first, since Measure then overwrites the result with the blurb's
            // own size.
            FrameDefProc(hdr, p1, p2);
            if (hdr->param && *hdr->param)
                static_cast<CUnlockBlurb*>(UiCtlInstanceGet(hdr))->Measure((FrameMeasureMsg*)p1);
            return;
        default: break;
    }
    // The queue's messages have no On... method in the class, so they are passed on by hand, and
    // only while an instance exists.
    if (hdr->param && *hdr->param) {
        CUnlockBlurb* ctl = static_cast<CUnlockBlurb*>(UiCtlInstanceGet(hdr));
        if (hdr->msgId == UI_FRAME_QUEUE_MSG_ACTIVATED) ctl->Activated();
        else if (hdr->msgId == UI_FRAME_QUEUE_MSG_LEAVING) ctl->Leaving((uint32_t*)p2);
    }
    UiCtlInstance<CUnlockBlurb>(hdr, p1, p2);
}
