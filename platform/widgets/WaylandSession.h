#pragma once

namespace platform {

// A Wayland session: the compositor's socket is named in the environment.
// There the screen's mode is the compositor's alone; a program can neither
// switch it nor place its windows.
bool InWaylandSession();

// Before the application object exists. In a Wayland session that also
// offers XWayland (DISPLAY set), the programs use Qt's X11 platform, where a
// window goes where it is placed and the character can stand beside the
// list; a platform the user chose (QT_QPA_PLATFORM) is left as it is.
void PreferX11UnderXWayland();

} // namespace platform
