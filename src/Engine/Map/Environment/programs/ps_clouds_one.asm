; The high cloud dome of one layer set: the clouds (s0) fade into the fog colour (v0) by the
; haze factor (v0.w), premultiplied by their alpha, which is the result's alpha.
ps_2_0
dcl v0
dcl t0.xy
dcl_2d s0
texld r0, t0, s0
lrp r1.xyz, v0.w, r0, v0
mul r1.xyz, r1, r0.w
mov r1.w, r0.w
mov oC0, r1
