; The high cloud dome of two layer sets: both sets' premultiplied clouds (s0, s1) blended by
; c8 skyBlendWeights0.w, then faded into the fog colour (v0) by the haze factor (v0.w).
ps_2_0
def c9, 0.0, 1.0, 0.0, 0.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r0.xyz, r0, r0.w
mul r1.xyz, r1, r1.w
lrp r2, c8.w, r0, r1
add r3.w, c9.y, -v0.w
mul r3.xyz, v0, r2.w
mul r3.xyz, r3, r3.w
mad r2.xyz, r2, v0.w, r3
mov oC0, r2
