// A GL ES 3 context on EGL's surfaceless platform for one test: Mesa (llvmpipe) compiles,
// links and runs shaders without a display or a surface.
#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <cstring>

#include "support/MesaDriver.h"

// Gives each test its own current ES 3 context, made in SetUp and destroyed in TearDown. No
// surface is bound, so a test that draws must bring its own framebuffer.
class HeadlessGl : public testing::Test {
protected:
    void SetUp() override {
        m_display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        ASSERT_NE(m_display, EGL_NO_DISPLAY);
        ASSERT_TRUE(eglInitialize(m_display, nullptr, nullptr));
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        ASSERT_TRUE(eglChooseConfig(m_display, configAttribs, &config, 1, &count));
        // eglChooseConfig also succeeds when nothing matches, leaving the count at 0 and config
        // unset.
        ASSERT_GT(count, 0);
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttribs);
        ASSERT_NE(m_context, EGL_NO_CONTEXT);
        ASSERT_TRUE(eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context));
        MesaKeepTheDriverLoaded();
    }
    void TearDown() override {
        // TearDown runs even after a fatal failure in SetUp, so it has to cope with a missing
        // display or context.
        if (m_display == EGL_NO_DISPLAY)
            return;
        // A context that is still current would only be marked for deletion, so it is released
        // first.
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT)
            eglDestroyContext(m_display, m_context);
        eglTerminate(m_display);
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};
