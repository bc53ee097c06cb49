/*
 * Keeps a fixed set of actions, created once, that showFiles relabels from the settings after
 * every change. A click hands the path stored in that entry to choose, which removes a file that
 * no longer exists from the settings before emitting fileChosen.
 */
#include "forms/recent_files_menu.h"

#include "forms/file_names.h"
#include "forms/settings.h"

#include <QDir>

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(QStringLiteral("&Недавние файлы"), parent)
{
    for (int i = 0; i < settings::kRecentFileCount; ++i) {
        QAction* entry = addAction(QString());
        connect(entry, &QAction::triggered, this, [this, entry] { choose(entry->data().toString()); });
    }
    showFiles();
}

void RecentFilesMenu::remember(const QString& path)
{
    settings::ObservationFileUsed(path);
    showFiles();
}

void RecentFilesMenu::choose(const QString& path)
{
    if (!file_names::Exists(path)) {
        settings::ForgetObservationFile(path);
        showFiles();
    }
    // The signal is emitted even for a missing file, so that reading it shows the usual message.
    emit fileChosen(path);
}

void RecentFilesMenu::showFiles()
{
    // The entries are relabelled, never deleted: this runs inside a click on one of them.
    const QStringList files = settings::RecentObservationFiles();
    const QList<QAction*> entries = actions();
    for (int i = 0; i < entries.size(); ++i) {
        entries[i]->setVisible(i < files.size());
        if (i >= files.size())
            continue;
        const QString shown =
            file_names::Shown(QDir::toNativeSeparators(files[i])).replace(u'&', QStringLiteral("&&"));
        entries[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        entries[i]->setData(files[i]);
    }
    setEnabled(!files.isEmpty());
}
