// TSdlMessageBox: message boxes as dialogs over the game window.
#pragma once

#include "base/MessageBox.h"

namespace varno {

class TSdlWindow;

// Shows each text in a modal dialog over the window and returns when it is dismissed;
// the window is drawn again afterwards. When the platform has no dialog to show, the text
// goes to standard error instead.
class TSdlMessageBox final : public IMessageBox {
public:
    explicit TSdlMessageBox(TSdlWindow& window) : m_window(window) {}
    void show(std::string_view text) override;

private:
    TSdlWindow& m_window;
};

}  // namespace varno
