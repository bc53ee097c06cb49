#include "forms/year_chart_view.h"

#include "model/chart_scale.h"
#include "model/text_encoding.h"

#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QLocale>
#include <QValueAxis>

#include <algorithm>

namespace {

// As many year labels as fit under the chart side by side.
constexpr std::size_t kMaxYearLabels = 8;
// A longer year text is cut on the chart (the table keeps it whole): laying
// out a label of 100 000 characters takes gigabytes.
constexpr std::size_t kMaxYearLabelBytes = 24;

// Year labels under a chart: every few years of a long series, so that they stay readable.
void SetYearLabels(QCategoryAxis* years, const std::vector<std::string>& labels)
{
    for (const QString& label : years->categoriesLabels())
        years->remove(label);
    const std::size_t labelStep =
        std::max<std::size_t>(1, (labels.size() + kMaxYearLabels - 1) / kMaxYearLabels);
    for (std::size_t i = 0; i < labels.size(); i += labelStep) {
        // Category labels must be unique; a repeated year gets invisible padding.
        QString label = QString::fromStdString(model::CutUtf8(labels[i], kMaxYearLabelBytes));
        while (years->categoriesLabels().contains(label))
            label += QChar(0x200B);
        years->append(label, static_cast<double>(i));
    }
    years->setRange(0, static_cast<qreal>(std::max<std::size_t>(2, labels.size()) - 1));
}

void StyleLine(QLineSeries* series, const YearChartView::Line& line)
{
    series->setName(line.name);
    series->setPen(line.pen);
    series->setPointsVisible(line.pointsVisible);
}

}  // namespace

YearChartView::YearChartView(QWidget* parent) : QChartView(new QChart(), parent)
{
    QChart* const chart = this->chart();
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setBackgroundRoundness(0);
    // Axis numbers use the same decimal separator as the cells.
    chart->setLocalizeNumbers(true);

    m_first = new QLineSeries(chart);
    m_second = new QLineSeries(chart);
    chart->addSeries(m_first);
    chart->addSeries(m_second);
    m_years = new QCategoryAxis(chart);
    m_years->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_values = new QValueAxis(chart);
    chart->addAxis(m_years, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    for (QLineSeries* series : {m_first, m_second}) {
        series->attachAxis(m_years);
        series->attachAxis(m_values);
    }
    setRenderHint(QPainter::Antialiasing);

    // A graphics view takes drops for its scene: the chart hands them on to the window.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void YearChartView::describe(const QString& title, const Line& first, const Line& second,
                             const QString& accessibleName)
{
    chart()->setTitle(title);
    StyleLine(m_first, first);
    StyleLine(m_second, second);
    setAccessibleName(accessibleName);
}

void YearChartView::draw(const QList<QPointF>& first, const QList<QPointF>& second,
                         const std::vector<std::string>& years, const model::ChartScale& scale)
{
    chart()->setLocale(QLocale());
    SetYearLabels(m_years, years);
    m_first->replace(first);
    m_second->replace(second);
    m_values->setRange(scale.minimum, scale.maximum);
    m_values->setTickCount(scale.tickCount);
}
