; The detailed terrain chunk's pixel program, material variant 1: the three atlas layers of the
; cell laid over each other by their alpha (s0 first, s2 last), then lit by the chunk's light
; map (s3), its darkness taken at half strength. Opaque.
; The light map's alpha says how dark the ground is, its colour is the terrain's dark colour.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
def c1, 0.5, 0.5, 0.5, 0.5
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
lrp r4.xyz, r1.w, r1, r0
lrp r0.xyz, r2.w, r2, r4
mul r3.w, r3.w, c1.w
lrp r0.xyz, r3.w, r3, r0
mul r0.xyz, r0, c0
mov r0.w, c0.w
mov oC0, r0
