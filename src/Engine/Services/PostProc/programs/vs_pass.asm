; Every pass: a vertex (x, y) of the unit quad covers the target, y = 0 at its top; the
; texture coordinate is the position. Pixels are sampled at their top-left corner, as the
; device rasterises, so the pixel programs add half a texel to reach a texel's centre.
vs_2_0
def c0, 2.0, -2.0, -1.0, 1.0
def c1, 0.0, 1.0, 0.0, 0.0
dcl_position v0
mad oPos.xy, v0, c0, c0.zwzw
mov oPos.zw, c1.xxxy
mov oT0, v0
