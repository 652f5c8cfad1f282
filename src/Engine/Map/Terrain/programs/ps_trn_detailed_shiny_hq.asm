; The shiny detailed terrain chunk's pixel program above texture quality 2: as the one below
; it, with the mirrored eye ray (t4) bent by the shiny texture (s4, a normal map read at the
; world position t5 times c1 trnShinyScale) by c0 trnNScale.x before the cube map (s5).
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c2, 2.0, -1.0, 1.0, 0.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl t2.xy
dcl t3.xy
dcl t4.xyz
dcl t5.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_2d s4
dcl_cube s5
mul r6.xy, t5, c1
texld r6, r6, s4
mad r6.xy, r6, c2.x, c2.y
mul r6.xy, r6, c0.x
mov r6.z, c2.w
add r7.xyz, t4, r6
texld r0, t0, s0
texld r1, t1, s1
texld r2, t2, s2
texld r3, t3, s3
texld r5, r7, s5
lrp r4.xyz, r1.w, r1, r0
lrp r0.xyz, r2.w, r2, r4
lrp r0.xyz, r3.w, r3, r0
lrp r4.xyz, v0.w, r5, r0
mov r4.w, c2.z
mov oC0, r4
