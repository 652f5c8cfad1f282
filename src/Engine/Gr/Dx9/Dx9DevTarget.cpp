/*
 * Keeps clip planes and viewport in the context and sends them to Direct3D only when there is a
 * usable device, so that a later update can send them again after a reset. Clearing opens the
 * scene on demand, while copying and read-back close it first. Changing the render target fetches
 * the back buffer and its depth surface into the context, where they stay until a present or a
 * reset releases them. References taken for a single call are released before it returns, since a
 * leftover one would block the next reset.
 */
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Img/ImgFormat.h"

// What the device draws into and reads from: clears, user clip planes, the viewport,
// render targets, copies of the back buffer into textures, and read-back.

using namespace IDx9;

namespace {

void Release(D9Surface** surface) {
    if (*surface) (*surface)->Release();
    *surface = nullptr;
}

void EndScene(DxContext* context) {
    if (!context->inScene) return;
    context->device->EndScene();
    context->inScene = 0;
}

// IDxDevReadBack calls this before it copies, so that the overlay is part of the image read. The
// overlay sets its own states and draws past the draw code, whose declaration cache is therefore
// cleared afterwards.
void DrawOverlay(DxContext* context) {
    if (!context->perfHud) return;
    IDxShaderSetOverlayStates(context);
    IDxPerfHudDraw(context->perfHud, context->device);
    IDxDrawClearDeclCache(context);
}

// The engine format of the display's Direct3D format.
uint32_t EngineFormat(uint32_t format) {
    // The X and A variants of a layout share one engine format, because their bits lie in the same
    // places and differ only in whether the top ones mean anything.
    switch (format) {
        case D9_FMT_R8G8B8: return GR_FORMAT_RGB888;
        case D9_FMT_A8R8G8B8:
        case D9_FMT_X8R8G8B8: return GR_FORMAT_ARGB8888;
        case D9_FMT_R5G6B5: return GR_FORMAT_RGB565;
        case D9_FMT_X1R5G5B5:
        case D9_FMT_A1R5G5B5: return GR_FORMAT_ARGB1555;
        case D9_FMT_A4R4G4B4:
        case D9_FMT_X4R4G4B4: return GR_FORMAT_ARGB4444;
        default: ErrAssertFailed("No valid case for switch variable 'mode.Format'", __FILE__, __LINE__);
    }
}

// The back buffer copied into the system-memory read-back surface (kept between calls
// while size and format stay); through a resolve target when the back buffer is
// multisampled.
uint32_t CopyBackBuffer(DxContext* context, uint32_t width, uint32_t height, uint32_t format) {
    // GetRenderTargetData wants a system-memory destination of the same size and format as the
    // source, so a change in any of the three replaces the kept surface.
    D9Device* device = context->device;
    if (context->readBackSurface &&
        (context->readBackWidth != width || context->readBackHeight != height || context->readBackFormat != format))
        Release(&context->readBackSurface);
    if (!context->readBackSurface) {
        D9_RESULT r = device->CreateOffscreenPlainSurface(width, height, format, D9_POOL_SYSTEMMEM,
                                                          &context->readBackSurface);
        // Logged before the check, so that the size and format that were refused are on record.
        if (r == D9_ERR_INVALIDCALL) LogMsgA(LOG_ERROR, "(%u, %u, %u)\n", width, height, format);
        DX_CHECK(r);
        context->readBackWidth = width;
        context->readBackHeight = height;
        context->readBackFormat = format;
    }
    D9Surface* backBuffer = nullptr;
    DX_CHECK(device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &backBuffer));
    D9Surface* resolve = nullptr;
    // GetRenderTargetData cannot read a multisampled surface, so StretchRect first resolves it
    // into a plain one.
    if (context->aaType != D9_MULTISAMPLE_NONE) {
        D9_RESULT r = device->CreateRenderTarget(width, height, format, D9_MULTISAMPLE_NONE, 0, 0, &resolve);
        if (D9Failed(r)) {
            // Managed textures have copies in system memory, so pushing them out of video memory
            // may make room for a second try.
            device->EvictManagedResources();
            r = device->CreateRenderTarget(width, height, format, D9_MULTISAMPLE_NONE, 0, 0, &resolve);
        }
        if (D9Failed(r)) {
            resolve = nullptr;
            LogMsgA(LOG_ERROR, "Unable to create temp resolving surface for anti-aliased back buffer. (%u, %u) %u 0x%08x",
                    width, height, format, (uint32_t)r);
        } else if (D9Failed(r = device->StretchRect(backBuffer, nullptr, resolve, nullptr, D9_TEXF_POINT))) {
            LogMsgA(LOG_ERROR, "StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", width, height, format,
                    (uint32_t)r);
            // Without a resolved copy the call below is given the back buffer itself, and its
            // failure becomes the result of this method.
            Release(&resolve);
        }
    }
    D9_RESULT r = device->GetRenderTargetData(resolve ? resolve : backBuffer, context->readBackSurface);
    uint32_t result = r == D9_OK                 ? DDI_RESULT_OK
                      : r == D9_ERR_DEVICELOST   ? DDI_RESULT_DEVICE_LOST
                      : r == D9_ERR_NOTAVAILABLE ? DDI_RESULT_UNSUPPORTED
                                                 : DDI_RESULT_ERROR;
    Release(&resolve);
    // GetBackBuffer added a reference, which has to be given back.
    backBuffer->Release();
    return result;
}

}  // namespace

uint32_t IDx9::IDxDevClear(DxContext* context, const DdiCmdClear& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (IDxDevBeginScene(context) != DDI_RESULT_OK) return DDI_RESULT_DEVICE_LOST;
    uint32_t flags = 0;
    // For adapters with the compatibility flag, a clear of the back buffer includes colour even
    // when only depth was asked for; texture targets are cleared as requested.
    if ((cmd.flags & GR_CLEAR_COLOR) ||
        (context->devRenderTarget == DDI_INVALID_ID && (context->adapter.compatFlags & COMPAT_CLEAR_ALWAYS_COLOR)))
        flags |= D9_CLEAR_TARGET;
    if (cmd.flags & GR_CLEAR_DEPTH) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        flags |= D9_CLEAR_ZBUFFER;
    }
    // A stencil request is dropped when the depth format has none, because Direct3D fails the
    // whole clear if asked for a stencil that is not there.
    if ((cmd.flags & GR_CLEAR_STENCIL) && context->stencil) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        flags |= D9_CLEAR_STENCIL;
    }
    // With no rectangles given, Direct3D clears the current viewport and not necessarily the whole
    // target. Depth goes to 1.0, the far end, and stencil to 0.
    context->device->Clear(0, nullptr, flags, cmd.color, 1.0f, 0);
    return DDI_RESULT_OK;
}

// Copies cmd.count planes out of the caller's array, so the array need not outlive the call.
// Outside a frame, or without a usable device, they are only stored, and a later IDxDevApply sends
// them.
uint32_t IDx9::IDxDevSetClipPlanes(DxContext* context, const DdiCmdSetClipPlanes& cmd, const uint8_t* planes) {
    context->clipStore.SetCount(cmd.count);
    if (cmd.count) memcpy(context->clipStore.Ptr(), planes, (size_t)cmd.count * sizeof(DxPlane));
    if (!cmd.inFrame || !context->device || context->devLost) return DDI_RESULT_OK;
    return IDxDevApplyClipPlanes(context, nullptr);
}

// Sends the stored planes to the device, transformed by m if it is given. A device must exist
// unless the adapter's flags rule out clip planes. A plane that fails does not stop the rest; the
// result tells whether any call failed.
uint32_t IDx9::IDxDevApplyClipPlanes(DxContext* context, const float* m) {
    uint32_t count = context->clipStore.Count();
    context->clipPlanes = count;
    if (context->adapter.compatFlags & COMPAT_NO_CLIP_PLANES) return DDI_RESULT_OK;
    // Untransformed planes belong to no frustum, so the remembered id would no longer describe
    // what the device holds.
    if (!m) context->clipFrustum = DDI_INVALID_ID;
    bool failed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const float* p = context->clipStore.Ptr()[i].v;
        float plane[4];
        // The plane is a row vector multiplied by the matrix, which is stored row by row. For the
        // plane (0, 0, 1, -5), component j becomes m[8 + j] - 5 * m[12 + j].
        for (uint32_t j = 0; j < 4; ++j)
            plane[j] = m ? p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + p[3] * m[12 + j] : p[j];
        failed |= D9Failed(context->device->SetClipPlane(i, plane));
    }
    // The planes come from the front end's own store; past 32 every bit is already set.
    uint32_t enable = count >= 32 ? 0xFFFFFFFF : (1u << count) - 1;
    failed |= D9Failed(context->device->SetRenderState(D9_RS_CLIPPLANEENABLE, enable));
    return failed ? DDI_RESULT_UNSUPPORTED : DDI_RESULT_OK;
}

// An actual frustum id needs a matrix. With null the id must be the invalid one, which
// IDxDevApplyClipPlanes would store in any case.
uint32_t IDx9::IDxDevSetClipFrustum(DxContext* context, const float* matrix, uint32_t frustumId) {
    ASSERT_TEXT(frustumId == DDI_INVALID_ID || matrix, "frustumId == DDI_INVALID_ID || matrix");
    context->clipFrustum = frustumId;
    return IDxDevApplyClipPlanes(context, matrix);
}

uint32_t IDx9::IDxDevGetClipFrustum(DxContext* context) { return context->clipFrustum; }

uint32_t IDx9::IDxDeviceGetRenderTarget(DxContext* context) { return context->devRenderTarget; }

uint32_t IDx9::IDxDevGetDisplayFormat(DxContext* context) { return context->deviceMode.format; }

// Takes fractions of the target and not pixels, so the stored viewport stays valid when the size
// changes. On a lost device storing it is enough, since recovery applies it again.
uint32_t IDx9::IDxDevSetViewport(DxContext* context, const DdiCmdSetViewport& cmd) {
    context->viewport[0] = cmd.x0;
    context->viewport[1] = cmd.y0;
    context->viewport[2] = cmd.x1;
    context->viewport[3] = cmd.y1;
    if (!cmd.inFrame) return DDI_RESULT_OK;
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_OK;
    return IDxDevApplyViewport(context);
}

uint32_t IDx9::IDxDevApplyViewport(DxContext* context) {
    uint32_t width = context->backBufferDesc.width, height = context->backBufferDesc.height;
    if (context->devRenderTarget != DDI_INVALID_ID)
        IDxTextureGetSize(context, context->devRenderTarget, &width, &height);
    if ((int32_t)width < 0 || (int32_t)height < 0)
        LogMsgA(LOG_ERROR, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", context->devRenderTarget, width,
                height, context->backBufferDesc.width, context->backBufferDesc.height);
    ASSERT_TEXT((int32_t)width >= 0, "(int)width >= 0");
    ASSERT_TEXT((int32_t)height >= 0, "(int)height >= 0");
    // The fractions count upwards; Direct3D's rows count down from the top.
    const float* v = context->viewport;
    // Edges are rounded, not sizes, so that viewports sharing an edge meet without a gap. On 800
    // by 600, heights from 0 to 0.5 give y = 300 and bottom = 600, the lower half of the screen.
    // The differences are unsigned, so x0 must not exceed x1, nor y0 exceed y1.
    uint32_t x = MathRoundToUnsigned(v[0] * (float)width);
    uint32_t y = MathRoundToUnsigned((1.0f - v[3]) * (float)height);
    uint32_t right = MathRoundToUnsigned(v[2] * (float)width);
    uint32_t bottom = MathRoundToUnsigned((1.0f - v[1]) * (float)height);
    D9Viewport viewport = {x, y, right - x, bottom - y, 0.0f, 1.0f};
    return D9Failed(context->device->SetViewport(&viewport)) ? DDI_RESULT_UNSUPPORTED : DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevSetRenderTarget(DxContext* context, const DdiCmdSetRenderTarget& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    D9Device* device = context->device;
    // Both are fetched before the switch, because GetDepthStencilSurface returns whatever depth
    // surface is bound at that moment.
    if (!context->backBuffer) DX_CHECK(device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &context->backBuffer));
    if (!context->depthSurface) DX_CHECK(device->GetDepthStencilSurface(&context->depthSurface));
    context->devRenderTarget = cmd.colorId;
    D9Surface* depthTarget = nullptr;
    if (cmd.depthId != DDI_INVALID_ID) {
        uint32_t format, width, height;
        IDxTextureGetSurface(context, cmd.depthId, false, true, &format, &width, &height, &depthTarget);
        ASSERT_TEXT(depthTarget, "depthTarget");
    }
    uint32_t result = DDI_RESULT_OK;
    if (cmd.colorId == DDI_INVALID_ID) {
        context->depthDisabled = 0;
        device->SetRenderTarget(0, context->backBuffer);
        // A depth texture chosen by the caller takes the place of the device's own depth surface,
        // also for the back buffer.
        device->SetDepthStencilSurface(depthTarget ? depthTarget : context->depthSurface);
        // Direct3D widens the viewport to the whole target in SetRenderTarget, so the stored one
        // has to be sent again.
        IDxDevApplyViewport(context);
        Release(&depthTarget);
        return DDI_RESULT_OK;
    }
    uint32_t format = 0, width = 0, height = 0;
    D9Surface* surface = nullptr;
    result = IDxTextureGetSurface(context, cmd.colorId, false, true, &format, &width, &height, &surface);
    if (!surface) {
        Release(&depthTarget);
        return result;
    }
    // Follows the request and not what is bound: an adapter that always gets a depth surface may
    // have one here, yet a depth clear still trips the assertion in IDxDevClear.
    context->depthDisabled = !cmd.useDepth;
    D9Surface* depth = nullptr;
    if (cmd.useDepth || (context->adapter.compatFlags & COMPAT_TARGET_ALWAYS_DEPTH)) {
        if (depthTarget) {
            // Direct3D needs a depth surface at least as large as the colour target and with the
            // same multisampling. The device's own one serves only targets that fit in the back
            // buffer while antialiasing is off.
            depth = depthTarget;
        } else if (width > context->backBufferDesc.width || height > context->backBufferDesc.height ||
                   context->aaType != D9_MULTISAMPLE_NONE) {
            // An extra depth buffer that covers the target; it only grows, so targets of
            // several sizes share it.
            if (!context->targetDepthSurface || width > context->targetDepthWidth ||
                height > context->targetDepthHeight) {
                // A buffer of 512 by 1024 followed by a target of 2048 by 256 becomes 2048 by
                // 1024.
                uint32_t w = std::max(width, context->targetDepthWidth);
                uint32_t h = std::max(height, context->targetDepthHeight);
                Release(&context->targetDepthSurface);
                // The old surface is released before the new one is made, to free its memory. The
                // sizes go to 0 with it, so that a failed creation does not leave them describing
                // a surface that is gone.
                context->targetDepthWidth = context->targetDepthHeight = 0;
                device->EvictManagedResources();
                D9_RESULT r = device->CreateDepthStencilSurface(w, h, context->depthFormat, D9_MULTISAMPLE_NONE, 0,
                                                                1, &context->targetDepthSurface);
                if (r == D9_ERR_OUTOFVIDEOMEMORY || r == D9_E_OUTOFMEMORY) {
                    context->targetDepthSurface = nullptr;
                    // The colour target is still set below, without a depth surface, and the
                    // caller gets the out-of-memory result.
                    result = DDI_RESULT_OUT_OF_MEMORY;
                } else {
                    DX_CHECK(r);
                    context->targetDepthWidth = w;
                    context->targetDepthHeight = h;
                }
            }
            depth = context->targetDepthSurface;
        } else {
            depth = context->depthSurface;
        }
    }
    if (device->SetRenderTarget(0, surface) == D9_ERR_DRIVERINTERNALERROR) {
        surface->Release();
        Release(&depthTarget);
        // The reset cannot happen here in the middle of a frame; IDxDevPresent passes the request
        // on once the frame has ended.
        IDxDevRequestReset(context);
        return DDI_RESULT_DEVICE_RESET;
    }
    // A null depth unbinds the previous surface, which may be too small for the new target. The
    // device holds its own references to what is bound, so the local ones can go.
    device->SetDepthStencilSurface(depth);
    surface->Release();
    Release(&depthTarget);
    return result;
}

uint32_t IDx9::IDxDevCopyToTexture(DxContext* context, const DdiCmdTextureId& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    EndScene(context);
    ASSERT_TEXT(context->devRenderTarget == DDI_INVALID_ID, "context->devRenderTarget == DDI_INVALID_ID");
    D9Surface* backBuffer = nullptr;
    DX_CHECK(context->device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &backBuffer));
    uint32_t format = 0, width = 0, height = 0;
    D9Surface* surface = nullptr;
    IDxTextureGetSurface(context, cmd.textureId, false, true, &format, &width, &height, &surface);
    uint32_t result = DDI_RESULT_UNSUPPORTED;
    // The copy does not scale, so a texture of another size leaves the result at unsupported.
    if (surface && width == context->backBufferDesc.width && height == context->backBufferDesc.height) {
        D9_RESULT r = context->device->StretchRect(backBuffer, nullptr, surface, nullptr, D9_TEXF_NONE);
        if (r == D9_ERR_DEVICELOST) {
            // devLost is not set here; that is left to the present, which sees the same loss.
            result = DDI_RESULT_DEVICE_LOST;
        } else {
            if (D9Failed(r)) {
                D9SurfaceDesc desc{};
                surface->GetDesc(&desc);
                LogMsgA(LOG_ERROR, "Failed to copy %u to %u.\n", context->deviceMode.format, desc.format);
            }
            DX_CHECK(r);
            result = DDI_RESULT_OK;
        }
    }
    if (surface) surface->Release();
    backBuffer->Release();
    return result;
}

// Hands the current target's pixels to the callback, which gets the source and destination formats
// and sizes. The callback runs even when copying the back buffer failed, so the caller has to look
// at the result.
uint32_t IDx9::IDxDevReadBack(DxContext* context, const DdiCmdReadBack& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    EndScene(context);
    DrawOverlay(context);
    uint32_t result = DDI_RESULT_OK, sourceFormat, width, height;
    D9Surface* source = nullptr;
    if (context->devRenderTarget == DDI_INVALID_ID) {
        width = context->backBufferDesc.width;
        height = context->backBufferDesc.height;
        if (!width || !height) return DdiReadBackNothing(cmd);
        sourceFormat = EngineFormat(context->deviceMode.format);
        result = CopyBackBuffer(context, width, height, context->backBufferDesc.format);
        source = context->readBackSurface;
        // The context keeps this surface for the next call. The extra reference balances the
        // common release at the end, which a texture's surface needs as well.
        source->AddRef();
    } else {
        result = IDxTextureGetSurface(context, context->devRenderTarget, true, false, &sourceFormat, &width, &height,
                                      &source);
        if (result != DDI_RESULT_OK) return result;
        if (!width || !height) {
            Release(&source);
            return DdiReadBackNothing(cmd);
        }
    }
    Coord2u destDims = {cmd.width, cmd.height};
    Coord2u sourceDims = {width, height};
    D9LockedRect locked;
    if (source->LockRect(&locked, nullptr, D9_LOCK_READONLY) == D9_OK) {
        // The pitch is passed along because the rows of a locked surface may be longer than their
        // pixels.
        cmd.callback(cmd.bits, cmd.format, &destDims, locked.bits, sourceFormat, (uint32_t)locked.pitch, &sourceDims);
        DX_CHECK(source->UnlockRect());
    } else {
        // The callback must accept null source bits with a pitch of 0, which is how a failed lock
        // reaches it.
        cmd.callback(cmd.bits, cmd.format, &destDims, nullptr, sourceFormat, 0, &sourceDims);
    }
    source->Release();
    return result;
}
