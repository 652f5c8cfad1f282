; The sky dome's vertex program. Constants: c0-c3 the world-view-projection rows, c4
; skyCloudScroll1 (x: the layers' drift), c5 skyHazeScale (x: scale, y: minus the bias), c7
; the fog colour. Inputs: the dome's grey (v1.x: 0 at the horizon, 1 at the top) and its
; coordinates. t0 and t2 read the layers as laid out, t1 and t3 the drifting second layers;
; the colour's alpha is the haze factor (1: clear of haze), clamped to 0..1.
vs_2_0
def c9, 0.0, 1.0, 0.0, 0.0
dcl_position v0
dcl_color v1
dcl_texcoord0 v2
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oT0, v2
add r0, v2, c4
mov oT1, r0
mov oT2, v2
mov oT3, r0
mad r1.w, v1.x, c5.x, c5.y
max r1.w, r1.w, c9.x
min r1.w, r1.w, c9.y
mov r1.xyz, c7
mov oD0, r1
