/*
 * Starts the trainer: it prefers X11 under XWayland, sets up the guarded application and the real
 * platform, hands it the program-end service, then runs the program from the executable's folder.
 */
#include "RealPlatform.h"
#include "core/Program.h"
#include "core/Start.h"
#include "widgets/WaylandSession.h"
#include "process/GuardedApplication.h"
#include "registry/FileRegistry.h"

int main(int argc, char** argv) {
    platform::PreferX11UnderXWayland();
    platform::GuardedApplication app(argc, argv);
    platform::RealPlatform real;
    app.setProgramEnd(real.services().programEnd);
    Program program(real.services());
    program.userFolder = platform::FileRegistry::defaultFolder();
    return RunProgram(program, QCoreApplication::applicationDirPath());
}
