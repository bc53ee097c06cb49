/*
 * Checks the fonts of the four start-up windows. For each window and every widget inside it, the
 * font Qt actually resolves, read through QFontInfo, is compared with the layout's. Controls
 * listed in own carry a look of their own that everything under them shares; all other widgets
 * must use the window's look. The named families may not be installed, so each look lists
 * fallbacks and the first installed one is the one expected.
 */
#include "app/startup.h"
#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "forms/Unit3.h"
#include "forms/Unit4.h"
#include "tests/forms/gui_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The program's four windows, as start-up makes them.
class WindowLookTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        CreateWindows();
        // SetUp fails unless Form1 is exposed, so every test reads fonts from windows that are on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
    }

    void TearDown() override
    {
        DestroyWindows();
        GuiTest::TearDown();
    }
};

struct Look {
    QStringList families;  // the first of them that is installed
    int pointSize;         // or 0 for a size in pixels
    int pixelSize;
    bool bold;
};

QString InstalledFamily(const QStringList& families)
{
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family))
            return family;
    // When no family is installed the last one is expected, e.g. DejaVu Sans for the window's
    // look.
    return families.back();
}

TEST_F(WindowLookTest, EveryControlOfEveryWindowUsesTheLayoutsFont)
{
    // The window's look is 8-point regular text in Liberation Sans, or else DejaVu Sans.
    const Look window{{u"Liberation Sans"_s, u"DejaVu Sans"_s}, 8, 0, false};
    // Controls whose layout gives them a font of their own, and everything inside them.
    const std::pair<const QWidget*, Look> own[] = {
        {AboutBox1->Label14, {{u"Liberation Serif"_s, u"DejaVu Serif"_s}, 0, 20, true}},
        {Form1->GroupBox2, {window.families, 8, 0, true}},
    };
    for (const QWidget* top : std::initializer_list<const QWidget*>{Form1, Form2, AboutBox1, Form4}) {
        QList<const QWidget*> widgets{top};
        for (const QWidget* child : top->findChildren<QWidget*>())
            widgets.append(child);
        for (const QWidget* widget : widgets) {
            Look expected = window;
            // The last matching entry wins, so a widget under Label14 takes the 20-pixel bold
            // serif look.
            for (const auto& [owner, look] : own)
                if (owner == widget || owner->isAncestorOf(widget))
                    expected = look;
            const QFontInfo used(widget->font());
            const std::string name = top->objectName().toStdString() + "/" + widget->metaObject()->className()
                                     + " " + widget->objectName().toStdString();
            EXPECT_EQ(used.family().toStdString(), InstalledFamily(expected.families).toStdString()) << name;
            // Label14's look is sized in pixels and is compared by pixel size; the others are
            // compared by points.
            if (expected.pointSize)
                EXPECT_EQ(used.pointSize(), expected.pointSize) << name;
            else
                EXPECT_EQ(used.pixelSize(), expected.pixelSize) << name;
            EXPECT_EQ(used.bold(), expected.bold) << name;
        }
    }
}

}  // namespace
