; Horizon-based ambient occlusion from a depth surface. Each pixel rebuilds its view-space
; position from depth through the inverse projection, takes a normal from its four
; neighbours, and walks 8 directions (turned by a per-pixel random angle) 4 steps each,
; raising a horizon over the angle bias; rising horizons near the pixel add occlusion.
; Output: 1 - occlusion, alpha 1. Every depth read is one texel's centre.
; c0 = ScreenDimsInv of the depth surface, c1-c4 = ProjInv0-3, c5 = ProjScale,
; c6 = SsaoParams (radius, angle bias, exponent). Shader model 3.0, with vs_pass_3.
;
; A position at the texture coordinate in rN.xy lands in r23.xyz:
;   q = (2u - 1) ProjInv0 - (2v - 1) ProjInv1 + depth ProjInv2 + ProjInv3; q.xyz / q.w
; Registers: r0 the pixel's coordinate, r1 its position, r13 the normal, r14 the surface size,
; r16 the radius times the size, r17 (rnd, angle, sum), r18.w 1 / radius.
ps_3_0
def c7, 0.5, 1.0, 2.0, 0.0
def c8, 12.9898, 78.233, 43758.5469, 0.001
def c9, 0.159154937, 6.28318548, 3.14159274, 0.785398185   ; 1 / 2pi, 2pi, pi, pi / 4
def c10, 0.00000001, 0.125, 0.333333343, -1.0
defi i0, 8, 0, 0, 0
defi i1, 4, 0, 0, 0
dcl_texcoord0 v0.xy
dcl_2d s0
mov r0, c7.w
mov r0.xy, v0
mov r20, c7.w                            ; texldl reads level .w = 0
; the pixel's position
mad r20.xy, c0, c7.x, r0          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r0, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
mov r1, r23
; its neighbours' offsets: left r3, right r4, up r5, down r6
mov r2, r0
add r2.x, r0.x, -c0.x
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
add r3.xyz, r23, -r1
mov r2, r0
add r2.x, r0.x, c0.x
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
add r4.xyz, r23, -r1
mov r2, r0
add r2.y, r0.y, -c0.y
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
add r5.xyz, r23, -r1
mov r2, r0
add r2.y, r0.y, c0.y
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
add r6.xyz, r23, -r1
; the four corner normals, weighed by how little depth changes along their edges
crs r7.xyz, r5, r3                       ; up x left
nrm r7.xyz, r7
crs r8.xyz, r4, r5                       ; right x up
nrm r8.xyz, r8
crs r9.xyz, r6, r4                       ; down x right
nrm r9.xyz, r9
crs r10.xyz, r3, r6                      ; left x down
nrm r10.xyz, r10
abs r12.x, r3.z
abs r12.y, r4.z
abs r12.z, r5.z
abs r12.w, r6.z
add r11.x, r12.z, r12.x
add r11.y, r12.y, r12.y
add r11.z, r12.w, r12.z
add r11.w, r12.x, r12.w
mul r11, r11, r11
add r11, r11, c8.w
rcp r11.x, r11.x
rcp r11.y, r11.y
rcp r11.z, r11.z
rcp r11.w, r11.w
mul r13.xyz, r7, r11.x
mad r13.xyz, r8, r11.y, r13
mad r13.xyz, r9, r11.z, r13
mad r13.xyz, r10, r11.w, r13
dp3 r13.w, r13, r13
add r13.w, r13.w, c10.x
rsq r13.w, r13.w
mul r13.xyz, r13, r13.w
; the radius in texture units along x, and times the surface size
rcp r14.x, c0.x
rcp r14.y, c0.y
mad r15.x, c5.z, r1.z, c5.w
rcp r15.x, r15.x
mul r15.x, r15.x, c6.x
mul r15.x, r15.x, c5.x
mul r15.x, r15.x, c7.x
mul r15.x, r15.x, c0.x
mul r16.xy, r15.x, r14
rcp r18.w, c6.x
; the pixel's random number: frac(sin(dot(uv, (12.9898, 78.233))) * 43758.5469)
mul r17.xy, r0, c8
add r17.x, r17.x, r17.y
mad r17.x, r17.x, c9.x, c7.x
frc r17.x, r17.x
mad r17.x, r17.x, c9.y, -c9.z
sincos r18.xy, r17.x
mul r17.x, r18.y, c8.z
frc r17.x, r17.x
mul r17.y, r17.x, c9.y                   ; the first direction's angle
mov r17.z, c7.w                          ; the sum
rep i0
    ; the direction, its angle wrapped into one period
    mad r18.x, r17.y, c9.x, c7.x
    frc r18.x, r18.x
    mad r18.x, r18.x, c9.y, -c9.z
    sincos r19.xy, r18.x
    ; the tangent one pixel along it, in the plane of the normal: r24
    mad r2.xy, r19, c0, r0
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
    add r24.xyz, r23, -r1
    dp3 r24.w, r13, r24
    mad r24.xyz, r13, -r24.w, r24
    ; whole pixels a step (r25), the first sample a random share of one step out (r27)
    mul r25.xy, r16, r19
    mad r25.xy, r25, c10.z, c7.x
    frc r26.xy, r25
    add r25.xy, r25, -r26
    add r26.xy, r25, -r19
    mad r26.xy, r26, r17.x, r19
    mad r27.xy, r26, c0, r0
    mul r25.xy, r25, c0
    mov r28.x, c6.y                      ; the horizon starts at the angle bias
    rep i1
        ; the sample snapped to its nearest texel
        mul r2.xy, r27, r14
        add r2.xy, r2, c7.x
        frc r26.xy, r2
        add r2.xy, r2, -r26
        mul r2.xy, r2, c0
mad r20.xy, c0, c7.x, r2          ; its texel's centre
texldl r21, r20, s0
mad r22.xy, r2, c7.z, c10.w         ; (2u - 1, 2v - 1)
mul r23, c1, r22.x
mad r23, c2, -r22.y, r23
mad r23, c3, r21.x, r23
add r23, r23, c4
rcp r23.w, r23.w
mul r23.xyz, r23, r23.w
        add r27.xy, r27, r25
        add r29.xyz, r23, -r1            ; H
        dp3 r29.w, r29, r29
        rsq r30.x, r29.w
        rcp r30.x, r30.x
        add r30.x, r30.x, c10.x          ; dist
        dp3 r30.y, r13, r29
        rcp r30.z, r30.x
        mul r30.y, -r30.y, r30.z         ; -(N . H) / dist
        dp3 r30.w, r24, r29
        cmp r30.y, r30.w, r30.y, c7.x    ; the elevation, 0.5 behind the tangent plane
        mul r31.x, r30.x, r18.w
        min r31.x, r31.x, c7.y
        mul r31.x, r31.x, r31.x
        add r31.x, c7.y, -r31.x          ; falloff
        add r31.y, r30.y, -r28.x
        max r31.y, r31.y, c7.w
        mad r17.z, r31.y, r31.x, r17.z
        max r28.x, r30.y, r28.x
    endrep
    add r17.y, r17.y, c9.w
endrep
mul r17.z, r17.z, c10.y
pow r17.z, r17.z, c6.z
min r17.z, r17.z, c7.y
max r17.z, r17.z, c7.w
mov r31, c7.y
add r31.xyz, c7.y, -r17.z
mov oC0, r31
