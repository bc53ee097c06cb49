#include "forms/window_helpers.h"

#include <QScreen>
#include <QWidget>

QFont WindowFont()
{
    QFont font;
    // The nearest faces to MS Sans Serif that Linux has: narrow enough for the
    // layout's column widths, with Cyrillic glyphs.
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void CentreOnScreen(QWidget& window)
{
    // The frame is centred, so that a title bar never starts above the screen.
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center()
                    - QRect(QPoint(), window.frameGeometry().size()).center());
}
