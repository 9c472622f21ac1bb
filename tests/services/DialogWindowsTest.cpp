// The dialogs' ImGui windows driven without a display: typing, Enter, Escape and losing the focus set the statuses.
#include <gtest/gtest.h>

#include <imgui.h>

#include "services/dialogs/Dialogs.h"
#include "services/dialogs/imgui/DialogWindows.h"

namespace varno {
namespace {

// Raw key codes written into io.KeyMap; frame() marks io.KeysDown at these same indices, so a held
// index reaches ImGui as Escape or Enter.
constexpr int kEscape = 27;
constexpr int kEnter = 13;

class DialogWindows : public ::testing::Test {
protected:
    // Each test gets a fresh ImGui context and a reset dialog state, so no focus, key or dialog
    // status carries over from an earlier test.
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // A null IniFilename keeps ImGui from reading or writing a settings file during the test.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(640, 480);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Escape] = kEscape;
        io.KeyMap[ImGuiKey_Enter] = kEnter;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        // The font atlas must be built before ImGui::NewFrame; the pixel data itself is not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        // Dialogs() is shared state, so it is reset here and again in TearDown to keep one test's
        // open dialogs out of the next.
        Dialogs() = TDialogs();
        Dialogs().setInteractive(true);
    }
    void TearDown() override {
        Dialogs() = TDialogs();
        ImGui::DestroyContext();
    }
    // One window frame; key (if any) is held during it.
    void frame(int key = -1) {
        ImGuiIO& io = ImGui::GetIO();
        // Every key is released first, so a key held in one frame is up in the next; frame()
        // followed by frame(kEnter) then gives ImGui one up-to-down change, which it reads as a
        // single press.
        for (bool& down : io.KeysDown) down = false;
        if (key >= 0) io.KeysDown[key] = true;
        ImGui::NewFrame();
        DrawScriptDialogs({0, 0, 1});
        ImGui::Render();
    }
};

TEST_F(DialogWindows, TypedTextAndEnterAnswerTheInputBox) {
    Dialogs().openInput(nullptr, nullptr, nullptr);
    frame();
    frame();
    EXPECT_EQ(Dialogs().input().status, 0);  // open: waits for the user
    // The characters are queued in the IO and only reach the input box during the next frame,
    // which is why a plain frame() runs before Enter.
    ImGui::GetIO().AddInputCharactersUTF8("Ann \xe8\xa1\xa8");  // "Ann 表"
    frame();
    frame(kEnter);
    EXPECT_EQ(Dialogs().input().status, 1);
    EXPECT_EQ(Dialogs().input().text, "Ann \x95\x5c");  // Shift-JIS for the scripts
    Dialogs().openInput(nullptr, nullptr, nullptr);
    frame();
    frame(kEscape);
    EXPECT_EQ(Dialogs().input().status, 2);
}

TEST_F(DialogWindows, EnterAndEscapePressTheDefaultAndCancelButtons) {
    // Two labelled buttons and two "null" entries; Enter answers with status 1 and Escape with 2.
    const std::array<std::string, 4> texts{"&Yes", "&No", "null", "null"};
    Dialogs().openSelect("Save?", "Confirm", texts);
    frame();
    frame(kEnter);
    EXPECT_EQ(Dialogs().select().status, 1);
    Dialogs().openSelect("Save?", "Confirm", texts);
    frame();
    frame(kEscape);
    EXPECT_EQ(Dialogs().select().status, 2);
}

TEST_F(DialogWindows, TheEditorClosesWhenItLosesTheFocus) {
    TFormFlatEdit placement;
    placement.width = 200;
    placement.height = 80;
    Dialogs().openEditor(placement);
    frame();
    frame();
    ImGui::GetIO().AddInputCharactersUTF8("memo");
    frame();
    EXPECT_TRUE(Dialogs().editor().editing);
    // Called between frames, this takes the focus away from every window, and the next frame shows
    // the editor closed with the typed text kept.
    ImGui::SetWindowFocus(nullptr);
    frame();
    EXPECT_FALSE(Dialogs().editor().editing);
    EXPECT_EQ(Dialogs().editor().multiText, "memo");
}

}  // namespace
}  // namespace varno
