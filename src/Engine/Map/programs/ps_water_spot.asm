; The water's second pass: the sun's spot (s1, luminance, read at t4 moved by the
; perturbation s0 times c27 waterBump.x) in c24 waterSpecularColor, weakened where the
; fresnel table (s2) says little is reflected; added to the first pass.
ps_2_0
dcl t0.xy
dcl t2.xy
dcl t4
dcl_2d s0
dcl_2d s1
dcl_2d s2
texld r0, t0, s0
rcp r1.w, t4.w
mul r1.xy, t4, r1.w
mad r1.xy, r0, c27.x, r1
texld r1, r1, s1
texld r2, t2, s2
mul r1, r1.x, c24
mul r1.xyz, r1, r2.w
mov oC0, r1
