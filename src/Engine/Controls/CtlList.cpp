// The multi-column list control: its procedure, the controller's life and the owner-drawn
// variant.

#include "Engine/Controls/CtlList.h"

#include <cfloat>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlListInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlList {

namespace {
// Connects a list frame to its controller object: the procedure keeps the object's pointer in the
// frame's param slot from creation to destruction and turns messages into calls on it. The object
// holds rows of fields, and the fields own model handles and cached data that are released here.
// An owner-drawn list passes measuring and drawing on to the parent as notifications, while other
// lists get the standard class. Whatever a case does, the message then goes on to the default
// procedure. The text id counter is shared by all lists.
uint32_t s_textId;
}

// Incrementing first makes 1 the first id, so zero is not handed out until the counter wraps.
uint32_t NextTextId() { return ++s_textId; }

// Maps a point from the frame's coordinates to its parent's. Without a parent the point comes back
// unchanged, because out starts as a copy of it.
MathVec2 ToParent(uint32_t frameId, float x, float y) {
    MathVec2 point = {x, y}, out = point;
    uint32_t parent = FrameGetParent(frameId);
    if (parent) FrameMapPoint(&out, frameId, &point, parent);
    return out;
}

// Closes the handles before the array forgets them, then clears the flag so that the state agrees
// with the empty array. A second call finds nothing to close.
void Field::ReleaseModels() {
    for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
    models.SetCount(0);
    state &= ~FIELD_STATE_MODELS;
}

CList::CList(uint32_t frameId, const CtlListCreate* create) : m_frame(frameId) {
    CtlStepAccumInit(&m_wheel, 120.0f, CTL_STEP_RESET_ON_REVERSE);
    ASSERT_TEXT(!HasHeader() || !OriginBottom(), "!FrameTestStyles(m_frame, CTL_LIST_STYLE_ORIGIN_BOTTOM)");
    ASSERT_TEXT(!m_widths.Count(), "!m_widths.Count()");
    // Without create parameters there is one column, and the loop below does not run, so the null
    // create is not read.
    uint32_t columns = create ? create->columns : 1;
    ASSERT_TEXT(columns, "create->columns");
    float remaining = 1.0f;
    for (uint32_t i = 0; i + 1 < columns; ++i) {
        // Widths are fractions of 1 and the last column takes what is left: 0.2 and 0.5 for three
        // columns leave 0.3. create->widths is therefore read for one entry fewer than there are
        // columns.
        float colWidth = create->widths[i];
        ASSERT_TEXT(colWidth > -FLT_EPSILON, "colWidth > -FLT_EPSILON");
        ASSERT_TEXT(colWidth <= remaining, "colWidth <= remainingWidth");
        m_widths.Add(colWidth);
        remaining -= colWidth;
    }
    m_widths.Add(remaining);
}

CList::~CList() {
    if (m_imageList) HandleClose(HandleOf(m_imageList));
    // Goes from the last row down, so the index sent to the parent is still the row's real one.
    // The parent is told while the row is in the array with its fields intact; models, fields and
    // row are freed afterwards.
    while (Count()) {
        uint32_t row = Count() - 1;
        Row* r = m_rowArray[row];
        if (r->fields.Count()) FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_ROW_DELETED, (void*)(uintptr_t)row, nullptr);
        for (uint32_t c = 0; c < r->fields.Count(); ++c) {
            r->fields[c]->ReleaseModels();
            delete r->fields[c];
        }
        delete r;
        m_rowArray.SetCount(row);
    }
}

bool CList::HasHeader() const { return FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) != 0; }
bool CList::OriginBottom() const { return FrameTestStyles(m_frame, CTL_LIST_STYLE_ORIGIN_BOTTOM) != 0; }
bool CList::IsSelectable(uint32_t row) const {
    // The order matters: the index and then the presence of a field are checked before field 0 is
    // read for its header style.
    return IsItem(row) && m_rowArray[row]->fields.Count() && !(At(row, 0)->style & CTL_LIST_ITEM_STYLE_HEADER);
}
uint32_t CList::ScrollBar() const { return FrameGetChild(m_frame, 0); }

Metrics CList::GetMetrics() const {
    // The metrics are asked for by message, so a class layered on the list can supply them; values
    // that no handler writes stay zero. The braces fill Metrics by position, so their order must
    // match its declaration.
    CtlListMetrics m = {};
    FrameSendMsg(m_frame, CTL_LIST_MSG_METRICS, nullptr, &m);
    return {m.scrollProc, m.leftBorder, m.bottomBorder, m.rightBorder, m.topBorder, m.rowGap, m.columnGap};
}

void CList::DropAllCaches() {
    for (uint32_t r = 0; r < Count(); ++r) DropRowCache(r);
}
void CList::DropRowCache(uint32_t row) {
    if (row >= Count()) return;
    Row* r = m_rowArray[row];
    for (uint32_t c = 0; c < r->fields.Count(); ++c) r->fields[c]->DropCache();
}

// The parent measures and draws every field of an owner-drawn list.
MathVec2 CListOwnerDraw::MeasureField(uint32_t row, uint32_t column, float maxW, float maxH) {
    // The notification points at this local, so the parent has to write the size before returning.
    // If it writes nothing, the field measures zero by zero.
    MathVec2 size = {0.0f, 0.0f};
    CtlListMeasureFieldNotify n = {row, column, maxW, maxH, &size};
    FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_MEASURE_FIELD, &n, nullptr);
    return size;
}

void CListOwnerDraw::DrawField(uint32_t row, uint32_t column, const Metrics&) {
    Field* f = At(row, column);
    // The box has the full column width but the field's own height: origin {10, 40}, a column 100
    // wide and a height of 16 give {10, 40, 110, 56}.
    MathRect rect = {f->origin.x, f->origin.y, f->origin.x + ColumnWidth(column), f->origin.y + f->size.y};
    CtlListDrawFieldNotify n = {row, column, rect, f->origin.x, f->origin.y, &f->models};
    FrameNotifyParent(m_frame, CTL_LIST_NOTIFY_DRAW_FIELD, &n, nullptr);
}

}  // namespace ICtlList

using namespace ICtlList;

namespace {

CList* CtlListGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CList*)*hdr->param;
}

void CtlListCreateObject(const FrameMsgHdr* hdr, const CtlListCreate* create) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    uint32_t frame = hdr->frameId;
    CList* obj;
    if (hdr->style & CTL_LIST_STYLE_OWNER_DRAW) obj = new CListOwnerDraw(frame, create);
    else obj = new CListStd(frame, create);
    *hdr->param = (uintptr_t)obj;
    // The object is already in the param slot here, and has to be: GetMetrics further down sends a
    // message to this same frame, and CtlListGet asserts on an empty slot.
    FrameSetMouseFlags(frame, FRAME_MOUSE_RIGHT | FRAME_MOUSE_WHEEL, 0);
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
    FrameCreate(frame, 0, 0, CtlScrollProc, nullptr, nullptr);
    uint32_t align = (hdr->style & CTL_LIST_STYLE_SCROLL_LEFT) ? FRAME_LAYOUT_ALIGN_LEFT : FRAME_LAYOUT_ALIGN_RIGHT;
    FrameAddLayoutItem(frame, 0, FRAME_LAYOUT_AREA | align, -1);
    if (hdr->style & CTL_LIST_STYLE_HEADER) {
        ASSERT_TEXT(create, "create");
        ASSERT_TEXT(create->headerItems, "create->headerItems");
        for (uint32_t c = 0; c < obj->Columns(); ++c) {
            CtlListItem& item = create->headerItems[c];
            // The caller's items are edited in place. Without the field bit, style may hold
            // anything, so it is zeroed before the header bit is added.
            if (!(item.fieldMask & CtlListItem::FIELD_STYLE)) {
                item.fieldMask |= CtlListItem::FIELD_STYLE;
                item.style = 0;
            }
            item.fieldMask |= CtlListItem::FIELD_INDEX;
            item.index = CTL_LIST_INDEX_HEADER;
            item.style |= CTL_LIST_ITEM_STYLE_HEADER;
        }
        obj->Insert(create->headerItems);
    }
    obj->ComputePageSize(obj->GetMetrics());
}

}  // namespace

// The outer switch takes the messages that must not fetch an object, such as the class messages
// and creation. The inner switch starts with CtlListGet and so needs a live one.
void CtlListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CREATE: CtlListCreateObject(hdr, *(const CtlListCreate**)p1); break;
        case FRAME_MSG_DESTROY:
            // The slot keeps the pointer until the destructor has finished, because the destructor
            // notifies the parent, which may send messages back to the list.
            delete CtlListGet(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        default: {
            CList* obj = CtlListGet(hdr);
            uint32_t frame = hdr->frameId;
            switch (hdr->msgId) {
                case FRAME_MSG_CREATED: {
                    Metrics m = obj->GetMetrics();
                    // Puts the class named by the metrics on top of the bar's CtlScrollProc.
                    // Without one the bar keeps the procedure it was created with.
                    if (m.scrollProc && FrameIsValid(frame)) FramePushClass(obj->ScrollBar(), m.scrollProc, 0);
                    break;
                }
                case FRAME_MSG_KEY_DOWN: obj->OnKey(((const FrameKeyMsg*)p1)->key); break;
                case FRAME_MSG_MOUSE_DOWN: obj->OnMouseDown((const FrameMouseMsg*)p1); break;
                case FRAME_MSG_MOUSE_FOCUS:
                    // A null p1 clears the hover by passing a hit with neither row nor column.
                    if (!p1) obj->SetHover({0.0f, 0.0f, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL}, 0.0f, 0.0f);
                    break;
                case FRAME_MSG_DRAG_END:
                    obj->OnDrag(CTL_LIST_NOTIFY_DRAG_END, (const FrameDragMsg*)p1);
                    break;
                case FRAME_MSG_DRAG_MOVE:
                    obj->OnDrag(CTL_LIST_NOTIFY_DRAG_MOVE, (const FrameDragMsg*)p1);
                    break;
                case FRAME_MSG_DROP: obj->OnDrag(CTL_LIST_NOTIFY_DROP, (const FrameDragMsg*)p1); break;
                case FRAME_MSG_DRAG_OVER:
                    obj->OnDrag(CTL_LIST_NOTIFY_DRAG_OVER, (const FrameDragMsg*)p1);
                    break;
                case FRAME_MSG_MOUSE_MOVE: {
                    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
                    // While a button is held the hover stays where it was, so a drag does not
                    // change it.
                    if (!m->buttonState) obj->SetHover(obj->HitTest(m->x, m->y), m->x, m->y);
                    break;
                }
                case FRAME_MSG_MOUSE_UP: obj->OnMouseUp((const FrameMouseMsg*)p1); break;
                case FRAME_MSG_MOUSE_WHEEL: obj->OnWheel(((const FrameMouseMsg*)p1)->delta); break;
                case FRAME_MSG_NOTIFY: {
                    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    if (n->frameId == obj->ScrollBar()) obj->OnScrollNotify(n->notifyId, (uintptr_t)n->p1);
                    break;
                }
                case FRAME_MSG_SIZED: {
                    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
                    obj->Layout(m->clientW, m->clientH);
                    break;
                }
                case FRAME_MSG_MEASURE: obj->Measure((const FrameMeasureMsg*)p1); break;
                case FRAME_MSG_TEXT_STYLE:
                    // The caches go first, so that the layout requested below does not reuse data
                    // made with the old text style.
                    obj->DropAllCaches();
                    FrameInvalidateLayout(frame);
                    FrameInvalidate(frame);
                    FrameRequestLayout(frame);
                    break;
                case FRAME_MSG_TEXT_RESOLVED: {
                    const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
                    obj->OnResolved(m->tag, m->text);
                    break;
                }
                case FRAME_MSG_UI_SCALE: obj->OnUiScale(); break;
                case FRAME_MSG_CONTENT_BUILD: obj->Build((const FrameContentBuildMsg*)p1); break;

                case CTL_LIST_MSG_INSERT: obj->Insert((CtlListItem*)p1); break;
                case CTL_LIST_MSG_CLEAR: obj->Clear(); break;
                case CTL_LIST_MSG_DELETE: obj->Delete((uint32_t)(uintptr_t)p1); break;
                case CTL_LIST_MSG_INVALIDATE: {
                    const CtlMsgPair* pair = (const CtlMsgPair*)p1;
                    uint32_t row = (uint32_t)pair->a, column = (uint32_t)pair->b;
                    for (uint32_t r = 0; r < obj->Count(); ++r) {
                        // CTL_LIST_INDEX_NULL is a wildcard for either index: row 3 with a null
                        // column drops all of row 3, and two nulls drop every field. This case
                        // asks for a repaint but not for a new layout.
                        if (row != CTL_LIST_INDEX_NULL && r != row) continue;
                        Row* fields = obj->m_rowArray[r];
                        for (uint32_t c = 0; c < fields->fields.Count(); ++c)
                            if (column == CTL_LIST_INDEX_NULL || c == column) fields->fields[c]->DropCache();
                    }
                    FrameInvalidate(frame);
                    break;
                }
                case CTL_LIST_MSG_FIND: {
                    CtlListItem* pattern = (CtlListItem*)p1;
                    pattern->index = obj->Find(pattern);
                    break;
                }
                case CTL_LIST_MSG_HIT_TEST: {
                    CtlListHit* hit = (CtlListHit*)p1;
                    CtlListHit found = obj->HitTest(hit->x, hit->y);
                    // Just row and column are copied back, so x and y stay as the caller set them.
                    hit->row = found.row;
                    hit->column = found.column;
                    break;
                }
                case CTL_LIST_MSG_GET_FIELD: obj->GetField((CtlListItem*)p1); break;
                case CTL_LIST_MSG_GET_COUNT: *(uint32_t*)p1 = obj->Count(); break;
                case CTL_LIST_MSG_GET_TOP: *(uint32_t*)p1 = obj->m_topRow; break;
                case CTL_LIST_MSG_GET_SELECTION: *(uint32_t*)p1 = obj->m_selection; break;
                case CTL_LIST_MSG_CLICK: obj->NotifyPoint(CTL_LIST_NOTIFY_CLICK, (const CtlListPointMsg*)p1); break;
                case CTL_LIST_MSG_CONTEXT:
                    obj->NotifyPoint(CTL_LIST_NOTIFY_CONTEXT, (const CtlListPointMsg*)p1);
                    break;
                case CTL_LIST_MSG_MOVE: {
                    const CtlListMove* m = (const CtlListMove*)p1;
                    obj->Move(m->srcIndex, m->dstIndex);
                    break;
                }
                case CTL_LIST_MSG_SET_IMAGE_LIST: obj->SetImageList((HFrameImageList)p1); break;
                case CTL_LIST_MSG_SET_FIELD: obj->SetField((const CtlListItem*)p1); break;
                case CTL_LIST_MSG_SET_TOP: {
                    uint32_t row = (uint32_t)(uintptr_t)p1;
                    // An empty list has no valid row, so this asserts there whatever index is
                    // sent.
                    ASSERT_TEXT(row < obj->Count(), "index < m_rowArray.Count()");
                    obj->SetTop(row);
                    break;
                }
                case CTL_LIST_MSG_SET_SCROLL_PROC: {
                    uint32_t bar = obj->ScrollBar();
                    ASSERT_TEXT(bar, "scroll");
                    FramePushClass(bar, (FrameProc)p1, 0);
                    break;
                }
                case CTL_LIST_MSG_SET_SELECTION: obj->Select((uint32_t)(uintptr_t)p1, false); break;
                case CTL_LIST_MSG_DRAW_TEXT:
                case CTL_LIST_MSG_DRAW_HEADER_TEXT:
                case CTL_LIST_MSG_DRAW_SELECTED_TEXT:
                    // The three draw messages end alike here, with the record added to the frame's
                    // content. They stay separate so that a class layered on the list can treat
                    // header or selected text differently.
                    FrameContentAddText(frame, (const FrameTextLayoutRecord*)p1);
                    break;
                default: break;
            }
            break;
        }
    }
    // Handled messages arrive here too, since the cases break and do not return. On destroy the
    // param slot is already zero by now.
    FrameDefProc(hdr, p1, p2);
}
