/*
 * Tells whether the program runs under Wayland and, before the application object is created,
 * points Qt at its X11 platform when XWayland offers one.
 */
#include "widgets/WaylandSession.h"

#include <QtGlobal>

namespace platform {

bool InWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

void PreferX11UnderXWayland() {
    if (InWaylandSession() && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace platform
