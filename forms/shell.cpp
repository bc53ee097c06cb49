/*
 * Opens an address through a replaceable opener held in a function-local static. While that opener
 * is empty, OpenUrl starts xdg-open instead and learns of failure from its exit status;
 * SetUrlOpener swaps the opener and returns the old one.
 */
#include "forms/shell.h"

#include <QCoreApplication>
#include <QProcess>

namespace shell {
namespace {

UrlOpener& CurrentOpener()
{
    static UrlOpener opener;
    return opener;
}

// xdg-open, watched until it ends: its exit status says whether a browser took the address, which
// QDesktopServices does not tell.
void OpenWithDesktop(const QUrl& url, const std::function<void()>& failed)
{
    // The process is parented to the application so it outlives this call; each way it can end
    // schedules its deletion.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         // A crash counts as a failure even when the exit code is 0.
                         if (exitCode != 0 || status != QProcess::NormalExit)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         // A process that fails to start emits no finished(), so this is the only
                         // place where it is deleted and reported.
                         if (error != QProcess::FailedToStart)
                             return;  // a crash ends in finished() as well
                         process->deleteLater();
                         failed();
                     });
    // Local files are passed as plain paths, and other addresses fully percent-encoded.
    process->start(QStringLiteral("xdg-open"),
                   {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

}  // namespace

UrlOpener SetUrlOpener(UrlOpener opener)
{
    return std::exchange(CurrentOpener(), std::move(opener));
}

void OpenUrl(const QUrl& url, const std::function<void()>& failed)
{
    // An empty std::function means no opener has been set.
    if (!CurrentOpener())
        OpenWithDesktop(url, failed);
    else if (!CurrentOpener()(url))
        failed();
}

}  // namespace shell
