; A shader model 1.1 pixel program: two textures blended by the diffuse alpha.
ps_1_1
tex t0
tex t1
mul r1, t0, v0
lrp r0, v0.a, t1, r1
