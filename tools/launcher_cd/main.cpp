// make_launcher_cd <program folder> <cd folder>
#include "CdBuilder.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "make_launcher_cd: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    // Painting text needs a GUI application; no screen is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail("usage: make_launcher_cd <program> <cd>");
    CdBuilder cd(args[1], args[2]);
    QDir().mkpath(args[2]);
    // The lesson lists and recordings are the course's (verbaro-lessons).
    if (!cd.writeBackground())
        return fail("cannot write the background picture");
    if (!cd.writeIntroMovie())
        return fail("cannot write the intro movie");
    if (!cd.copyProgramFolder())
        return fail("cannot copy the program folder");
    return 0;
}
