// TToolsChrome: the window texts of the run, with the loader window's caption and showing handled here.
#pragma once

#include <string>

#include "runtime/host/WindowChrome.h"

namespace varno {

class TLoaderWindow;

// Sits in front of the window's own chrome (the main window's title, the debugger's
// texts): the loader window's caption is kept here and its showing goes to the loader
// window; everything is also passed on to the inner chrome, which may be null.
class TToolsChrome final : public IWindowChrome {
public:
    TToolsChrome(IWindowChrome* inner, TLoaderWindow& loader) : m_inner(inner), m_loader(loader) {}

    void setCaption(TWindowKind window, std::string_view text) override;
    void setPreemptionLabel(std::string_view text) override;
    void setStatusText(std::string_view text) override;
    void showLoaderWindow() override;

    const std::string& loaderCaption() const { return m_loaderCaption; }

private:
    IWindowChrome* m_inner;
    TLoaderWindow& m_loader;
    std::string m_loaderCaption;
};

}  // namespace varno
