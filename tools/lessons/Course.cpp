/*
 * Holds the fixed scene table with its sox noise arguments, plus the small derivations the course
 * structs need: sentence ids, the recogniser's word-only form of an English line, the role lists
 * of a lesson, the flat lesson list and the diagnostic text. Each function only reads what it is
 * given and changes no shared state.
 */
#include "Course.h"

#include <QRegularExpression>

#include <utility>

namespace course {

namespace {

// Soft backgrounds per scene: noise colour and level.
constexpr std::pair<const char*, const char*> kScenes[] = {
    {"office", "brownnoise vol 0.04"},    {"street", "pinknoise vol 0.05"},
    {"cafe", "pinknoise vol 0.035"},      {"restaurant", "pinknoise vol 0.035"},
    {"shop", "pinknoise vol 0.03"},       {"station", "pinknoise vol 0.06"},
    {"airport", "pinknoise vol 0.05"},    {"park", "pinknoise vol 0.025"},
    {"home", "brownnoise vol 0.025"},     {"school", "brownnoise vol 0.035"},
    {"hotel", "brownnoise vol 0.03"},     {"hospital", "brownnoise vol 0.03"},
    {"classroom", "brownnoise vol 0.03"}, {"library", "brownnoise vol 0.015"},
    {"bus", "brownnoise vol 0.06"},       {"train", "brownnoise vol 0.055"},
    {"taxi", "brownnoise vol 0.05"},      {"phone", "whitenoise vol 0.01"},
    {"bank", "brownnoise vol 0.03"},      {"gym", "pinknoise vol 0.04"},
};

} // namespace

QStringList sceneNames() {
    QStringList names;
    for (const auto& scene : kScenes)
        names << QLatin1String(scene.first);
    return names;
}

QStringList sceneNoise(const QString& scene) {
    for (const auto& [name, noise] : kScenes)
        if (scene == QLatin1String(name))
            return QString::fromLatin1(noise).split(QLatin1Char(' '));
    return {};
}

QString Sentence::dlgId(const QString& unitId) const {
    // For unit id "010203" and sentence 7 the result is "010203" + "00007" + "0", which is
    // "010203000070".
    return unitId + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')) + QLatin1Char('0');
}

QString Sentence::recogniserText(const QString& english) {
    QString text = english;
    // Curly single quotes become straight ones, so that "don’t" keeps its apostrophe and stays one
    // word.
    text.replace(QChar(0x2019), QLatin1Char('\'')).replace(QChar(0x2018), QLatin1Char('\''));
    // Dashes and hyphens join words the recogniser hears as two.
    static const QRegularExpression joiners(QStringLiteral("[-\u2010-\u2015/]"));
    text.replace(joiners, QStringLiteral(" "));
    static const QRegularExpression marks(QStringLiteral("[^A-Za-z0-9' ]"));
    // Every other mark becomes a space: "Hello, Anna!" becomes "Hello  Anna ".
    text.replace(marks, QStringLiteral(" "));
    QStringList words;
    // SkipEmptyParts drops the empty pieces left by the runs of spaces, so "Hello  Anna " yields
    // "Hello Anna".
    for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Quotation marks around a word are not part of it.
        while (word.startsWith(QLatin1Char('\'')))
            word.remove(0, 1);
        while (word.endsWith(QLatin1Char('\'')))
            word.chop(1);
        if (!word.isEmpty())
            words << word;
    }
    return words.join(QLatin1Char(' '));
}

QString Lesson::dlgObj() const {
    QStringList names;
    for (const Role& r : roles)
        names << r.name;
    return names.join(QLatin1Char(','));
}

QString Lesson::dlgObjE() const {
    QStringList parts;
    for (int i = 0; i < roles.size(); ++i)
        parts << QStringLiteral("%1: %2").arg(QChar('A' + i)).arg(roles[i].name);
    return parts.join(QStringLiteral("   "));
}

const Role* Lesson::role(const QString& name) const {
    for (const Role& r : roles)
        if (r.name == name)
            return &r;
    // Returns null when no role has the name; callers use this as an existence test.
    return nullptr;
}

QList<const Lesson*> Course::lessons() const {
    QList<const Lesson*> all;
    for (const Part& p : parts)
        for (const Unit& u : p.units)
            for (const Lesson& l : u.lessons)
                all << &l;
    return all;
}

QString Diagnostic::text() const {
    const QString where = line > 0 ? QStringLiteral("%1:%2").arg(file).arg(line) : file;
    return QStringLiteral("%1: %2: %3")
        .arg(where,
             severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"),
             message);
}

} // namespace course
