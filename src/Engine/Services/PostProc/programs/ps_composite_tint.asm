; Tint: the saturated colour c is multiplied by the tint in the darks and screened by it in
; the lights (by squared luminance), then blended by the tint amount. c3 = PostProcSaturation,
; c4 = PostProcTintColor (r, g, b, amount), c5 = PostProcTintColorComp (1 - r, 1 - g, 1 - b, amount).
ps_2_0
def c10, 0.2125, 0.7154, 0.0721, 0.5
def c11, 1.0, 0.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
dcl_2d s1
mov r0, t0
mad r0.xy, c0, c10.w, t0
mov r1, t0
mad r1.xy, c1, c10.w, t0
texld r2, r0, s0
texld r3, r1, s1
mul r3, r3, c2
dp3 r6.x, r2, c10
lrp r7, c3, r2, r6.x
mul r8, r7, c4
add r9, c11.x, -r7
mul r9, r9, c5
add r9, c11.x, -r9
mul r10.x, r6.x, r6.x
lrp r11, r10.x, r9, r8
lrp r4, c4.w, r11, r7
add r4, r4, r3
mov oC0, r4
