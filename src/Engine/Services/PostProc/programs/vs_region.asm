; The high-quality bloom passes: the quad covers the target's viewport, and its texture
; coordinate spans the source region c0 = ScreenViewport (u0, v0, u1, v1).
vs_2_0
def c1, 2.0, -2.0, -1.0, 1.0
def c2, 0.0, 1.0, 0.0, 0.0
dcl_position v0
mad oPos.xy, v0, c1, c1.zwzw
mov oPos.zw, c2.xxxy
add r0.zw, c0, -c0.xyxy
mad oT0.xy, v0, r0.zwzw, c0
mov oT0.zw, c2.x
