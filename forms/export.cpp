#include "forms/export.h"

#include "forms/application.h"
#include "model/file_io.h"
#include "model/report.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

#include <stdexcept>
#include <string_view>

namespace exporting {

namespace {

// Pixels of a picture per pixel on screen: sharp on paper and on a dense screen.
constexpr qreal kPictureScale = 3;

const QString kChartImage = QStringLiteral("chart.png");
const QString kResidualImage = QStringLiteral("residuals.png");

[[noreturn]] void Fail(const QString& reason, const QString& path)
{
    throw std::runtime_error(
        QStringLiteral("%1\nНе удалось записать файл «%2».").arg(reason, path).toStdString());
}

// Runs `write` into memory, then saves what it wrote as the observation
// file is saved: replacing `path` only once complete, through links, never
// replacing a FIFO, a device, a read-only file or one with other hard links.
template <typename Write>
void WriteWhole(const QString& path, Write write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        Fail(QStringLiteral("Не удалось нарисовать содержимое."), path);
    buffer.close();
    model::ReplaceFile(QFile::encodeName(path).toStdString(),
                       std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

QImage Picture(QWidget* widget)
{
    QImage image(widget->size() * kPictureScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPictureScale);
    image.fill(Qt::white);
    QPainter painter(&image);
    widget->render(&painter);
    return image;
}

}  // namespace

void SaveChartPicture(QWidget* chart, const QString& path)
{
    if (!path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        WriteWhole(path, [chart](QBuffer& file) { return Picture(chart).save(&file, "PNG"); });
        return;
    }
    WriteWhole(path, [chart](QBuffer& file) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(chart->size());
        generator.setViewBox(chart->rect());
        generator.setTitle(ProgramName());
        QPainter painter;
        if (!painter.begin(&generator))
            return false;
        chart->render(&painter);
        return painter.end();
    });
}

void WriteReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                 QWidget* residualChart, const model::Table* forecast)
{
    WriteWhole(path, [&](QBuffer& file) {
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // QTextDocument::print() puts its own 2 cm margins inside the page.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Производственная функция Кобба-Дугласа"));
        writer.setCreator(ProgramName());

        QTextDocument document;
        QFont font = chart->font();
        font.setPointSize(9);
        document.setDefaultFont(font);
        document.addResource(QTextDocument::ImageResource, QUrl(kChartImage), Picture(chart));
        document.addResource(QTextDocument::ImageResource, QUrl(kResidualImage), Picture(residualChart));
        document.setHtml(QString::fromStdString(model::ReportHtml(book, separator, kChartImage.toStdString(),
                                                                  kResidualImage.toStdString(), forecast)));
        document.print(&writer);
        // print() keeps its failures to itself: a report that was written has pages.
        return file.size() > 0;
    });
}

}  // namespace exporting
