; The warped composite's grid: each vertex moves by a radial wave and two diagonal waves,
; faded to nothing within a tenth of the screen's edges; texture coordinates stay put.
; c0 = DistortAFT (amplitude, frequency * pi, phase, 0). Sines are cosines a quarter period
; on, the angle wrapped into [-pi, pi) and the cosine taken by its series to the tenth power.
vs_2_0
def c1, 2.0, -2.0, -1.0, 1.0
def c2, 0.0, 1.0, 0.5, 10.0
def c3, 1.41421354, 0.333333343, 0.001, 0.159154937
def c4, 6.28318548, -3.14159274, -1.57079637, 0.00000001
def c5, -0.5, 0.0416666418, -0.00138883968, 0.0000247609005
def c6, -0.000000252398507, 0.0, 0.0, 0.0
dcl_position v0
add r0.xy, v0, -c2.z
mul r1.x, r0.x, r0.x
mad r1.x, r0.y, r0.y, r1.x
max r1.x, r1.x, c4.w
rsq r1.y, r1.x
mul r1.x, r1.x, r1.y
mad r2.x, c0.y, r1.x, c0.z
add r3.x, r0.x, r0.y
mul r3.x, r3.x, c3.x
mad r2.y, c0.y, r3.x, c0.z
add r3.y, r0.y, -r0.x
mul r3.y, r3.y, c3.x
mad r2.z, c0.y, r3.y, c0.z
add r2.xyz, r2, c4.z
mad r2.xyz, r2, c3.w, c2.z
frc r2.xyz, r2
mad r2.xyz, r2, c4.x, c4.y
mul r4.xyz, r2, r2
mad r5.xyz, r4, c6.x, c5.w
mad r5.xyz, r4, r5, c5.z
mad r5.xyz, r4, r5, c5.y
mad r5.xyz, r4, r5, c5.x
mad r5.xyz, r4, r5, c2.y
mul r5.xyz, r5, c0.x
mul r6.xy, r0, r5.x
mul r5.yz, r5, c3.x
add r6.x, r6.x, r5.y
add r6.x, r6.x, -r5.z
add r6.y, r6.y, r5.y
add r6.y, r6.y, r5.z
add r7.xy, c2.y, -v0
min r7.xy, r7, v0
mul r7.xy, r7, c2.w
min r7.xy, r7, c2.y
mul r7.x, r7.x, r7.y
sge r7.y, r7.x, c3.z
mul r7.x, r7.x, r7.y
mul r7.x, r7.x, c3.y
mad r8.xy, r6, r7.x, v0
mad oPos.xy, r8, c1, c1.zwzw
mov oPos.zw, c2.xxxy
mov oT0, v0
