; The shiny detailed terrain chunk's pixel program (texture quality up to 2): the plain
; variant 0 colour (three atlas layers s0-s2, light map s3) turned towards the cube map (s4,
; along the mirrored eye ray) by the shine the vertex program left in the colour's alpha.
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl t2.xy
dcl t3.xy
dcl t4.xyz
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
dcl_cube s4
texld r0, t0, s0
texld r1, t1, s1
texld r2, t2, s2
texld r3, t3, s3
texld r5, t4, s4
lrp r4.xyz, r1.w, r1, r0
lrp r0.xyz, r2.w, r2, r4
lrp r0.xyz, r3.w, r3, r0
lrp r4.xyz, v0.w, r5, r0
mov r4.w, c0.w
mov oC0, r4
