#pragma once

#include <QString>

class QWidget;

namespace model {
class Table;
struct Workbook;
}  // namespace model

// Pictures of the chart and the PDF report, saved as model::ReplaceFile
// saves: whole or not at all, through links, refusing what must not be
// replaced. A failure throws std::runtime_error (model::FileError when
// saving) whose message names the file.
namespace exporting {

// SVG when the path ends in ".svg" in any letter case, otherwise PNG.
void SaveChartPicture(QWidget* chart, const QString& path);

// The report of the book on A4 pages, with the pictures of the chart and of
// the residual chart, and the forecast table when it holds a forecast. A
// window-modal dialog over the chart's window shows the pages as they are
// written, once that takes longer than the progress delay; cancelled there,
// the report is not written and this returns false.
bool WriteReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                 QWidget* residualChart, const model::Table* forecast);

// The same report as an OpenDocument text (.odt) that a word processor
// opens for editing, with the worked solution after the results. Throws as
// WriteReport does, and std::runtime_error for a book not computed.
void WriteEditableReport(const QString& path, const model::Workbook& book, char separator, QWidget* chart,
                         QWidget* residualChart, const model::Table* forecast);

// How long the report is written before its progress shows, in
// milliseconds; returns the previous delay.
int SetProgressDelay(int milliseconds);

}  // namespace exporting
