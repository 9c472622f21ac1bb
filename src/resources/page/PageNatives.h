// The natives of pages and generators, and of the project manager.
#pragma once

namespace varno {

class TNativeRegistry;

// Object's getPageHashCode, _n_setGenAttr and _n_refresh; Page's _n_open; ProjectManager's
// _n_currentPageName, _n_onSet and _n_onGet.
void RegisterPageNatives(TNativeRegistry& natives);

// Binds the native generate of classes.lang.Boot to page generation (boot does it after
// the native table). Nothing when the kernel has no such class.
void BindPageGeneration();

}  // namespace varno
