; Two-layer shader material, blended (translucent or another sort order), lighting mode 0:
; the second layer modulated by the lit colour, its alpha times the first layer's and the
; colour's alpha.
ps_2_0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r1, r1, v0
mul r1.w, r1.w, r0.w
mov oC0, r1
