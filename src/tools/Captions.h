// TCaptionTable and LocalizeWindows: the windows' captions, fonts and labels looked up through GetMsg.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Kernel.h"

namespace varno {

// The windows whose texts the message file may replace.
enum class TCaptionWindow : std::uint8_t { About, Input, Main, YesNo };

// What a looked-up text is used as.
enum class TCaptionKind : std::uint8_t { Caption, Font, Label, Button, MenuItem };

struct TCaptionEntry {
    TCaptionWindow window;
    TCaptionKind kind;
    std::string key;   // the English caption, as the code writes it
    std::string text;  // what GetMsg gave for it (Shift-JIS)
};

// The texts the windows show, filled by LocalizeWindows and read by the windows when
// they are drawn. Before the first fill every lookup answers its key. A kernel part: one
// table per context, reached through Captions().
class TCaptionTable final : public TKernelPart {
public:
    // The looked-up text for key among window's captions, labels, buttons and menu items;
    // the key itself when the window has no such entry or the table is not filled yet.
    std::string text(TCaptionWindow window, std::string_view key) const;
    // The font name the window is set in ("Arial" unless the message file says otherwise).
    std::string font(TCaptionWindow window) const;

    const std::vector<TCaptionEntry>& entries() const { return m_entries; }
    bool filled() const { return m_filled; }
    // How many times the table has been filled (start-up, then each language command).
    int fills() const { return m_fills; }

private:
    friend void LocalizeWindows(TCaptionTable& table);
    std::vector<TCaptionEntry> m_entries;
    bool m_filled = false;
    int m_fills = 0;
};

TCaptionTable& Captions();

// Looks up every caption, font and label of the About, Input, main and Yes/No windows
// with its English text as the key, in their fixed order (a key listed twice is looked up
// twice), and stores the results in table. Each window's caption goes to the system log.
void LocalizeWindows(TCaptionTable& table);
inline void LocalizeWindows() { LocalizeWindows(Captions()); }

// A menu caption as a menu bar shows it: "&File" becomes "File", "Cut(&X)" becomes "Cut",
// "&&" stays one "&".
std::string MenuLabel(std::string_view caption);

}  // namespace varno
