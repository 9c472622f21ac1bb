// The debugger window in a real SDL window: a pause keeps pumping and drawing while it is stepped, inspected and resumed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "compiler/Compiler.h"
#include "compiler/CompilerHost.h"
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

TEST(DebuggerWindow, APausedRunIsSteppedInspectedAndResumedWhileTheWindowDraws) {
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

    std::unique_ptr<TDebuggerModel> model;
    std::unique_ptr<TDebuggerWindow> view;
    int pumps = 0;
    std::vector<std::string> where;
    std::vector<TLines> variables;
    TDebuggerSetup setup;
    setup.show = [&] { view->open(); };
    setup.pumpOnce = [&] {
        const bool open = window->pumpEvents();
        window->redraw();  // the menus and the debugger window are drawn inside the pause
        ++pumps;
        where.push_back(model->where());
        variables.push_back(model->frames().empty() ? TLines{} : model->frames().front().variables);
        // The person at the window: step into move, one more line (a return records no
        // source point: the step ends at the caller's next statement), then run on.
        if (where.size() == 1) model->stepLine();
        else if (where.size() == 2) model->stepLine();
        else model->run();
        return open;
    };
    model = std::make_unique<TDebuggerModel>(std::move(setup));
    view = std::make_unique<TDebuggerWindow>(*model);
    window->menuActions().drawTools = [&] { view->draw(); };

    model->addBreakpoint(file + ":9");
    EXPECT_EQ(world.call(world.make(game), "frame"), "int:42");
    EXPECT_TRUE(view->isOpen()) << "the pause brought the window up";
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
    window->menuActions().drawTools = {};
}

}  // namespace
}  // namespace varno
