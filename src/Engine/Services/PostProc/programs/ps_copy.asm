; The source at the texel under the pixel: c0 = ScreenDimsInv of the source.
ps_2_0
def c1, 0.5, 0.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
mov r1, t0
mad r1.xy, c0, c1.x, t0
texld r0, r1, s0
mov oC0, r0
