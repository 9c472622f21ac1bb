// The debugger in a window of its own beside the game's: a pause keeps pumping and drawing both while it is stepped, inspected and resumed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Error.h"
#include "compiler/Compiler.h"
#include "compiler/CompilerHost.h"
#include "graphics/platform/sdl2/SdlToolWindow.h"
#include "graphics/platform/sdl2/SdlWindow.h"
#include "resources/MarkupFile.h"
#include "runtime/ScriptWorld.h"
#include "support/TestSupport.h"
#include "tools/debugger/DebuggerModel.h"
#include "tools/imgui/DebuggerWindow.h"

namespace varno {
namespace {

constexpr const char* kGame =
    "extends classes.lang.Object;\n"  // 1
    "function move(x) {\n"             // 2
    "  var y;\n"                       // 3
    "  y = x + 1;\n"                   // 4
    "  return y;\n"                    // 5
    "}\n"                              // 6
    "function frame() {\n"             // 7
    "  var p;\n"                       // 8
    "  p = move(41);\n"                // 9
    "  print(p);\n"                    // 10
    "  return p;\n"                    // 11
    "}\n";                             // 12

// How many colours a band of rows shows: one for an empty window, many once text is drawn
// (which needs the window's own texture of the shared font atlas).
std::size_t ColoursIn(const TImage& image, std::int32_t top, std::int32_t bottom) {
    std::set<std::uint32_t> colours;
    for (std::int32_t y = top; y < std::min(bottom, image.height); ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) colours.insert(image.at(x, y));
    }
    return colours.size();
}

void PushClose(std::uint32_t windowId) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = windowId;
    SDL_PushEvent(&close);
}

TEST(DebuggerWindow, APausedRunIsSteppedInspectedAndResumedWhileBothWindowsDraw) {
    std::unique_ptr<TSdlWindow> window;
    try {
        window = std::make_unique<TSdlWindow>(false);
    } catch (const EVarno& e) {
        GTEST_SKIP() << "no window: " << e.what();
    }
    test::TTempDir dir;
    test::TScriptWorld world;
    InstallCompiler();
    const std::string file = (dir.path() / "Game.varno").string();
    std::ofstream(file, std::ios::binary) << kGame;
    auto owned = std::make_unique<TRTTI>("Game", file);
    TRTTI& game = *owned;
    world.root().AddChild(std::move(owned));
    ASSERT_FALSE(CompileSource(game, ToCrLfLines(kGame), &world.root()).has_value());

    // Wired as the game run wires it: the debugger draws into a tool window, which every
    // pause shows; the pause's loop pumps the events of both windows and redraws both.
    std::unique_ptr<TDebuggerModel> model;
    std::unique_ptr<TDebuggerWindow> view;
    std::unique_ptr<TSdlToolWindow> tool;
    int pumps = 0;
    int drawnWhilePaused = 0;
    std::vector<std::string> where;
    std::vector<TLines> variables;
    TDebuggerSetup setup;
    setup.show = [&] { ASSERT_TRUE(tool->show()); };
    setup.windowFree = [&] { return !window->drawing(); };
    setup.pumpOnce = [&] {
        // The person closes the debugger's window at the second pause: it hides, and the
        // run goes on.
        if (where.size() == 1) PushClose(tool->windowId());
        const bool open = window->pumpEvents();
        window->redraw();
        tool->redraw();
        ++pumps;
        where.push_back(model->where());
        variables.push_back(model->frames().empty() ? TLines{} : model->frames().front().variables);
        if (where.size() == 1) {
            // A second top-level window, shown, captioned, with text drawn in it, and the
            // game window's menus still drawn with their own font texture.
            SDL_Window* shown = SDL_GetWindowFromID(tool->windowId());
            EXPECT_NE(shown, nullptr);
            EXPECT_NE(shown, window->handle());
            EXPECT_TRUE(tool->visible());
            EXPECT_STREQ(SDL_GetWindowTitle(shown), "FormDebug - Stopping");
            const TImage debugger = tool->presentedPixels();
            EXPECT_EQ(debugger.width, 600);
            EXPECT_GT(ColoursIn(debugger, 0, 40), 2u) << "the debugger's controls are drawn";
            EXPECT_GT(ColoursIn(window->presentedPixels(), 0, 19), 2u) << "the menu bar's captions are drawn";
        }
        if (where.size() == 2) {
            EXPECT_FALSE(tool->visible()) << "the close box hides the debugger";
        }
        // The person at the window: step into move, one more line (a return records no
        // source point: the step ends at the caller's next statement), then run on.
        if (where.size() == 1) model->stepLine();
        else if (where.size() == 2) model->stepLine();
        else model->run();
        return open;
    };
    model = std::make_unique<TDebuggerModel>(std::move(setup));
    view = std::make_unique<TDebuggerWindow>(*model, TDebuggerHost::OwnWindow);
    tool = std::make_unique<TSdlToolWindow>(*window, "FormDebug", TSize{600, 560}, [&] {
        tool->setTitle(view->caption());
        view->draw();
        if (model->paused()) ++drawnWhilePaused;
    });
    EXPECT_EQ(tool->windowId(), 0u) << "nothing is made before the debugger is first shown";

    model->addBreakpoint(file + ":9");
    EXPECT_EQ(world.call(world.make(game), "frame"), "int:42");
    EXPECT_TRUE(tool->visible()) << "the next pause brought the window back";
    EXPECT_GE(drawnWhilePaused, 3);
    EXPECT_TRUE(window->pumpEvents()) << "closing the debugger's window does not end the game";
    ASSERT_EQ(where.size(), 3u);
    EXPECT_NE(where[0].find("breakpoint in Game.frame"), std::string::npos) << where[0];
    EXPECT_NE(where[1].find("step in Game.move"), std::string::npos) << where[1];
    EXPECT_NE(where[1].find("Game.varno:4"), std::string::npos) << where[1];
    EXPECT_NE(where[2].find("step in Game.frame"), std::string::npos) << where[2];
    EXPECT_NE(where[2].find("Game.varno:10"), std::string::npos) << where[2];
    EXPECT_NE(std::find(variables[1].begin(), variables[1].end(), "x = 41"), variables[1].end());
    EXPECT_NE(std::find(variables[2].begin(), variables[2].end(), "p = 42"), variables[2].end());
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(test::Printed(), "42\n");
    tool->redraw();
    EXPECT_STREQ(SDL_GetWindowTitle(SDL_GetWindowFromID(tool->windowId())), "FormDebug");
}

}  // namespace
}  // namespace varno
