/*
 * Keeps a fixed, ordered table of synthesiser voices and answers three questions about it: which
 * entry a course's voice name means, what command line makes that voice speak a text into a wave
 * file, and whether the voice can run on this machine. find and names walk the same table, so
 * names lists voices in table order. command picks the argument layout by the entry's program, and
 * missing checks that program on the search path and, for text2wave voices, festival's voice
 * folder.
 */
#include "Voices.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace course {

namespace {

// Ordered by how natural they sound: festival's HMM voice first, then
// flite's clustergen voices, then the diphone voices.
constexpr Voices::Voice kVoices[] = {
    {"slt", "US English, woman (festival, HTS)", "text2wave", "cmu_us_slt_arctic_hts"},
    {"rms", "US English, man (flite)", "flite", "rms"},
    {"awb", "Scottish English, man (flite)", "flite", "awb"},
    {"slt-flite", "US English, woman (flite)", "flite", "slt"},
    {"kal", "US English, man (festival, diphone)", "text2wave", "kal_diphone"},
    {"ked", "US English, man (festival, diphone)", "text2wave", "ked_diphone"},
    {"kal16", "US English, man (flite, diphone)", "flite", "kal16"},
    {"espeak-man", "English, man (espeak-ng)", "espeak-ng", "en-us+m3"},
    {"espeak-woman", "English, woman (espeak-ng)", "espeak-ng", "en-us+f3"},
};

// Where festival keeps each voice, to tell a voice that is not installed.
QString festivalVoiceFolder(const QString& id) {
    const QString lang = QStringLiteral("/usr/share/festival/voices/");
    // The us/ folder is tried before english/, and the first one holding the voice wins; an empty
    // result means neither holds it.
    for (const char* dir : {"us/", "english/"})
        if (QFileInfo::exists(lang + dir + id))
            return lang + dir + id;
    return {};
}

} // namespace

// Exact, case-sensitive match on the table name; the pointer returned is into the static table, so
// it stays valid for the program's life, and an unknown name gives nullptr.
const Voices::Voice* Voices::find(const QString& name) {
    for (const Voice& v : kVoices)
        if (name == QLatin1String(v.name))
            return &v;
    return nullptr;
}

QStringList Voices::names() {
    QStringList all;
    for (const Voice& v : kVoices)
        all << QLatin1String(v.name);
    return all;
}

QStringList Voices::command(const Voice& voice, const QString& text, const QString& path,
                            bool& stdinText) {
    const QString program = QLatin1String(voice.program);
    const QString id = QLatin1String(voice.id);
    // Only text2wave reads the text from standard input, so its command line leaves `text` out and
    // the caller must write the text there instead.
    stdinText = program == QLatin1String("text2wave");
    if (stdinText)
        return {program, QStringLiteral("-eval"), QStringLiteral("(voice_%1)").arg(id),
                QStringLiteral("-o"), path};
    // flite takes voice, text and output as flagged arguments.
    if (program == QLatin1String("flite"))
        return {program, QStringLiteral("-voice"), id,  QStringLiteral("-t"),
                text,    QStringLiteral("-o"),     path};
    // Every other program in the table, here espeak-ng, gets the voice and the output file as
    // flags and the text as the last argument.
    return {program, QStringLiteral("-v"), id, QStringLiteral("-w"), path, text};
}

QString Voices::missing(const Voice& voice) {
    const QString program = QLatin1String(voice.program);
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QStringLiteral("the program %1 is not installed").arg(program);
    // Only festival voices are checked for an installed voice folder; a flite or espeak-ng voice
    // counts as usable once its program is found.
    if (program == QLatin1String("text2wave") &&
        festivalVoiceFolder(QLatin1String(voice.id)).isEmpty())
        return QStringLiteral("festival's voice %1 is not installed").arg(voice.id);
    return {};
}

} // namespace course
