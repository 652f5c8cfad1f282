// Building the colour matrix of a colour adjustment (ImgAdjApply in ImgProcess.h) from
// photographic controls. Each builder makes a transform T and sets matrix = T x matrix, so
// T acts after what the matrix already held; elements are computed in double precision
// and kept as floats. Brightness 0, contrast 1, hue 0, saturation 1, value 1 and scale 1
// leave colours unchanged. Pure functions: any thread.
#pragma once

#include "Engine/Gr/Img/ImgProcess.h"

void ImgAdjMatrixIdentity(ImgAdjMatrix* matrix);
// matrix = m x matrix, as affine transforms.
void ImgAdjMatrixConcat(const ImgAdjMatrix* m, ImgAdjMatrix* matrix);
// Every channel c becomes contrast x c + (2 brightness + 1 - contrast) x 128.
void ImgAdjMatrixBrightnessContrast(float brightness, float contrast, ImgAdjMatrix* matrix);
// The same with a brightness per channel (0 blue, 1 green, 2 red).
void ImgAdjMatrixChannelBrightnessContrast(float brightness0, float brightness1, float brightness2, float contrast,
                                           ImgAdjMatrix* matrix);
void ImgAdjMatrixScale(float scale0, float scale1, float scale2, ImgAdjMatrix* matrix);
// Hue (radians) turns colours about the grey axis, saturation scales their distance from
// it and value their component along it.
void ImgAdjMatrixHueSaturationValue(float hue, float saturation, float value, ImgAdjMatrix* matrix);
