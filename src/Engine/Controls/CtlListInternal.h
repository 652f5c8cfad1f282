// Inside the multi-column list: the controller object, its rows and fields, shared by the
// list's source files.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlStep.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrModel.h"

namespace ICtlList {

constexpr uint32_t FIELD_STATE_MODELS = 0x1;    // never set by the list: models are rebuilt every update
constexpr uint32_t FIELD_STATE_MEASURED = 0x2;

constexpr uint32_t LAYER_HIGHLIGHT = 4;
constexpr uint32_t LAYER_ICONS = 5;
constexpr uint32_t LAYER_TEXT = 6;

struct Field {
    MathVec2 origin = {0.0f, 0.0f};
    MathVec2 size = {0.0f, 0.0f};  // measured width; the height becomes the row height
    float pitch = 0.0f;            // row height plus the row gap (row 0: the row height)
    uint32_t state = 0;
    Array<HGrModel> models{64};
    uint32_t style = 0;
    uint32_t user = 0;
    uint32_t color = 0;
    uint32_t format = 0;
    uint32_t mask = 0;
    uint32_t textId = 0;
    // The caller's text, terminated, then (once resolved) the display text, terminated.
    Array<char16_t> text{128};
    uint32_t resolved = CTL_LIST_INDEX_NULL;  // where the display text starts
    Array<uint8_t> data;                      // fixed size from creation
    Array<uint32_t> images;                   // fixed count from creation

    bool HasText() const { return text.Count() != 0; }
    bool IsResolved() const { return resolved != CTL_LIST_INDEX_NULL; }
    const char16_t* Display() const { return IsResolved() ? text.Ptr() + resolved : u""; }
    void ReleaseModels();
    void DropCache() {
        state &= ~(FIELD_STATE_MODELS | FIELD_STATE_MEASURED);
    }
};

struct Row {
    Array<Field*> fields{64};
};

struct Metrics {
    FrameProc scrollProc;
    float left, bottom, right, top, rowGap, columnGap;
};

// One object per list frame; the variant decides who draws and measures the fields.
class CList {
public:
    CList(uint32_t frameId, const CtlListCreate* create);
    virtual ~CList();
    virtual void DrawField(uint32_t row, uint32_t column, const Metrics& metrics) = 0;
    virtual MathVec2 MeasureField(uint32_t row, uint32_t column, float maxW, float maxH) = 0;

    uint32_t Count() const { return m_rowArray.Count(); }
    uint32_t Columns() const { return m_widths.Count(); }
    bool IsItem(uint32_t row) const { return row < Count() && Columns(); }
    bool HasHeader() const;
    bool OriginBottom() const;
    bool IsSelectable(uint32_t row) const;
    Field* At(uint32_t row, uint32_t column) const { return m_rowArray[row]->fields[column]; }
    uint32_t ColumnOf(uint32_t column) const { return Columns() < 2 ? 0 : column; }
    float ColumnWidth(uint32_t column) const { return m_widths[column] * m_dims.x; }
    uint32_t ScrollBar() const;

    Metrics GetMetrics() const;
    void DropAllCaches();
    void DropRowCache(uint32_t row);

    // Rows (CtlListRows.cpp).
    void Insert(CtlListItem* items);
    void Delete(uint32_t index);
    void Clear();
    void Move(uint32_t src, uint32_t dst);
    void SetField(const CtlListItem* item);
    void GetField(CtlListItem* item) const;
    uint32_t Find(const CtlListItem* pattern) const;
    void OnResolved(uint32_t textId, const char16_t* text);
    void OnUiScale();
    void SetImageList(HFrameImageList list);

    // Selection, scrolling, hit testing and input (CtlListInput.cpp).
    void Select(uint32_t row, bool notify);
    void SetTop(int64_t top);
    CtlListHit HitTest(float x, float y);
    void OnKey(uint32_t key);
    void OnMouseDown(const FrameMouseMsg* msg);
    void OnMouseUp(const FrameMouseMsg* msg);
    void OnWheel(float delta);
    void OnScrollNotify(uint32_t notifyId, uintptr_t p1);
    // Hover moves to hit (row NULL: none), with leave and enter notifications.
    void SetHover(CtlListHit hit, float x, float y);
    void ResetHover();  // without notification
    void OnDrag(uint32_t notifyId, const FrameDragMsg* msg);
    void NotifyPoint(uint32_t notifyId, const CtlListPointMsg* msg);

    // Geometry and drawing (CtlListDraw.cpp).
    float RowHeight(uint32_t row, const Metrics& metrics);
    void ComputePageSize(const Metrics& metrics);
    void Layout(float clientW, float clientH);
    void Measure(const FrameMeasureMsg* msg);
    void Build(const FrameContentBuildMsg* msg);
    void StdDraw(uint32_t row, uint32_t column, const Metrics& metrics);
    MathVec2 StdMeasure(uint32_t row, uint32_t column, float maxW, float maxH);
    void UpdateScrollRange(uint32_t max);
    void UpdateScrollPos();

    uint32_t m_frame;
    MathVec2 m_lastClient = {0.0f, 0.0f};
    MathVec2 m_dims = {0.0f, 0.0f};
    HFrameImageList m_imageList = nullptr;
    uint32_t m_pageSize = 1;
    uint32_t m_topRow = 0;
    Array<Row*> m_rowArray{16};
    float m_scrollColumn = 0.0f;
    uint32_t m_selection = CTL_LIST_INDEX_NULL;
    uint32_t m_hoverColumn = CTL_LIST_INDEX_NULL;
    uint32_t m_hoverRow = CTL_LIST_INDEX_NULL;
    uint32_t m_visibleRows = 0;
    CtlStepAccum m_wheel;
    Array<float> m_widths{64};
};

class CListStd final : public CList {
public:
    using CList::CList;
    void DrawField(uint32_t row, uint32_t column, const Metrics& metrics) override { StdDraw(row, column, metrics); }
    MathVec2 MeasureField(uint32_t row, uint32_t column, float maxW, float maxH) override {
        return StdMeasure(row, column, maxW, maxH);
    }
};

class CListOwnerDraw final : public CList {
public:
    using CList::CList;
    void DrawField(uint32_t row, uint32_t column, const Metrics& metrics) override;
    MathVec2 MeasureField(uint32_t row, uint32_t column, float maxW, float maxH) override;
};

// The next number for a text handed to the frame's text resolution; one counter for the
// whole process, so a stale resolution never matches a newer text.
uint32_t NextTextId();
// The pointer of the list's client space in the parent's.
MathVec2 ToParent(uint32_t frameId, float x, float y);

}  // namespace ICtlList
