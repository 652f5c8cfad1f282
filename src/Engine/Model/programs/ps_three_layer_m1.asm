; Three-layer shader material (third layer's op 14), lighting mode 1 only: the third layer
; laid over the second by the first layer's alpha, then modulated by the doubled lit colour.
ps_2_0
def c0, 2.0, 2.0, 2.0, 1.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, t0, s0
texld r1, t1, s1
texld r2, t1, s2
lrp r3, r0.w, r2, r1
mul r3, r3, v0
mul r3.xyz, r3, c0
mov oC0, r3
