; Shader model 2 forms: an integer loop, relative constant addressing through a0, lrp,
; abs, nrm, crs and pow. A table of three colours sits in c4-c6.
vs_2_0
def c20, 1.0, 0.0, 3.0, 0.5
defi i0, 3, 0, 0, 0
dcl_position v0
dcl_texcoord0 v1
mov r0, c20.y
mov r1, v1
rep i0
    add r0, r0, r1
    mul r1, r1, c20.w
endrep
mova a0.x, v1.z
mov oT0, c4[a0.x]
abs r2, v1
lrp oT1, c20.w, r0, r2
nrm r3.xyz, v1
crs r4.xyz, r3, c20.xyw
mov oT2.xyz, r4
pow oT2.w, r2.x, c20.z
m4x4 oPos, v0, c0
