; A quarter-size target: each pixel averages the 4 x 4 source texels it covers with four
; bilinear taps at (1, 1), (3, 1), (1, 3) and (3, 3) texels from its corner, then weighs the
; average by its own luminance so only bright parts bloom. c0 = ScreenDimsInv of the source.
ps_2_0
def c1, 0.2125, 0.7154, 0.0721, 0.25
def c2, 1.0, 1.0, 0.0, 0.0
def c3, 3.0, 1.0, 0.0, 0.0
def c4, 1.0, 3.0, 0.0, 0.0
def c5, 3.0, 3.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
mov r2, t0
mad r2.xy, c0, c2, t0
mov r3, t0
mad r3.xy, c0, c3, t0
mov r4, t0
mad r4.xy, c0, c4, t0
mov r5, t0
mad r5.xy, c0, c5, t0
texld r6, r2, s0
texld r7, r3, s0
texld r8, r4, s0
texld r9, r5, s0
add r6, r6, r7
add r6, r6, r8
add r6, r6, r9
mul r6, r6, c1.w
dp3 r7.x, r6, c1
mul r6, r6, r7.x
mov oC0, r6
