#pragma once

#include <QString>

// Lays out the demo CD folder next to the launcher and the installer: the
// launcher's background picture, the intro movie "games\zorvik.swf", and the
// program folder the installer copies. The lesson lists ("2003.ini", the
// sentence texts) and the recordings under "lst\" are the course's, written
// by verbaro-lessons.
class CdBuilder {
public:
    CdBuilder(QString programDir, QString cdDir)
        : m_programDir(std::move(programDir)), m_cdDir(std::move(cdDir)) {}

    bool writeBackground() const;
    bool writeIntroMovie() const;
    bool copyProgramFolder() const;

private:
    QString m_programDir;
    QString m_cdDir;
};
