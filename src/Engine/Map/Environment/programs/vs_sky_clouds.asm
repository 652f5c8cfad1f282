; The high cloud dome's vertex program: as the sky's, its layers drifting by c6
; skyCloudScroll2; the colour is the fog colour (c7) with the haze factor as its alpha.
vs_2_0
def c9, 0.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_color v1
dcl_texcoord0 v2
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
add r0, v2, c6
mov oT0, r0
mov oT1, r0
mad r1.w, v1.x, c5.x, c5.y
max r1.w, r1.w, c9.x
min r1.w, r1.w, c9.y
mov r1.xyz, c7
mov oD0, r1
