/*
 * Tests GLContext directly, without the fixture. The tests cover creation on the shared
 * surfaceless display and its reported limits, and logged creation failures that leave later
 * creations working. They also cover nesting of ScopedCurrentContext and refusal of a context
 * current on another thread. Further tests have scopes on two threads take turns, delete GL
 * objects within their owning context, and show objects keep their context alive. The context is
 * held in a shared_ptr, which the last test observes through a weak_ptr.
 */
#include "platform/gl/GLContext.h"
#include "platform/foundation/Log.h"
#include "platform/gl/Framebuffer.h"
#include "platform/gl/Texture.h"
#include "tests/gl/GLTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;
using gl_testing::Rgba;

TEST(GLContextTest, OpensAnES2CompatibleContextOnTheSharedSurfacelessDisplay) {
    auto first = GLContext::create();
    auto second = GLContext::create();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->display(), second->display());
    EXPECT_EQ(first->display(), GLDisplay::shared());
    // rfind with position 0 is a prefix test. substr(10, 1) takes the character right after the
    // 10-character "OpenGL ES ", which is the major version, and compares it as a string with "2".
    EXPECT_EQ(first->version().rfind("OpenGL ES ", 0), 0u) << first->version();
    EXPECT_GE(first->version().substr(10, 1), "2");
    // Brushes are drawn as point sprites of up to 255 pixels.
    EXPECT_LE(first->limits().minPointSize, 1.0f);
    EXPECT_GE(first->limits().maxPointSize, 255.0f);
    // The texture size must be at least 1920.
    EXPECT_GE(first->limits().maxTextureSize, 1920);
}

TEST(GLContextTest, CreationFailuresAreLoggedAndGiveNoContext) {
    struct Case {
        const char* what;
        GLContextOptions options;
        const char* logged;
    };
    // Each case pairs the options with the detail line expected beside the general failure
    // message. The second case asks the surfaceless platform for client version 9.
    const Case cases[] = {
        {"no display", {0x0001, 2}, "no EGL display"},
        {"unsupported version", {GLDisplay::kSurfacelessPlatform, 9}, "client version 9 refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Twice: a display that failed once keeps failing, and says so each time.
        for (int attempt = 0; attempt < 2; ++attempt) {
            LogCapture capture;
            EXPECT_FALSE(GLContext::create(c.options));
            EXPECT_TRUE(capture.contains("GLContext: cannot create an OpenGL ES 2.0 context"));
            EXPECT_TRUE(capture.contains(c.logged));
        }
    }
    // Default options must still succeed after both failing cases.
    EXPECT_TRUE(GLContext::create()) << "a failure must not spoil later creations";
}

TEST(GLContextTest, ScopesRestoreWhateverWasCurrentBefore) {
    auto a = GLContext::create();
    auto b = GLContext::create();
    ASSERT_TRUE(a && b);
    {
        ScopedCurrentContext outer(*a);
        ASSERT_TRUE(outer.isCurrent());
        {
            ScopedCurrentContext inner(*b);
            EXPECT_TRUE(b->isCurrent());
            EXPECT_FALSE(a->isCurrent());
            {
                // A second scope of the context that is already current must not release it when
                // it ends.
                ScopedCurrentContext again(*b);
                EXPECT_TRUE(b->isCurrent());
            }
            EXPECT_TRUE(b->isCurrent()) << "a nested scope of the same context leaves it current";
        }
        EXPECT_TRUE(a->isCurrent());
        EXPECT_FALSE(b->isCurrent());
    }
    // Nothing was current before the outer scope, so nothing is current after it.
    EXPECT_FALSE(a->isCurrent());

    ASSERT_TRUE(a->makeCurrent());
    { ScopedCurrentContext scope(*b); }
    // The scope of b ends by restoring a, even though a was made current with makeCurrent and not
    // by a scope.
    EXPECT_TRUE(a->isCurrent()) << "a context made current by hand comes back after a scope";
    a->releaseCurrent();
    EXPECT_FALSE(a->isCurrent());
}

TEST(GLContextTest, AContextCurrentOnAnotherThreadIsRefused) {
    auto context = GLContext::create();
    ASSERT_TRUE(context);
    ASSERT_TRUE(context->makeCurrent());

    LogCapture capture;
    bool tookItWhileHeld = true;
    // The thread tries while this thread holds the context. The join comes before the checks, so
    // the flag is read after the thread has written it. The capture sees the message logged on the
    // other thread.
    std::thread([&] { tookItWhileHeld = context->makeCurrent(); }).join();
    EXPECT_FALSE(tookItWhileHeld);
    EXPECT_TRUE(capture.contains("GLContext: the context is current on another thread"));

    context->releaseCurrent();
    bool tookItWhenFree = false;
    // Once released here, another thread can take the context. It releases the context again
    // before it ends.
    std::thread([&] {
        tookItWhenFree = context->makeCurrent();
        context->releaseCurrent();
    }).join();
    EXPECT_TRUE(tookItWhenFree);
}

TEST(GLContextTest, ScopesOnTwoThreadsTakeTurns) {
    auto context = GLContext::create();
    ASSERT_TRUE(context);
    std::unique_ptr<Framebuffer> framebuffer;
    std::atomic<bool> mainScopeEnded{false};
    bool backgroundWasCurrent = false;
    bool sawMainScopeEnded = false;
    Rgba seen{};
    std::thread background;
    {
        ScopedCurrentContext scope(*context);
        framebuffer = Framebuffer::create(*context, 8, 8);
        ASSERT_TRUE(framebuffer);
        framebuffer->clear(Color::fromRGBA(1, 0, 0, 1));
        // The background thread's scope blocks until the main scope ends. mainScopeEnded is set
        // just before that, so sawMainScopeEnded shows that the background thread waited. The
        // pixel at 3,3 of the 8×8 framebuffer must then be the red cleared under the main scope.
        background = std::thread([&] {
            // Waits for the main thread's scope, then sees its drawing.
            ScopedCurrentContext backgroundScope(*context);
            backgroundWasCurrent = backgroundScope.isCurrent();
            sawMainScopeEnded = mainScopeEnded.load();
            if (backgroundWasCurrent) {
                seen = gl_testing::PagePixels::of(*framebuffer).at(3, 3);
            }
        });
        mainScopeEnded = true;
    }
    background.join();
    EXPECT_TRUE(backgroundWasCurrent);
    EXPECT_TRUE(sawMainScopeEnded);
    EXPECT_EQ(seen, (Rgba{255, 0, 0, 255}));
    framebuffer.reset();
}

TEST(GLContextTest, ObjectsAreDeletedInTheirOwnContext) {
    auto owner = GLContext::create();
    auto other = GLContext::create();
    ASSERT_TRUE(owner && other);
    // A 2×2 transparent texture owned by the first context.
    auto texture = Texture::fromRGBA(*owner, gl_testing::solidRGBA(2, 2, {0, 0, 0, 0}), 2, 2);
    ASSERT_TRUE(texture);
    const GLuint name = texture->id();

    ASSERT_TRUE(other->makeCurrent());
    // Deleting while another context is current must switch to the owner for the delete and then
    // put the other context back.
    texture.reset();
    EXPECT_TRUE(other->isCurrent()) << "deleting must not leave the owner current";
    // The deletion leaves no GL error pending in the context that was current.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    other->releaseCurrent();

    ScopedCurrentContext scope(*owner);
    // The name is queried in the owner's context. False means the texture was deleted there.
    EXPECT_FALSE(glIsTexture(name));
}

TEST(GLContextTest, ObjectsKeepTheirContextAlive) {
    auto context = GLContext::create();
    ASSERT_TRUE(context);
    auto framebuffer = Framebuffer::create(*context, 4, 4);
    ASSERT_TRUE(framebuffer);
    std::weak_ptr<GLContext> weak = context;
    context.reset();
    // The framebuffer still holds the context after the last outside reference is dropped.
    // Releasing the framebuffer ends the context.
    EXPECT_FALSE(weak.expired());
    framebuffer.reset();
    EXPECT_TRUE(weak.expired());
}
