// The cpattern tag and the pattern list's reloads at start-up, on page loads and from the pattern dialog.
#pragma once

namespace varno {

// Makes the tag table read <cpattern> as a TCPat, for the current kernel context. Start-up
// calls it before the kernel's resource file is read.
void InstallPatternResources();

// ReloadAll: only when the resource tree has both a folder "usr.patterns" (the page's
// images) and a folder "patterns" (the kernel's): empties the pattern list, then compiles
// every cpattern of "patterns" and after them every cpattern of "usr.patterns", in order,
// so that each "$pat_" variable holds the number of its image's first pattern.
void ReloadAllPatterns();

// Start-up, once the kernel's resources are compiled: records the total as the kernel
// pattern count, then ReloadAll.
void RecordKernelPatterns();

// Page loading, once the page's tree is read: drops every image from the kernel pattern
// count on, initializes "usr.patterns" when it exists (its errors leave this operation),
// then ReloadAll. True when "usr.patterns" exists and was initialized.
bool LoadPagePatterns();

}  // namespace varno
