// OpenWithShell: opens a file or a web address with the desktop's associated program.
#pragma once

#include <string_view>

namespace varno {

// Starts xdg-open on target (Shift-JIS, converted to UTF-8) without waiting and without a
// shell in between, so the text is one argument whatever it holds. False when the
// program cannot be started or target is empty.
bool OpenWithShell(std::string_view target);

}  // namespace varno
