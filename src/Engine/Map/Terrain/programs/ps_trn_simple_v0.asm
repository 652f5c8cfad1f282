; The simple terrain chunk's pixel program, material variant 0: the pre-blended colour texture
; (s0) lit by the chunk's light map (s1), the light map taken as it is. Opaque.
ps_2_0
def c0, 1.0, 1.0, 1.0, 1.0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r0.xyz, r0, r1
mul r0.xyz, r0, c0
mov r0.w, c0.w
mov oC0, r0
