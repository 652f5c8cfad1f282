; Four bilinear taps from the texel centre along x: c0 = BlurParams (1/width, 1/height,
; 0, scale). The taps sit
; between texel pairs, so four reads weigh seven texels.
ps_2_0
def c1, -2.24766374, -0.444671959, 1.33924365, 3.0
def c2, 0.147913605, 0.487427473, 0.328026086, 0.036632847
def c3, 0.5, 0.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
mov r10, t0
mad r10.xy, c0, c3.x, t0
mul r0, c1, c0.w
mul r0, r0, c0.x
mov r1, r10
add r1.x, r10.x, r0.x
mov r2, r10
add r2.x, r10.x, r0.y
mov r3, r10
add r3.x, r10.x, r0.z
mov r4, r10
add r4.x, r10.x, r0.w
texld r5, r1, s0
texld r6, r2, s0
texld r7, r3, s0
texld r8, r4, s0
mul r9, r5, c2.x
mad r9, r6, c2.y, r9
mad r9, r7, c2.z, r9
mad r9, r8, c2.w, r9
mov oC0, r9
