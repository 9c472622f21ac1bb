// IProfiler: the wall-clock profiler's numbered sections, bracketed by begin and end.
#pragma once

#include <cstdint>

namespace varno {

// The sections the host measures. The numbers are the profiler's own (0 to 255, each a
// row of its result table); a number not named here is a free section.
enum class TProfileSection : std::uint8_t {
    Measurement = 0,       // the whole measurement, from its start to its end
    DropPageValues = 1,    // dropping the tree's script values when a page is left
    ParseClass = 10,       // scanning and parsing one class source
    FrameBatch = 45,       // the script phase of one idle pass: all the frames it runs
    Draw = 46,             // the drawing phase of one idle pass
    RootRun = 47,          // one run of the root process: one frame
    DrawSprites = 48,      // drawing the sprite list onto the back surface
    Present = 49,          // presenting the drawn picture in the window
    FillBackground = 50,   // filling the background
    RemovePage = 60,       // removing the previous page's resources from the tree
    ReadPage = 61,         // reading a page file into the tree
    InitPageClasses = 62,  // initializing the project's class folder (compiles its classes)
    CutPatterns = 63,      // cutting the pattern images
    PageLoad = 65,         // a whole page load
    BuildResources = 66,   // turning parsed resource markup into resource objects
    Eval = 70,             // evaluating a source text: compiling and running it
    EvalRun = 72,          // running the evaluated code
};

constexpr int kProfileSections = 256;

// Code brackets a section with begin and end; nested pairs of one section count once,
// as the outermost pair. Both are cheap enough to stay in the frame loop for good.
// Neither checks the pairing: an end without its begin is the caller's fault.
class IProfiler {
public:
    virtual ~IProfiler() = default;
    virtual void begin(TProfileSection section) = 0;
    virtual void end(TProfileSection section) = 0;
};

// Brackets a section for the length of a scope; nothing when there is no profiler.
class TProfileScope {
public:
    TProfileScope(IProfiler* profiler, TProfileSection section) : m_profiler(profiler), m_section(section) {
        if (m_profiler != nullptr) m_profiler->begin(m_section);
    }
    ~TProfileScope() {
        if (m_profiler != nullptr) m_profiler->end(m_section);
    }
    TProfileScope(const TProfileScope&) = delete;
    TProfileScope& operator=(const TProfileScope&) = delete;

private:
    IProfiler* m_profiler;
    TProfileSection m_section;
};

}  // namespace varno
