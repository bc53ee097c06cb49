#pragma once

#include <QMenu>

// "Файл → Недавние файлы": the observation files used last, newest first,
// numbered for the keyboard, as the settings remember them. The window
// tells it which file it opened or saved and reads the file chosen here.
class RecentFilesMenu : public QMenu {
    Q_OBJECT
public:
    explicit RecentFilesMenu(QWidget* parent = nullptr);

    // An observation file was opened or saved: first in the list from now on,
    // and the dialogs start in its folder.
    void remember(const QString& path);

signals:
    // A file was chosen. One that is no longer there has left the list by
    // then; reading it gives the usual message.
    void fileChosen(const QString& path);

private:
    void showFiles();
    void choose(const QString& path);
};
