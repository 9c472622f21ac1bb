// IWindowChrome: the texts the host shows around the game: captions, labels, status, the loader window.
#pragma once

#include <string_view>

namespace varno {

// The host's windows, as far as their captions go.
enum class TWindowKind {
    Main,      // the game screen: the project's title and version
    Debugger,  // the debugger window: the frame loop's timing history and statistics
    Loader,    // the loader window: the file last opened
};

// What the frame loop, start-up and the log show outside the game picture. Texts are
// Shift-JIS bytes; the window layer converts them where they meet the platform.
class IWindowChrome {
public:
    virtual ~IWindowChrome() = default;
    virtual void setCaption(TWindowKind window, std::string_view text) = 0;
    // The debugger window's preemption label: "Preempted" or "not Preempted".
    virtual void setPreemptionLabel(std::string_view text) = 0;
    // The status line of the main window (log progress).
    virtual void setStatusText(std::string_view text) = 0;
    // Shows the loader window (after an error the frame loop caught, and at start).
    virtual void showLoaderWindow() = 0;
};

}  // namespace varno
