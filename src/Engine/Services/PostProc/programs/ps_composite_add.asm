; scene + bloom * amount. c0 = ScreenDimsInv, c1 = BloomDimsInv, c2 = BloomAmount; r2 scene, r3 weighted bloom.
ps_2_0
def c10, 0.2125, 0.7154, 0.0721, 0.5
def c11, 1.0, 0.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
dcl_2d s1
mov r0, t0
mad r0.xy, c0, c10.w, t0
mov r1, t0
mad r1.xy, c1, c10.w, t0
texld r2, r0, s0
texld r3, r1, s1
mul r3, r3, c2
add r4, r2, r3
mov oC0, r4
