; A vertex program in the way materials and the generator write them: rows of the
; transform in c0-c3, a light direction in c4, a material colour in c5, literals from def.
vs_1_1
def c10, 0.5, 2.0, -1.0, 0.25
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord0 v3
m4x4 oPos, v0, c0
dp3 r0.x, v1, v1
rsq r0.y, r0.x
mul r1.xyz, v1, r0.y
dp3 r2.x, r1, c4
max r2.x, r2.x, c10.w
mad oD0, v2, r2.x, c5
slt r3, v3, c10.x
sge r4, v3, c10.x
add r3, r3, -r4
mul oT0.xy, v3, c10.y
mov oT0.zw, r3.wzyx
min oT1, v3.yxwz, c10.z
m3x3 oT2.xyz, v1, c0
sub oT2.w, v3.x, c10.x
rcp oFog, r0.x
