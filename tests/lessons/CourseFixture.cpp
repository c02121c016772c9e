/*
 * Builds a course folder under a fresh temporary directory and starts the lessons program on it.
 * write creates any missing folders below course() and writes raw bytes; addLesson uses it for the
 * part and unit title files and the lesson file. run starts VERBARO_LESSONS as a child process and
 * returns its exit code, with stdout and stderr merged into one output text.
 */
#include "CourseFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

const char* const CourseFixture::kFirstLesson = R"(# Two people meet.
title: 初次见面
scene: office
role: Li Ming | rms
role: Anna | kal | 110

Li Ming: Hello, I'm Li Ming. | 你好，我是李明。
Anna: Nice to meet you, Li Ming! | 很高兴认识你，李明！
Li Ming: Where do you work? | 你在哪里工作？
)";

const char* const CourseFixture::kSecondLesson = R"(title: 去超市
scene: shop
role: Tom | awb
role: Lucy | rms

Tom: We need some milk and bread. | 我们需要买些牛奶和面包。
Lucy: The milk is over there. | 牛奶在那边。
)";

// QTemporaryDir fills in the XXXXXX with unique characters and removes the folder with the
// fixture.
CourseFixture::CourseFixture() : m_dir(QDir::tempPath() + "/course-test-XXXXXX") {}

void CourseFixture::write(const QString& relative, const QByteArray& bytes) {
    const QString path = course() + '/' + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QString CourseFixture::addLesson(const QString& part, const QString& unit, const QString& file,
                                 const QString& text) {
    // Both title files are rewritten on every call, so several lessons may share a part and unit;
    // every unit gets the same title.
    write(part + "/title.txt", "日常生活\n");
    write(part + '/' + unit + "/title.txt", "# the unit's title\n问候\n");
    write(part + '/' + unit + '/' + file, text.toUtf8());
    return course() + '/' + part + '/' + unit + '/' + file;
}

void CourseFixture::twoLessons() {
    addLesson("01-daily", "01-hello", "01-meeting.txt", QString::fromUtf8(kFirstLesson));
    addLesson("01-daily", "01-hello", "02-shop.txt", QString::fromUtf8(kSecondLesson));
}

int CourseFixture::run(const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(VERBARO_LESSONS, args);
    // 600000 ms is ten minutes; a timeout gives -1, the same as a crash.
    if (!p.waitForFinished(600000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    // A crash gives -1 rather than whatever exit code Qt reports.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
