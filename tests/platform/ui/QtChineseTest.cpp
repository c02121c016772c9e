#include "process/GuardedApplication.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The application object of our programs gives Qt's standard dialogs their
// Chinese words, as the system's own dialogs had on a Chinese desktop.
TEST(QtChinese, StandardButtonsOfOurProgramsSpeakChinese) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    platform::GuardedApplication app(argc, argv);

    QMessageBox box(QMessageBox::Information, "提示", "text",
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const struct {
        QMessageBox::StandardButton button;
        const char* english;
    } cases[] = {{QMessageBox::Ok, "OK"},
                 {QMessageBox::Cancel, "Cancel"},
                 {QMessageBox::Yes, "Yes"},
                 {QMessageBox::No, "No"}};
    for (const auto& c : cases) {
        const QString text = box.button(c.button)->text().remove('&');
        EXPECT_NE(text, c.english);
        EXPECT_TRUE(text.contains(QRegularExpression("\\p{Han}"))) << text.toStdString();
    }
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "取消");
    // A picture for a person to look at.
    const QString out = qEnvironmentVariable("VERBARO_TEST_TMP");
    if (!out.isEmpty() && QDir().mkpath(out)) {
        box.show();
        box.grab().save(out + "/message-box.png");
    }
}
