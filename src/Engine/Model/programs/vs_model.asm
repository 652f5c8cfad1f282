; The model vertex program of two-layer shader materials. Its constants take the registers
; of their order in the program's name list: c0 grConstColor, c1 mdlGlowExtrude (x: units
; along the normal), c2 grCamera, c3 mdlGlowAnim (x: phase), c4 mdlGlowColor, c5 grZhot,
; c6-c9 grViewProjT0..3 (the view-projection rows), c10 grOne, c11 grHalf. The position is
; pushed out along the normal by the glow extrusion swelled by the glow phase; the colour is
; the model colour times the glow colour; both layers read texture coordinate set 0.
vs_2_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
add r1.x, c10.x, c3.x
mul r1.x, r1.x, c1.x
mad r0.xyz, v1, r1.xxx, v0
mov r0.w, c10.x
dp4 oPos.x, r0, c6
dp4 oPos.y, r0, c7
dp4 oPos.z, r0, c8
dp4 oPos.w, r0, c9
mul oD0, c0, c4
mov oT0, v2
mov oT1, v2
