; The shiny simple terrain chunk's pixel program (texture quality up to 2): the plain variant
; 0 colour (colour texture s0, light map s1) turned towards the cube map (s2, along the
; mirrored eye ray) by the shine the vertex program left in the colour's alpha.
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl t2.xyz
dcl_2d s0
dcl_2d s1
dcl_cube s2
texld r0, t0, s0
texld r1, t1, s1
texld r2, t2, s2
lrp r0.xyz, r1.w, r1, r0
lrp r3.xyz, v0.w, r2, r0
mov r3.w, c0.w
mov oC0, r3
