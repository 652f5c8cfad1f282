; The simple terrain chunk's pixel program, material variant 0: the pre-blended colour texture
; (s0) lit by the chunk's light map (s1), its darkness taken as it is. Opaque.
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
lrp r0.xyz, r1.w, r1, r0
mul r0.xyz, r0, c0
mov r0.w, c0.w
mov oC0, r0
