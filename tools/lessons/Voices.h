#pragma once

#include <QString>
#include <QStringList>

namespace course {

// The voices a role can speak with: the English voices of Debian's speech
// synthesisers, each named as a course file names it.
class Voices {
public:
    struct Voice {
        const char* name;
        const char* description;
        const char* program; // the synthesiser
        const char* id;      // the synthesiser's name for the voice
    };

    static const Voice* find(const QString& name);
    static QStringList names();
    // The command line that speaks `text` into the wave file `path` (text
    // given on standard input when `stdinText` is set).
    static QStringList command(const Voice& voice, const QString& text, const QString& path,
                               bool& stdinText);
    // Empty when the voice can be used on this machine, else why not.
    static QString missing(const Voice& voice);
};

} // namespace course
