; The simple terrain chunk's vertex program: the grid vertices through the world-view-
; projection rows (c0-c3 grWorldViewProj); the chunk's coordinates (set 0) address both the
; pre-blended colour texture and the light map, which span the whole chunk.
; The haze: the view-space depth from the view rows (c4-c6 grView) through the device's
; linear haze (c7 grHazeParams: factor = z x -c7.z + c7.w), as the fixed pipeline fogs.
vs_2_0
dcl_position v0
dcl_texcoord0 v1
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oT0, v1
mov oT1, v1
dp4 r0.z, v0, c6
mad oFog, -r0.z, c7.z, c7.w
