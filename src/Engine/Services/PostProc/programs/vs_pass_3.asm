; The full-target pass vertex program in shader model 3.0, for the 3.0 pixel programs: a
; vertex (x, y) of the unit quad covers the target, y = 0 at its top; texture coordinate 0 is
; the position.
vs_3_0
def c0, 2.0, -2.0, -1.0, 1.0
def c1, 0.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_position o0
dcl_texcoord0 o1
mad o0.xy, v0, c0, c0.zwzw
mov o0.zw, c1.xxxy
mov o1, v0
