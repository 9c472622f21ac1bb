// The keys of the windows' texts in their lookup order, and the table that keeps the results.
#include "tools/Captions.h"

#include "runtime/Log.h"
#include "runtime/Messages.h"

namespace varno {
namespace {

// One row of the lookup list. LocalizeWindows turns each row into times entries and calls GetMsg
// once for each; the About font row with times 6 gives six About font entries.
struct TCaptionKey {
    TCaptionWindow window;
    TCaptionKind kind;
    const char* key;
    int times;  // the number of controls that carry this text
};

using W = TCaptionWindow;
using K = TCaptionKind;

// Looked up in this order, each key once per control that carries it.
constexpr TCaptionKey kKeys[] = {
    {W::About, K::Caption, "Application Properties", 1},
    {W::About, K::Font, "Arial", 6},  // the window and five of its labels
    {W::About, K::Label, "License", 2},
    {W::About, K::Label, "Title", 1},
    {W::About, K::Label, "Version", 1},
    {W::About, K::Label, "Author", 1},
    {W::About, K::Label, "Mail", 1},
    {W::About, K::Label, "URL", 1},
    {W::About, K::Label, "AppID", 1},
    {W::About, K::Label, ".", 1},
    {W::About, K::Label, "This Program is created with", 1},

    {W::Input, K::Caption, "Input", 1},
    {W::Input, K::Font, "Arial", 1},
    {W::Input, K::Label, "Input Strings:", 1},
    {W::Input, K::Button, "Cancel", 1},

    {W::Main, K::Font, "Arial", 1},
    {W::Main, K::MenuItem, "&File", 2},
    {W::Main, K::MenuItem, "E&xit", 2},
    {W::Main, K::MenuItem, "Main Menu", 1},
    {W::Main, K::MenuItem, "&New Project", 1},
    {W::Main, K::MenuItem, "Add new page to the project", 1},
    {W::Main, K::MenuItem, "&Open Page/Project", 1},
    {W::Main, K::MenuItem, "&Save Page", 1},
    {W::Main, K::MenuItem, "Save &as..", 1},
    {W::Main, K::MenuItem, "Deploy(&R)", 1},
    {W::Main, K::MenuItem, "&Object", 1},
    {W::Main, K::MenuItem, "&New", 2},
    {W::Main, K::MenuItem, "Cut(&X)", 2},
    {W::Main, K::MenuItem, "&Copy", 2},
    {W::Main, K::MenuItem, "&Paste", 2},
    {W::Main, K::MenuItem, "&Rename", 2},
    {W::Main, K::MenuItem, "&Delete", 2},
    {W::Main, K::MenuItem, "&Run", 2},  // run, and run from the start
    {W::Main, K::MenuItem, "&Pause/Resume", 1},
    {W::Main, K::MenuItem, "&Stop", 1},
    {W::Main, K::MenuItem, "&Debug", 2},
    {W::Main, K::MenuItem, "&Window", 1},
    {W::Main, K::MenuItem, "Frame Manager", 1},
    {W::Main, K::MenuItem, "&Class", 1},
    {W::Main, K::MenuItem, "Object &Inspector", 1},
    {W::Main, K::MenuItem, "&Editor", 1},
    {W::Main, K::MenuItem, "&Templates", 1},
    {W::Main, K::MenuItem, "Glyph(&P)", 1},
    {W::Main, K::MenuItem, "Create a new &Map", 1},
    {W::Main, K::MenuItem, "&Satellite", 1},
    {W::Main, K::MenuItem, "&BGM/SE", 1},
    {W::Main, K::MenuItem, "&Global Variable", 1},
    {W::Main, K::MenuItem, "Debug(&X)", 1},
    {W::Main, K::MenuItem, "Load Average", 1},
    {W::Main, K::MenuItem, "C&onsole", 1},
    {W::Main, K::MenuItem, "&Ranking on the Net", 1},
    {W::Main, K::MenuItem, "Memcard", 1},
    {W::Main, K::MenuItem, "&Options", 1},
    {W::Main, K::MenuItem, "&Sound", 1},
    {W::Main, K::MenuItem, "&Drawing Method", 1},
    {W::Main, K::MenuItem, "&A", 1},
    {W::Main, K::MenuItem, "&B", 1},
    {W::Main, K::MenuItem, "&C", 1},
    {W::Main, K::MenuItem, "Show Status &Bar", 1},
    {W::Main, K::MenuItem, "&Code completion", 1},
    {W::Main, K::MenuItem, "Save Window State", 1},
    {W::Main, K::MenuItem, "Sound Calibration", 1},
    {W::Main, K::MenuItem, "&Help", 1},
    {W::Main, K::MenuItem, "&Help top page", 1},
    {W::Main, K::MenuItem, "&Find", 1},
    {W::Main, K::MenuItem, "&Varno Web Page", 1},

    {W::YesNo, K::Caption, "Confirm", 1},
    {W::YesNo, K::Font, "Arial", 1},
    {W::YesNo, K::Button, "&Yes", 1},
    {W::YesNo, K::Button, "&No", 1},
};

// Gives the window's name for the caption log lines. The final return covers a value outside the
// four enumerators, which a switch over an enum class lets through.
const char* WindowName(TCaptionWindow window) {
    switch (window) {
    case TCaptionWindow::About:
        return "About window";
    case TCaptionWindow::Input:
        return "Input window";
    case TCaptionWindow::Main:
        return "Main window";
    case TCaptionWindow::YesNo:
        return "Yes/No window";
    }
    return "window";
}

}  // namespace

// Returns the context's TCaptionTable kernel part; the argument-free LocalizeWindows fills this
// same table.
TCaptionTable& Captions() { return Kernel().part<TCaptionTable>(); }

// Scans the entries in table order and returns the first match, so a key listed several times
// answers its first copy. Font entries are skipped, so a window's font never answers a caption or
// label lookup. The kind is not compared: a label and a button with the same key share one answer.
// Before the first fill the vector is empty and the key comes back unchanged.
std::string TCaptionTable::text(TCaptionWindow window, std::string_view key) const {
    for (const TCaptionEntry& e : m_entries) {
        if (e.window == window && e.kind != TCaptionKind::Font && e.key == key) return e.text;
    }
    return std::string(key);
}

// Returns the text of the window's first Font entry, or "Arial" when there is none, as before the
// first fill.
std::string TCaptionTable::font(TCaptionWindow window) const {
    for (const TCaptionEntry& e : m_entries) {
        if (e.window == window && e.kind == TCaptionKind::Font) return e.text;
    }
    return "Arial";
}

// Builds the complete list in a local vector and only then moves it into the table. A later fill
// replaces every entry rather than adding to them, and readers never see a half-built list.
void LocalizeWindows(TCaptionTable& table) {
    std::vector<TCaptionEntry> entries;
    for (const TCaptionKey& k : kKeys) {
        for (int i = 0; i < k.times; ++i) entries.push_back({k.window, k.kind, k.key, GetMsg(k.key)});
    }
    table.m_entries = std::move(entries);
    table.m_filled = true;
    ++table.m_fills;
    // Logs only Caption entries. The main window has none, so each fill writes three lines, for
    // the About, Input and Yes/No windows, each as "name: text".
    for (const TCaptionEntry& e : table.m_entries) {
        if (e.kind == TCaptionKind::Caption) Log(std::string(WindowName(e.window)) + ": " + e.text);
    }
}

// Works in a single pass. "&File" gives "File", "E&xit" gives "Exit", "Deploy(&R)" gives "Deploy"
// and "a&&b" gives "a&b". A '&' at the very end is dropped.
std::string MenuLabel(std::string_view caption) {
    std::string label;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const char c = caption[i];
        // A double-byte character's trail byte may be '&' or '(' in Shift-JIS: copy pairs whole.
        const auto u = static_cast<unsigned char>(c);
        // Treats a byte from 0x80 to 0x9F, or from 0xE0 up, as a lead byte and copies it together
        // with the byte after it. A lead byte that ends the text has no pair, so it falls through
        // and is copied alone.
        if (((u >= 0x80 && u <= 0x9F) || u >= 0xE0) && i + 1 < caption.size()) {
            label += c;
            label += caption[++i];
            continue;
        }
        // Removes only an exact four-character group with one character between '&' and ')'. Any
        // other '(' is kept.
        if (c == '(' && i + 3 < caption.size() && caption[i + 1] == '&' && caption[i + 3] == ')') {
            i += 3;  // "(&X)": the accelerator in brackets goes altogether
            continue;
        }
        if (c == '&') {
            // For "&&", one '&' is kept and the second is consumed. After a single '&' the next
            // character is kept by the following pass.
            if (i + 1 < caption.size() && caption[i + 1] == '&') label += caption[++i];
            continue;
        }
        label += c;
    }
    return label;
}

}  // namespace varno
