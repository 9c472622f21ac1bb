// The natives of the script class Window: the game area's size, the window's position, the drawing method.
#pragma once

namespace varno {

class TNativeRegistry;

void RegisterWindowNatives(TNativeRegistry& natives);

}  // namespace varno
