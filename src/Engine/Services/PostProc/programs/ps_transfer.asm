; Darkens the target by the source's red channel: black with alpha 1 - amount * red, blended
; over the target. c0 = ScreenDimsInv, c1 = TransferAmount.
ps_2_0
def c2, 0.5, 0.0, 1.0, 0.0
dcl t0.xy
dcl_2d s0
mov r0, t0
mad r0.xy, c0, c2.x, t0
texld r1, r0, s0
mad r2.w, -c1.x, r1.x, c2.z
mov r2.xyz, c2.y
mov oC0, r2
