; The simple terrain chunk's pixel program, material variant 1: the pre-blended colour texture
; (s0) lit by the chunk's light map (s1), its darkness taken at half strength. Opaque.
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
def c1, 0.5, 0.5, 0.5, 0.5
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r1.w, r1.w, c1.w
lrp r0.xyz, r1.w, r1, r0
mul r0.xyz, r0, c0
mov r0.w, c0.w
mov oC0, r0
