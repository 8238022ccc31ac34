// The bare GL costs the painting surface is measured against: one full
// read-back of the drawable and one texture upload of the same size, at the
// page's drawable sizes for drawing scales 1 and 2.

#include "platform/gl/Framebuffer.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/Texture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace platform;

std::vector<std::uint8_t> pattern(std::size_t length) {
    std::vector<std::uint8_t> data(length);
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = std::uint8_t(i * 31 % 251);
    }
    return data;
}

void ReadPixels(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto context = GLContext::create();
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    auto framebuffer = Framebuffer::create(*context, width, height);
    framebuffer->upload(pattern(framebuffer->byteCount()));
    std::vector<std::uint8_t> pixels(framebuffer->byteCount());
    for (auto _ : state) {
        framebuffer->readPixels(0, 0, width, height, pixels.data(), pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
    framebuffer.reset();
    context->releaseCurrent();
}

// A texture made for one quad and deleted after it, as the surface does.
void TextureUpload(benchmark::State& state) {
    const int width = int(state.range(0)), height = int(state.range(1));
    auto context = GLContext::create();
    if (!context || !context->makeCurrent()) {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    const auto data = pattern(std::size_t(width) * std::size_t(height) * 4);
    for (auto _ : state) {
        auto texture = Texture::fromRGBA(*context, data, width, height);
        glFinish(); // the copy is done, not merely queued
        benchmark::DoNotOptimize(texture.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
    context->releaseCurrent();
}

} // namespace

BENCHMARK(ReadPixels)->Args({768, 960})->Args({1536, 1920})->Unit(benchmark::kMillisecond);
BENCHMARK(TextureUpload)->Args({768, 960})->Args({1536, 1920})->Unit(benchmark::kMillisecond);
