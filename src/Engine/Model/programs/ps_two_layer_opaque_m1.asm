; Two-layer shader material, opaque, lighting mode 1: as mode 0 with the lit colour doubled
; (the brighter lighting of mode 1 maps 0.5 to full).
ps_2_0
def c0, 2.0, 2.0, 2.0, 1.0
dcl v0
dcl t0.xy
dcl t1.xy
dcl_2d s0
dcl_2d s1
texld r0, t0, s0
texld r1, t1, s1
mul r1.xyz, r1, v0
mul r1.xyz, r1, c0
mov r1.w, r0.w
mov oC0, r1
