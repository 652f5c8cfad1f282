; The sky of one layer set: layer 0 (s0) premultiplied by its alpha, under layer 1 (s1) by
; its alpha; the haze (v0: fog colour, alpha the haze factor) lies over the result. Opaque.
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
lrp r2.xyz, r1.w, r1, r0
lrp r2.xyz, v0.w, r2, v0
mov r2.w, c9.y
mov oC0, r2
