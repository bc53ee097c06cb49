// Linked with the program's own main (app/main.cpp) into compute_probe. Run
// it with an observation file: the program starts as it does for a user and
// loads the file; once the main window is painted, the probe clicks
// «Вычислить» (as F9 does) and waits for the window to be repainted with
// the results' captions, then scrolls the observation table to its end and
// waits for that repaint. It prints both times in milliseconds:
//   compute_probe FILE  →  "compute 812.4 ms, scroll 3.1 ms"

#include "forms/Unit1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class ComputeProbe : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || Form1 == nullptr
            || static_cast<QWidget*>(watched)->window() != Form1)
            return false;
        switch (m_stage) {
        case Stage::Starting:
            m_stage = Stage::Computing;
            QTimer::singleShot(0, this, &ComputeProbe::compute);
            break;
        case Stage::Computed:
            m_stage = Stage::Scrolling;
            QTimer::singleShot(0, this, &ComputeProbe::scroll);
            break;
        case Stage::Scrolled:
            m_stage = Stage::Done;
            QTimer::singleShot(0, this, &ComputeProbe::finish);
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class Stage { Starting, Computing, Computed, Scrolling, Scrolled, Done };

    void compute()
    {
        m_timer.start();
        Form1->SpeedButton2->click();
        m_stage = Stage::Computed;
    }

    void scroll()
    {
        m_computeMs = static_cast<double>(m_timer.nsecsElapsed()) / 1e6;
        m_timer.start();
        Form1->StringGrid1->scrollToBottom();
        m_stage = Stage::Scrolled;
    }

    void finish()
    {
        std::printf("compute %.1f ms, scroll %.1f ms\n", m_computeMs,
                    static_cast<double>(m_timer.nsecsElapsed()) / 1e6);
        std::fflush(nullptr);
        std::_Exit(0);
    }

    Stage m_stage = Stage::Starting;
    QElapsedTimer m_timer;
    double m_computeMs = 0;
};

// Runs inside the application object's constructor, before main goes on.
void InstallProbe()
{
    QCoreApplication::instance()->installEventFilter(new ComputeProbe(QCoreApplication::instance()));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
