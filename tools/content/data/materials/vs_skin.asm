; The fixture material's vertex program: position through the view-projection rows
; (c0-c3 = grViewProjT0..3), the normal's light term from the camera direction (c4 =
; grCamera) into the diffuse colour, texture coordinate set 0 passed on.
vs_2_0
def c5, 0.5, 0.5, 0.5, 1.0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
dp3 r0.x, v1, c4
mad oD0, r0.xxxx, c5, c5
mov oT0, v2
