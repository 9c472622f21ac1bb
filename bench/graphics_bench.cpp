// The sprite list's frame: sorting and drawing 1,000 and 10,000 pattern sprites of mixed depths, headless.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/draw/FontRasterizer.h"
#include "graphics/draw/ImageSurface.h"
#include "graphics/draw/SoftCanvas.h"
#include "graphics/pattern/PatRects.h"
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

}  // namespace

BENCHMARK_MAIN();
