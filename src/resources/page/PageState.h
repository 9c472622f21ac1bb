// TPageState: what the host knows about the page it loaded and runs, one per kernel context.
#pragma once

#include <functional>
#include <string>

#include "runtime/Kernel.h"
#include "runtime/Value.h"

namespace varno {

class TPageState final : public TKernelPart {
public:
    std::string currentPageFile;   // absolute system path of the page loaded last
    std::string currentDirectory;  // the page's directory once a page is loaded
    bool designMode = true;        // the page runs "design" rather than "execute"
    bool classesCompiled = false;  // the project's classes compiled at the last load
    bool pageNotReady = true;      // no page runs, or its classes failed to compile
    // Set by the project manager when it opened a project during the load in progress; a
    // load that fails after that leaves forceProjectOpen for the next one.
    bool projectOpenedDuringLoad = false;
    bool forceProjectOpen = false;
    TValue rootObject;             // the running page's Boot object (counted), or null
    TProcess* pageRoot = nullptr;  // the root process the page started (a --script root is not ours)

    // The page's pattern images: drops those above the kernel's, initializes usr.patterns
    // and renumbers; true when usr.patterns exists and was initialized. The graphics layer
    // installs it; empty: usr.patterns is only initialized.
    std::function<bool()> loadPatterns;
    // Called when a page starts in design mode (the sequencer's timer). Empty: nothing.
    std::function<void()> designStarted;
    // The screen's busy mark: on while a page loads, off once its Boot started (or the
    // start failed). Empty: no mark.
    std::function<void(bool)> busyMark;

    // The root process goes with the tree; no script runs here.
    void releaseScriptValues() override;
};

TPageState& PageState();

}  // namespace varno
