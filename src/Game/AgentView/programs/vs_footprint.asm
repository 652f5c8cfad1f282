; The normal-mapped footprint's vertex program. Its constants take the registers of their
; order in the material's name list: c0-c3 grWorldViewProj (rows), c4-c6 grView (rows),
; c7-c9 grWorld (rows), c10 grLightDirDir0 (the direction the sun's light travels), c11
; grHazeHeight, c12 grHazeParams. Inputs: the position, the ground normal, the tangent and
; binormal (scaled by the surface's bump factor), the atlas coordinates. Outputs: t0 the
; atlas coordinates, t1 the direction towards the sun in the footprint's frame (tangent,
; binormal, normal), so that a larger bump factor tilts the print's relief further; the haze
; as the device's height haze, max(min(linear, height), 1 - depth x c11.y).
vs_2_0
def c13, 1.0, 0.0, 0.0, 0.0
dcl_position v0
dcl_normal v1
dcl_tangent v2
dcl_binormal v3
dcl_texcoord0 v4
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oT0, v4
dp3 r1.x, c7, v2
dp3 r1.y, c8, v2
dp3 r1.z, c9, v2
dp3 r2.x, c7, v3
dp3 r2.y, c8, v3
dp3 r2.z, c9, v3
dp3 r3.x, c7, v1
dp3 r3.y, c8, v1
dp3 r3.z, c9, v1
dp3 r4.x, r1, -c10
dp3 r4.y, r2, -c10
dp3 r4.z, r3, -c10
mov r4.w, c13.x
mov oT1, r4
dp4 r5.z, v0, c6
dp4 r6.z, v0, c9
mad r7.x, -r5.z, c12.z, c12.w
mad r7.y, -r6.z, c11.z, c11.w
mad r7.z, -r5.z, c11.y, c13.x
min r7.x, r7.x, r7.y
max oFog, r7.x, r7.z
