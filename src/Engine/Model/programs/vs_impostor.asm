; The impostor image material's vertex program: the quad's corners through the
; world-view-projection rows (c0-c3 grWorldViewProj), its texture coordinates passed on, and
; the quad's colour (c4 grModelColor), whose alpha carries the cross-fade.
vs_2_0
dcl_position v0
dcl_texcoord0 v1
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
mov oD0, c4
mov oT0, v1
