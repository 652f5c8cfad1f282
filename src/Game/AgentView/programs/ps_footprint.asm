; The normal-mapped footprint's pixel program: the texture (s0) holds the print's relief as
; a normal in its colour and the print's coverage in its alpha. The print darkens the ground
; in a dark earth colour, less where its relief faces the sun (t1, the light in the
; footprint's frame).
ps_2_0
def c0, 2.0, -1.0, 0.5, 0.0
def c1, 0.16, 0.13, 0.09, 1.0
dcl t0.xy
dcl t1.xyz
dcl_2d s0
texld r0, t0, s0
mad r1.xyz, r0, c0.x, c0.y
nrm r2.xyz, t1
dp3_sat r3.x, r1, r2
mad r3.x, r3.x, c0.z, c0.z
mul r4.xyz, c1, r3.x
mov r4.w, r0.w
mov oC0, r4
