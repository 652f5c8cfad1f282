; The water's pixel program: the reflection (s1) read at the pixel's own screen position
; moved by the perturbation (s0, signed offsets) times the bump scale (c27 waterBump.x); the
; fresnel table (s2, alpha) times c19 waterFresnel gives how much of it shows over c21
; waterAbsorption; the pattern (s3) coloured by c20 waterPattern lies over both by its
; alpha; the surface grows opaque with the reflectance.
ps_2_0
def c29, 0.5, 1.0, 0.0, 0.0
dcl t0.xy
dcl t1
dcl t2.xy
dcl t3.xy
dcl_2d s0
dcl_2d s1
dcl_2d s2
dcl_2d s3
texld r0, t0, s0
rcp r1.w, t1.w
mul r1.xy, t1, r1.w
mad r1.xy, r0, c27.x, r1
texld r1, r1, s1
texld r2, t2, s2
texld r3, t3, s3
mul r2.w, r2.w, c19.x
lrp r4.xyz, r2.w, r1, c21
mul r5, r3, c20
lrp r4.xyz, r5.w, r5, r4
lrp r4.w, r2.w, c29.y, c21.w
mov oC0, r4
