// Inside the edit box: the controller every edit frame owns and the helpers its files share.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"

namespace ICtlEdit {

// The edit's text: always terminated, its count including the terminator. Storage that is
// given up (growth, clearing, death) is wiped first, so a password leaves no copy behind
// in freed memory.
class CText {
public:
    CText();
    ~CText();
    CText(const CText&) = delete;
    CText& operator=(const CText&) = delete;

    uint32_t Count() const { return m_count; }  // characters + 1
    const char16_t* Ptr() const { return m_data; }
    char16_t operator[](uint32_t i) const { return m_data[i]; }
    void Assign(const char16_t* text, uint32_t chars);  // chars without the terminator
    void Insert(uint32_t at, const char16_t* text, uint32_t chars);
    void Remove(uint32_t at, uint32_t chars);
    void Truncate(uint32_t count);  // keeps count - 1 characters and the terminator
    void Wipe();                    // back to the empty text, the old storage wiped

private:
    void Reserve(uint32_t count);
    char16_t* m_data;
    uint32_t m_count = 1;
    uint32_t m_capacity;
};

class CCtlEdit;

// Set to false when the controller it watches dies, so a handler that sent a notification
// knows whether it may still touch its controller.
class CAlive {
public:
    explicit CAlive(CCtlEdit* edit);
    ~CAlive();
    CAlive(const CAlive&) = delete;
    CAlive& operator=(const CAlive&) = delete;
    bool Ok() const { return m_ok; }

private:
    friend class CCtlEdit;
    CCtlEdit* m_edit;
    CAlive* m_next;
    bool m_ok = true;
};

// What a build shows where (indices into the display text).
struct VisualFocus {
    uint32_t primary, secondary;
    uint32_t cursor, selection;
    bool blinkSelection;
    bool showCaret;
};

class CCtlEdit {
public:
    CCtlEdit(uint32_t frameId, uint32_t style);
    virtual ~CCtlEdit();
    CCtlEdit(const CCtlEdit&) = delete;
    CCtlEdit& operator=(const CCtlEdit&) = delete;

    // The controller's operations (a multi-line edit overrides them).
    virtual bool HitTest(float x, float y);  // moves cursorIndex; whether it moved
    virtual void SetText(const char16_t* text);
    virtual void Build(const FrameContentBuildMsg* msg);
    virtual void Created();
    virtual void KeyDown(const FrameKeyMsg* key);
    virtual void MouseDown(const FrameMouseMsg* msg);
    virtual void MouseWheel(const FrameMouseMsg*) {}
    virtual void ChildNotify(const FrameNotifyMsg*) {}

    // Text and filter (CtlEditText.cpp).
    char16_t Filter(char16_t c, char16_t prev, char16_t next) const;
    void TypeChar(char16_t c, uint32_t modifiers);
    void LengthPass(bool typed, bool report);
    void DeleteRange(uint32_t a, uint32_t b);
    bool DeleteSelection();
    uint32_t Room() const;
    uint32_t NextWord(uint32_t i) const;
    uint32_t PrevWord(uint32_t i) const;
    void Copy();
    bool Paste();
    void SetMaxChars(uint32_t count);
    void SetSelection(uint32_t cursor, uint32_t term);
    uint32_t ReadLength() const;

    // Focus, the input method, the warning and the keyboard (CtlEditFocus.cpp).
    void OnFocus(bool gained);
    void StopIme(bool notify);
    void OnComposition(const FrameImeCompositionMsg* msg);
    void OnImeState(const FrameImeStateMsg* msg);
    void OnImeSelection(const FrameImeSelectionMsg* msg);
    void OnImeChild(uint32_t msgId, void* p1);
    void CompleteComposition();
    void ImeCommand(uint32_t command);
    bool IsImeFocus() const;
    void ReportText();
    void ReportSelection();
    void EvaluateCapsWarning();
    void FadeCapsWarning();
    void AskKeyboard();
    void OnSized(const FrameSizedMsg* msg);
    void PlaceImeChildren();
    void SetHint(const char16_t* coded);
    void OnHintResolved(const FrameTextResolvedMsg* msg);
    void OnUiScale();

    // Look (CtlEditDraw.cpp).
    const char16_t* DisplayText(uint32_t* chars);
    bool HintShown() const;
    VisualFocus ComputeFocus(uint32_t displayChars) const;
    float PrefixWidth(const char16_t* text, uint32_t chars, float height) const;
    uint32_t NearestBoundary(const char16_t* text, uint32_t chars, float x, float height) const;
    void Measure(const FrameMeasureMsg* msg);
    void AddMarksAndClauses(const Array<FrameTextLine>& lines, const char16_t* display);
    void Refresh();
    void Notify(uint32_t notifyId);

    bool Password() const { return (m_style & CTL_EDIT_STYLE_PASSWORD) != 0; }

    uint32_t m_frameId;
    uint32_t m_style;
    uint32_t m_cursorIndex = 0;
    uint32_t m_selectionTermIndex = 0;
    Array<ImeClause> m_clauses{21};
    bool m_composing = false;
    bool m_imeEnabled = false;
    bool m_blockComposition = false;
    uint32_t m_imeLanguage = 0;
    uint32_t m_imeIndicator = 0;
    MathVec2 m_caretPoint = {0.0f, 0.0f};
    bool m_laidOut = false;
    bool m_keyboardShown = false;
    bool m_keyboardPending = false;
    bool m_secretEntry = false;  // a password edit with the focus keeps typed input out of recordings
    float m_scrollOffset = 0.0f;
    uint32_t m_maxCharCount = 0xFFFF;
    uint32_t m_readOnly = 0;
    CText m_text;
    Array<char16_t> m_hint{128};
    uint32_t m_hintDecoded = 0xFFFFFFFF;
    Array<uint32_t> m_marks{64};
    MathVec2 m_pressPoint = {0.0f, 0.0f};
    float m_textWidth = 0.0f;  // the client width of the last build
    Array<char16_t> m_display{128};  // the password mask

private:
    friend class CAlive;
    CAlive* m_watchers = nullptr;
};

// The controller of an edit with CTL_EDIT_STYLE_MULTILINE.
CCtlEdit* CtlEditNewMultiLine(uint32_t frameId, uint32_t style);

// The edit process-wide: the frame whose text the input method follows, the keyboard switch.
extern uint32_t s_imeFocusEdit;
extern bool s_keyboardEnabled;

inline bool IsBlank(char16_t c) { return c == u' ' || (c >= 9 && c <= 13); }

}  // namespace ICtlEdit
