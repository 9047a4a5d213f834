#pragma once
// An opaque reference to a window of the desktop layer. The logic passes it on
// (an owner for a message box, the window that gets the wait cursor) and never
// looks inside; the desktop layer knows what it points to.

namespace platform {

using WindowHandle = void*;

}  // namespace platform
