; The water disc's vertex program. Its constants take the registers of their order in the
; water's name list: c0-c3 grWorldViewProjT0..3 (rows), c8-c9 grTexTrans0T0..1 (the pattern's
; map of the disc's own position), c13-c14 grTexTrans3T0..1 (the sun spot's map of the clip
; position), c18 grCamera, c25-c26 grTexTrans2T0..1 (the perturbation's map). Outputs: t0 the
; perturbation, t1 the screen position for the reflection (projective), t2 the cosine of the
; view's angle with the surface for the fresnel table, t3 the pattern, t4 the sun spot
; (projective).
vs_2_0
def c28, 0.5, 0.0, 0.0, 1.0
dcl_position v0
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov oPos, r0
dp4 oT0.x, v0, c25
dp4 oT0.y, v0, c26
mul r2, r0, c28.x
add r1.x, r2.x, r2.w
add r1.y, r2.w, -r2.y
mov r1.z, c28.y
mov r1.w, r0.w
mov oT1, r1
add r3.xyz, c18, -v0
dp3 r3.w, r3, r3
rsq r3.w, r3.w
mul r3.x, r3.z, r3.w
max r4.x, r3.x, -r3.x
mov oT2, r4.x
dp4 oT3.x, v0, c8
dp4 oT3.y, v0, c9
dp4 r5.x, r0, c13
dp4 r5.y, r0, c14
mov r5.z, c28.y
mov r5.w, r0.w
mov oT4, r5
