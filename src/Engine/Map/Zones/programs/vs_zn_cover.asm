; The ground-cover vertex program. Its constants take the registers of their order in the
; cover's name list: c0-c3 grWorldViewProjT0..3, c4 znConst1 (2 pi, -pi, 1, -1/2), c5 znConst2
; (the cosine series' terms of x^10, x^8, x^6, x^4), c6 znConst3 (1 / 2 pi, 1/4, the phase per
; world unit), c7 znAfs (amplitude, strength, -, phase), c8-c9 grTexTrans0T0..1 (the light
; map's matrix of world x, y), c10 grConstColor. The sprites come already placed in the
; world; each vertex moves across by amplitude x strength x cos(phase + its place), so that
; neighbouring sprites sway out of step. t0 the atlas, t1 the light map.
vs_2_0
dcl_position v0
dcl_texcoord0 v1
add r0.x, v0.x, v0.y
mad r0.x, r0.x, c6.z, c7.w
mad r0.x, r0.x, c6.x, c6.y
frc r0.x, r0.x
mad r0.x, r0.x, c4.x, c4.y
mul r1.x, r0.x, r0.x
mad r1.y, r1.x, c5.x, c5.y
mad r1.y, r1.y, r1.x, c5.z
mad r1.y, r1.y, r1.x, c5.w
mad r1.y, r1.y, r1.x, c4.w
mad r1.y, r1.y, r1.x, c4.z
mul r1.z, c7.x, c7.y
mul r1.y, r1.y, r1.z
mov r2, v0
add r2.xy, r2, r1.yy
mov r2.w, c4.z
dp4 oPos.x, r2, c0
dp4 oPos.y, r2, c1
dp4 oPos.z, r2, c2
dp4 oPos.w, r2, c3
mov oT0, v1
dp4 oT1.x, v0, c8
dp4 oT1.y, v0, c9
mov oD0, c10
