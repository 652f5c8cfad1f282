; The simple terrain chunk's vertex program: the grid vertices through the world-view-
; projection rows (c0-c3 grWorldViewProj); the chunk's coordinates (set 0) address both the
; pre-blended colour texture and the light map, which span the whole chunk.
vs_2_0
dcl_position v0
dcl_texcoord0 v1
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oT0, v1
mov oT1, v1
