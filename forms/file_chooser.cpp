/*
 * Runs Qt's own file dialogs and the overwrite question through function-local static
 * std::function objects, which the setters swap in place and whose previous value they return, so
 * tests can replace them. ChooseFileToOpen and ChooseFileToSave first pick a usable start folder
 * with StartFolder, then call the current chooser, then pass its answer through
 * file_names::FromDialog. ChooseFileToSaveAs builds on ChooseFileToSave, appends the first
 * extension when none matches, and then asks MayOverwrite itself.
 */
#include "forms/file_chooser.h"

#include "forms/file_names.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>

namespace file_chooser {
namespace {

QString RunDialog(const Request& request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(request.parent, QString(), request.folder, request.filter);
    // Qt's own dialog speaks the program's language; a desktop's native one may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Opening must pick an existing file; saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (mode == QFileDialog::AcceptSave) {
        // A name typed without an extension gets the chosen filter's, and the
        // dialog asks about replacing the name it then returns.
        const auto followFilter = [&dialog](const QString& filter) {
            // For the filter "Report (*.pdf)" this captures "pdf"; a filter without "*.ext"
            // captures nothing, so no default suffix is set.
            static const QRegularExpression extension(QStringLiteral("\\*\\.(\\w+)"));
            dialog.setDefaultSuffix(extension.match(filter).captured(1));
        };
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
        // filterSelected fires only on a change, so the filter shown at the start is applied here
        // once.
        followFilter(dialog.selectedNameFilter());
    }
    // An empty result is how callers learn that the user cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

Chooser& OpenChooser()
{
    // Built on the first call; SetOpenChooser later replaces this same object.
    static Chooser chooser = [](const Request& request) {
        return RunDialog(request, QFileDialog::AcceptOpen);
    };
    return chooser;
}

Chooser& SaveChooser()
{
    static Chooser chooser = [](const Request& request) {
        return RunDialog(request, QFileDialog::AcceptSave);
    };
    return chooser;
}

OverwriteQuestion& Question()
{
    static OverwriteQuestion question = [](QWidget* parent, const QString& path) {
        return QMessageBox::question(
                   parent, QString(),
                   QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(file_names::Shown(path)))
               == QMessageBox::Yes;
    };
    return question;
}

}  // namespace

Chooser SetOpenChooser(Chooser chooser)
{
    return std::exchange(OpenChooser(), std::move(chooser));
}

Chooser SetSaveChooser(Chooser chooser)
{
    return std::exchange(SaveChooser(), std::move(chooser));
}

OverwriteQuestion SetOverwriteQuestion(OverwriteQuestion question)
{
    return std::exchange(Question(), std::move(question));
}

QString StartFolder(const QString& folder, bool forSaving)
{
    // For opening any existing folder will do; for saving it must also be writable.
    const auto usable = [forSaving](const QString& candidate) {
        const QFileInfo info(candidate);
        return info.isDir() && (!forSaving || info.isWritable());
    };
    // Tried in order, so the requested folder wins whenever it is usable.
    for (const QString& candidate :
         {folder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()})
        if (usable(candidate))
            return candidate;
    // The home folder is the last resort even when it fails the check.
    return QDir::homePath();
}

QString ChooseFileToOpen(const Request& request)
{
    return file_names::FromDialog(
        OpenChooser()({request.parent, StartFolder(request.folder, false), request.filter}));
}

QString ChooseFileToSave(const Request& request)
{
    return file_names::FromDialog(
        SaveChooser()({request.parent, StartFolder(request.folder, true), request.filter}));
}

bool MayOverwrite(QWidget* parent, const QString& path)
{
    return Question()(parent, path);
}

QString ChooseFileToSaveAs(const Request& request, const QStringList& extensions)
{
    QString chosen = ChooseFileToSave(request);
    if (chosen.isEmpty())
        return {};
    // With extensions {"pdf"}, "/a/Report.PDF" is returned unchanged, and "/a/report" becomes
    // "/a/report.pdf" below.
    for (const QString& extension : extensions)
        if (chosen.endsWith(u'.' + extension, Qt::CaseInsensitive))
            return chosen;
    // The extensions list needs at least one entry, since the first one is appended here.
    QString path = chosen + u'.' + extensions.front();
    // The dialog asked about the name it returned, not about the one extended here.
    if (file_names::Exists(path) && !MayOverwrite(request.parent, path))
        return {};
    return path;
}

}  // namespace file_chooser
