; The ground-cover pixel program: the atlas (s0 at t0) darkened by the terrain's light map
; (s1 at t1, whose alpha is how dark the ground is), in the model's colour (v0), whose alpha
; fades the cluster out with distance.
ps_2_0
def c0, 1.0, 0.0, 0.0, 0.0
dcl t0.xy
dcl t1.xy
dcl v0
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
add r1.x, c0.x, -r1.w
mul r0.xyz, r0, r1.x
mul r0, r0, v0
mov oC0, r0
