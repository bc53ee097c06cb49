#pragma once

#include <QChartView>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>

#include <string>
#include <vector>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace model {
struct ChartScale;
}

// Two lines over the years, as the pages «График» and «Остатки» show them:
// the years under the chart, the values beside it in the user's number
// format, the legend below. The window hands it points and a scale; it draws.
class YearChartView : public QChartView {
    Q_OBJECT
public:
    // How one line looks in the chart and in its legend.
    struct Line {
        QString name;
        QPen pen;
        bool pointsVisible = false;
    };

    explicit YearChartView(QWidget* parent = nullptr);

    // Titles the chart, styles and names its two lines and names the view
    // for screen readers.
    void describe(const QString& title, const Line& first, const Line& second, const QString& accessibleName);

    QLineSeries* firstLine() const { return m_first; }
    QLineSeries* secondLine() const { return m_second; }

    // Draws the lines, each point's x its index into `years`, whose labels go
    // under the chart, over the value range `scale`.
    void draw(const QList<QPointF>& first, const QList<QPointF>& second,
              const std::vector<std::string>& years, const model::ChartScale& scale);

private:
    QLineSeries* m_first;
    QLineSeries* m_second;
    QCategoryAxis* m_years;
    QValueAxis* m_values;
};
