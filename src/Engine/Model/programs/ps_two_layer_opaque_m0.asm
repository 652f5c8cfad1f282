; Two-layer shader material, opaque (sort order 2, not translucent), lighting mode 0: the
; second layer modulated by the lit colour; the first layer's alpha keeps the material's
; cut-out. s0 first layer, s1 second layer.
ps_2_0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r1.xyz, r1, v0
mov r1.w, r0.w
mov oC0, r1
