// The scroll bar's controller, shared by its two variants (vertical and horizontal), which
// supply only the geometry along their axis. Inside the controls module only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlScroll.h"

struct FrameContentBuildMsg;
struct FrameKeyMsg;
struct FrameMeasureMsg;
struct FrameMouseMsg;
struct FrameSizedMsg;

// A running smooth scroll: a critically damped spring from current towards target.
struct CtlScrollSmooth {
    float smoothTime;
    float current;
    float target;
    float velocity;
};

// The track along the axis: near boundary b (increase end), far boundary c (decrease end),
// the thumb's length, the distance one position moves it, and its two edges.
struct CtlScrollGeometry {
    float b = 0.0f;
    float c = 0.0f;
    float thumb = 0.0f;
    float step = 0.0f;
    float lead = 0.0f;
    float trail = 0.0f;
};

class CtlScroll {
public:
    static CtlScroll* Create(uint32_t frameId, uint32_t style);
    virtual ~CtlScroll();

    uint32_t Element() const { return m_element; }
    uint32_t Size() const { return m_size; }
    uint32_t Position() const { return m_position; }
    CtlScrollRange Range() const { return m_range; }

    void SetSize(uint32_t size);
    void SetPosition(int64_t pos);
    void SetRange(const CtlScrollRange* range);
    void SmoothBy(int32_t delta);
    void SmoothTick(float seconds);
    void BringIntoView(const CtlScrollRange* span);

    void BuildContent(const FrameContentBuildMsg* msg);
    void Measure(const FrameMeasureMsg* msg) const;
    void OnKeyDown(const FrameKeyMsg* msg, bool* consumed);
    void OnMouseDown(const FrameMouseMsg* msg);
    void OnMouseMove(const FrameMouseMsg* msg);
    void OnMouseUp(const FrameMouseMsg* msg);
    void OnSized(const FrameSizedMsg* msg);
    void OnTimer();

    // The element at coordinate x along the axis; on the thumb, *grabOffset (when not null)
    // gets the distance from its leading edge.
    uint32_t HitElement(float x, float* grabOffset) const;
    CtlScrollGeometry Geometry() const;
    // The snap point of a gamepad cursor: the centre of the increase-button end.
    MathVec2 SnapPoint() const;

protected:
    CtlScroll(uint32_t frameId, uint32_t style, uint32_t axis);

    // The geometry along the axis. v, a and b are coordinates along it; spans go from a
    // (increase side) to b (decrease side).
    virtual MathRect IncButtonRect(float v) const = 0;
    virtual MathRect DecButtonRect(float v) const = 0;
    virtual MathRect SpanRect(float a, float b) const = 0;
    // a lies nearer the decrease end than b.
    virtual bool Precedes(float a, float b) const = 0;
    virtual float NearBoundary(float buttonLength) const = 0;
    virtual float FarBoundary(float b) const = 0;
    virtual float TrailingEdge(float start, float thumb) const = 0;
    virtual float LeadingEdge(float c, float b, float step, float thumb) const = 0;
    virtual float Along(float x, float y) const = 0;

    uint32_t ThumbPosition() const;

    uint32_t m_element = CTL_SCROLL_ELEMENT_NONE;
    uint32_t m_frame;
    uint32_t m_style;
    float m_contentW = 0.0f, m_contentH = 0.0f;
    float m_clientW = 0.0f, m_clientH = 0.0f;
    float m_pressCoord = 0.0f;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    CtlScrollRange m_range = {0, 0};
    uint32_t m_axis;  // 1 y (vertical), 0 x
    CtlScrollSmooth* m_smooth = nullptr;
    float m_grabOffset = 0.0f;

private:
    uint64_t Count() const;
    uint32_t LastPosition() const;
    uint32_t Clamp(int64_t pos) const;
    uint32_t Mirror(uint32_t pos) const;
    CtlScrollMetrics Metrics() const;
    uint32_t PosFromPointer(float a) const;
    uint32_t StepNotification(uint32_t element) const;
    uint32_t Swapped(uint32_t notifyId) const;
    static bool IsStepElement(uint32_t element);
    void Notify(uint32_t notifyId, uintptr_t p1);
    void RepeatStep();
    void StopSmooth();
};
