; One step up the high-quality bloom chain: nine taps about a quarter texel past the
; pixel's position (weights 4, 2 and 1, over 16), each held half a texel inside the source
; region. c0 = ScreenViewport, c1 = ScreenDimsInv of the source. This variant also
; weighs the result by its Rec. 601 luminance.
ps_2_0
def c2, 0.25, 0.125, 0.0625, 0.0
def c3, 0.299, 0.587, 0.114, 0.5
def c4, 1.0, 0.0, 0.0, 0.0
def c5, -1.0, 0.0, 0.0, 0.0
def c6, 0.0, 1.0, 0.0, 0.0
def c7, 0.0, -1.0, 0.0, 0.0
def c8, 1.0, 1.0, 0.0, 0.0
def c9, -1.0, 1.0, 0.0, 0.0
def c10, 1.0, -1.0, 0.0, 0.0
def c11, -1.0, -1.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
mad r0.xy, c1, c3.w, c0
mad r1.xy, c1, -c3.w, c0.zwzw
mov r2, c2.w
mad r2.xy, c1, c2.x, t0
mov r3, c2.w
mov r5, c2.w
mov r3.xy, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.x, r5
mad r3.xy, c1, c4, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.y, r5
mad r3.xy, c1, c5, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.y, r5
mad r3.xy, c1, c6, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.y, r5
mad r3.xy, c1, c7, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.y, r5
mad r3.xy, c1, c8, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.z, r5
mad r3.xy, c1, c9, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.z, r5
mad r3.xy, c1, c10, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.z, r5
mad r3.xy, c1, c11, r2
max r3.xy, r3, r0
min r3.xy, r3, r1
texld r4, r3, s0
mad r5, r4, c2.z, r5
dp3 r6.x, r5, c3
mul r5, r5, r6.x
mov oC0, r5
