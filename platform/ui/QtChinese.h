#pragma once

class QCoreApplication;

namespace platform {

// Loads Qt's own Simplified Chinese translations (Debian's
// qt6-translations-l10n) into the application, so the standard buttons and
// dialogs of a Chinese program speak Chinese. Returns false when they are not
// installed; the dialogs then stay in English.
bool InstallQtChinese(QCoreApplication& app);

} // namespace platform
