// The sprite list's frame (1,000 and 10,000 pattern sprites of mixed depths, headless) and cutting patterns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "graphics/draw/FontRasterizer.h"
#include "graphics/draw/ImageSurface.h"
#include "graphics/draw/SoftCanvas.h"
#include "graphics/image/ImageFile.h"
#include "graphics/pattern/PatCache.h"
#include "graphics/pattern/PatRects.h"
#include "graphics/pattern/PatternCut.h"
#include "graphics/sprite/GrpSprite.h"
#include "graphics/sprite/SpriteList.h"

namespace {

using namespace varno;

// A sheet with a 32 × 32 and a 16 × 16 picture (a disc inside a keyed square), the sizes
// of a game's characters and shots.
TPatRects& Sheet() {
    static TPatRects* sheet = [] {
        TImage image;
        image.width = 50;
        image.height = 34;
        image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0xFFFF00FFu);
        for (std::int32_t y = 0; y < image.height; ++y) {
            for (std::int32_t x = 0; x < image.width; ++x) {
                const std::int32_t cx = x < 33 ? 17 : 42;
                const std::int32_t cy = x < 33 ? 17 : 9;
                const std::int32_t r = x < 33 ? 15 : 7;
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) {
                    image.pixels[static_cast<std::size_t>(y * image.width + x)] = 0xFF2080E0u;
                }
            }
        }
        std::vector<TPatElem> patterns = {{1, 1, 33, 33, 0xFF00FF}, {34, 1, 50, 17, 0xFF00FF}};
        return new TPatRects(MakeImageSurface(image), std::move(patterns));
    }();
    return *sheet;
}

// One drawn frame of n sprites: the list is filled as the natives fill it, then sorted and
// drawn onto a 640 × 480 back buffer.
void BM_SpriteFrame(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    if (Patterns().total() == 0) Patterns().append(Sheet());
    TSoftCanvas canvas(640, 480, PlatformFonts());
    TSpriteList& list = ScreenSprites();
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::int32_t>((seed >> 8) & 0xFFFF);
    };
    for (auto _ : state) {
        list.clear();
        for (std::int32_t i = 0; i < n; ++i) {
            list.append(std::make_unique<TGrpSprite>(nullptr, TPoint{next() % 640, next() % 480}, next() % 64,
                                                     i % 4 == 0 ? 0 : 1, i % 2 == 0));
        }
        list.drawList(canvas);
        benchmark::DoNotOptimize(canvas.pixels().pixels.data());
    }
    list.clear();
    state.SetLabel("per frame: sort + draw");
}
BENCHMARK(BM_SpriteFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A 1024 × 1024 sheet on white: 28 × 28 pictures of 32 × 32, each in a magenta frame.
TImage BigSheet() {
    TImage image;
    image.width = 1024;
    image.height = 1024;
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height), 0xFFFFFFFFu);
    for (std::int32_t row = 0; row < 28; ++row) {
        for (std::int32_t column = 0; column < 28; ++column) {
            const std::int32_t x0 = 1 + column * 36;
            const std::int32_t y0 = 1 + row * 36;
            for (std::int32_t y = y0; y <= y0 + 33; ++y) {
                for (std::int32_t x = x0; x <= x0 + 33; ++x) {
                    const bool frame = x == x0 || y == y0 || x == x0 + 33 || y == y0 + 33;
                    image.pixels[static_cast<std::size_t>(y * image.width + x)] =
                        frame ? 0xFFFF00FFu : 0xFF000000u | static_cast<std::uint32_t>(x * 255 / 1024);
                }
            }
        }
    }
    return image;
}

// Cutting a 1024 × 1024 picture into its 784 patterns.
void BM_Cut1024(benchmark::State& state) {
    const TImage image = BigSheet();
    for (auto _ : state) benchmark::DoNotOptimize(CutPatterns(image).size());
}
BENCHMARK(BM_Cut1024)->Unit(benchmark::kMillisecond);

// Loading the same file again: the cache answers from its entry (the file is only looked at
// for its time), so a page reload does not cut again.
void BM_CutCached1024(benchmark::State& state) {
    const std::string file = (std::filesystem::temp_directory_path() / "varno-bench-sheet.png").string();
    WritePngFile(file, BigSheet());
    PatCache().cut(file);
    for (auto _ : state) benchmark::DoNotOptimize(PatCache().cut(file).count());
    PatCache().clear();
    std::filesystem::remove(file);
}
BENCHMARK(BM_CutCached1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
