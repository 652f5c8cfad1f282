; The shiny detailed terrain chunk's vertex program: as the plain one (c0-c3 grWorldViewProj,
; sets 0 to 2 the atlas layers, set 3 the light map), and further the eye ray from the camera
; (c4 grCameraPosition) mirrored about the normal for the cube map (oT4), and the shine in the
; colour: c6 trnShinyStrength times 1 - altitude / (2 x shiny height), held to [0, 1], with
; c5 trnShinyHeight.x = -1 / (2 x height) and the altitude -z. The shine is world-space: the
; chunk's vertices are in world units. World coordinates for the shiny texture go to oT5.
; The haze as in the plain program, with the view rows in c7-c9 and grHazeParams in c11.
vs_2_0
def c10, 1.0, 0.0, 2.0, 0.0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_texcoord1 v3
dcl_texcoord2 v4
dcl_texcoord3 v5
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oT0, v2
mov oT1, v3
mov oT2, v4
mov oT3, v5
add r0.xyz, v0, -c4
nrm r1.xyz, r0
nrm r2.xyz, v1
dp3 r3.x, r1, r2
mul r3.x, r3.x, c10.z
mad oT4.xyz, -r3.xxx, r2, r1
mad r5.x, -v0.z, c5.x, c10.x
max r5.x, r5.x, c10.y
min r5.x, r5.x, c10.x
mul oD0, c6, r5.xxxx
mov oT5.xy, v0
dp4 r6.z, v0, c9
mad oFog, -r6.z, c11.z, c11.w
