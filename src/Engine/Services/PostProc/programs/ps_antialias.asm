; Edge antialiasing on luminance (the green channel): where the local contrast is high
; enough, find the edge's orientation, walk along it both ways until the luminance leaves the
; edge's average, and blend across the edge by how near the pixel is to the edge's nearer
; end; thin features get an extra blend from a 3 x 3 low-pass. Output alpha is the centre's
; luminance. c0 = ScreenDimsInv of the source. Shader model 3.0, paired with vs_pass_3.
ps_3_0
def c1, 0.5, 1.0, 2.0, 0.0
def c2, 0.166, 0.0833, 0.75, 0.25       ; edge threshold, its floor, sub-pixel amount, quarter
def c3, 1.0, 2.5, 4.5, 8.5              ; search distances, texels (steps 1, 1.5, 2, 4, 12)
def c4, 20.5, 0.0833333358, -2.0, 3.0   ; last distance, 1/12, smoothing curve
def c5, 0.00001, 0.0, 0.0, 0.0
dcl_texcoord0 v0.xy
dcl_2d s0
; centre and its four neighbours
mov r0, c1.w
mad r0.xy, c0, c1.x, v0
texld r1, r0, s0
mov r2, r0
add r2.y, r0.y, -c0.y
texld r3, r2, s0
mov r2, r0
add r2.y, r0.y, c0.y
texld r4, r2, s0
mov r2, r0
add r2.x, r0.x, -c0.x
texld r5, r2, s0
mov r2, r0
add r2.x, r0.x, c0.x
texld r6, r2, s0
mov r7.x, r3.y                          ; r7 = lumas N, S, W, E
mov r7.y, r4.y
mov r7.z, r5.y
mov r7.w, r6.y
; contrast and its threshold
max r8.x, r7.x, r7.y
max r8.y, r7.z, r7.w
max r8.x, r8.x, r8.y
max r8.x, r8.x, r1.y
min r8.y, r7.x, r7.y
min r8.z, r7.z, r7.w
min r8.y, r8.y, r8.z
min r8.y, r8.y, r1.y
add r8.z, r8.x, -r8.y                   ; range
mul r8.w, r8.x, c2.x
max r8.w, r8.w, c2.y                    ; threshold
; the corners
mov r2, r0
add r2.xy, r0, -c0
texld r9, r2, s0
mov r2, r0
add r2.xy, r0, c0
texld r10, r2, s0
mov r11, c0
mov r11.y, -c0.y
mov r2, r0
add r2.xy, r0, r11
texld r12, r2, s0
mov r2, r0
add r2.xy, r0, -r11
texld r13, r2, s0
mov r14.x, r9.y                         ; r14 = lumas NW, NE, SW, SE
mov r14.y, r12.y
mov r14.z, r13.y
mov r14.w, r10.y
; orientation: r16.z >= 0 for an edge running along x
add r15.x, r7.x, r7.y
mad r15.x, r1.y, -c1.z, r15.x
add r15.y, r14.x, r14.z
mad r15.y, r7.z, -c1.z, r15.y
add r15.z, r14.y, r14.w
mad r15.z, r7.w, -c1.z, r15.z
abs r15.xyz, r15
mad r16.x, r15.x, c1.z, r15.y
add r16.x, r16.x, r15.z
add r15.x, r7.z, r7.w
mad r15.x, r1.y, -c1.z, r15.x
add r15.y, r14.x, r14.y
mad r15.y, r7.x, -c1.z, r15.y
add r15.z, r14.z, r14.w
mad r15.z, r7.y, -c1.z, r15.z
abs r15.xyz, r15
mad r16.y, r15.x, c1.z, r15.y
add r16.y, r16.y, r15.z
add r16.z, r16.x, -r16.y
; sub-pixel blend from the low-pass
add r17.x, r7.x, r7.y
add r17.x, r17.x, r7.z
add r17.x, r17.x, r7.w
mul r17.x, r17.x, c1.z
add r17.y, r14.x, r14.y
add r17.y, r17.y, r14.z
add r17.y, r17.y, r14.w
add r17.x, r17.x, r17.y
mul r17.x, r17.x, c4.y
add r17.x, r17.x, -r1.y
abs r17.x, r17.x
max r17.w, r8.z, c5.x
rcp r17.z, r17.w
mul_sat r17.x, r17.x, r17.z
mad r17.y, r17.x, c4.z, c4.w
mul r17.y, r17.y, r17.x
mul r17.y, r17.y, r17.x
mul r17.y, r17.y, r17.y
mul r17.y, r17.y, c2.z
; across the edge: the steeper side, its step, and the edge's average and threshold
cmp r18.x, r16.z, r7.x, r7.z
cmp r18.y, r16.z, r7.y, r7.w
cmp r18.z, r16.z, c0.y, c0.x
mov r19, c1.w                           ; along the edge, one texel
cmp r19.x, r16.z, c0.x, c1.w
cmp r19.y, r16.z, c1.w, c0.y
mov r20, c1.w                           ; across the edge, unit
cmp r20.x, r16.z, c1.w, c1.y
cmp r20.y, r16.z, c1.y, c1.w
add r21.x, r18.x, -r1.y
abs r21.x, r21.x
add r21.y, r18.y, -r1.y
abs r21.y, r21.y
add r21.z, r21.x, -r21.y
cmp r18.z, r21.z, -r18.z, r18.z
cmp r18.w, r21.z, r18.x, r18.y
add r22.x, r18.w, r1.y
mul r22.x, r22.x, c1.x
max r22.y, r21.x, r21.y
mul r22.y, r22.y, c2.w
mul r23.xy, r20, r18.z
mov r24, r0
mad r24.xy, r23, c1.x, r0               ; on the edge
; the walk: r25 one way, r26 the other (distance, luminance step, ended)
mov r25, c1.w
mov r26, c1.w
mov r2, r24
mad r2.xy, r19, -c3.x, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r25.x, -r25.z, c3.x, r25.x
cmp r25.y, -r25.z, r27.x, r25.y
cmp r25.z, r27.z, c1.y, r25.z
mov r2, r24
mad r2.xy, r19, c3.x, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r26.x, -r26.z, c3.x, r26.x
cmp r26.y, -r26.z, r27.x, r26.y
cmp r26.z, r27.z, c1.y, r26.z
mov r2, r24
mad r2.xy, r19, -c3.y, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r25.x, -r25.z, c3.y, r25.x
cmp r25.y, -r25.z, r27.x, r25.y
cmp r25.z, r27.z, c1.y, r25.z
mov r2, r24
mad r2.xy, r19, c3.y, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r26.x, -r26.z, c3.y, r26.x
cmp r26.y, -r26.z, r27.x, r26.y
cmp r26.z, r27.z, c1.y, r26.z
mov r2, r24
mad r2.xy, r19, -c3.z, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r25.x, -r25.z, c3.z, r25.x
cmp r25.y, -r25.z, r27.x, r25.y
cmp r25.z, r27.z, c1.y, r25.z
mov r2, r24
mad r2.xy, r19, c3.z, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r26.x, -r26.z, c3.z, r26.x
cmp r26.y, -r26.z, r27.x, r26.y
cmp r26.z, r27.z, c1.y, r26.z
mov r2, r24
mad r2.xy, r19, -c3.w, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r25.x, -r25.z, c3.w, r25.x
cmp r25.y, -r25.z, r27.x, r25.y
cmp r25.z, r27.z, c1.y, r25.z
mov r2, r24
mad r2.xy, r19, c3.w, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r26.x, -r26.z, c3.w, r26.x
cmp r26.y, -r26.z, r27.x, r26.y
cmp r26.z, r27.z, c1.y, r26.z
mov r2, r24
mad r2.xy, r19, -c4.x, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r25.x, -r25.z, c4.x, r25.x
cmp r25.y, -r25.z, r27.x, r25.y
cmp r25.z, r27.z, c1.y, r25.z
mov r2, r24
mad r2.xy, r19, c4.x, r24
texld r27, r2, s0
add r27.x, r27.y, -r22.x
abs r27.z, r27.x
add r27.z, r27.z, -r22.y
cmp r26.x, -r26.z, c4.x, r26.x
cmp r26.y, -r26.z, r27.x, r26.y
cmp r26.z, r27.z, c1.y, r26.z
; blend across by the nearer end, when its step leads away from the centre's side
min r28.x, r25.x, r26.x
add r28.y, r25.x, r26.x
rcp r28.y, r28.y
mad r28.z, -r28.x, r28.y, c1.x
add r28.w, r26.x, -r25.x
cmp r29.x, r28.w, r25.y, r26.y
add r29.y, r1.y, -r22.x
mul r29.z, r29.x, r29.y
cmp r28.z, r29.z, c1.w, r28.z
max r28.z, r28.z, r17.y
mov r2, r0
mad r2.xy, r23, r28.z, r0
texld r30, r2, s0
mov r30.w, r1.y
mov r1.w, r1.y
add r31.x, r8.z, -r8.w
cmp oC0, r31.x, r30, r1
