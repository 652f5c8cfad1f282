; The sky of two layer sets blended by c8 skyBlendWeights0.w (the first set's weight): the
; premultiplied base layers (s0, s2) and cloud layers (s1, s3) of both sets are blended, the
; clouds laid over the base; the haze (v0) lies over the result. Opaque.
ps_2_0
def c9, 0.0, 1.0, 0.0, 0.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl t2.xy
dcl t3.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
texld r0, t0, s0
texld r1, t1, s1
texld r2, t2, s2
texld r3, t3, s3
mul r0.xyz, r0, r0.w
mul r1.xyz, r1, r1.w
mul r2.xyz, r2, r2.w
mul r3.xyz, r3, r3.w
lrp r4, c8.w, r0, r2
lrp r5, c8.w, r1, r3
add r6.w, c9.y, -r5.w
mad r4.xyz, r4, r6.w, r5
lrp r4.xyz, v0.w, r4, v0
mov r4.w, c9.y
mov oC0, r4
