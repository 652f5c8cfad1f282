; The previous frame zoomed about the screen centre, laid over the target with alpha
; `amount`: c0 = MotionBlur ((zoom - 1) / 2, 1 - (zoom - 1), 0, amount), c1 = ScreenDimsInv.
ps_2_0
def c2, 0.5, 0.0, 0.0, 0.0
dcl t0.xy
dcl_2d s0
mov r0, t0
mad r0.xy, c1, c2.x, t0
mad r0.xy, r0, c0.y, c0.x
texld r1, r0, s0
mov r1.w, c0.w
mov oC0, r1
