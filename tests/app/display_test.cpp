// The main window for users who work by keyboard only, at a large scale or in high contrast:
// Tab reaches every control and leaves the page again, texts are whole at the smallest window
// size, and the texts outside the report page follow the palette. Run also at 200 % (ctest
// sets QT_SCALE_FACTOR=2). With QB6_SCREENSHOT_FOLDER set, the windows are saved there as PNG.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "app/elided_label.h"
#include "app/main_window.h"
#include "app/page_view.h"
#include "app_test_support.h"
#include "scratch.h"

namespace qb6::app {
namespace {

const QString kSample7b = QStringLiteral(QB6_SOURCE_DIR "/samples/Klasse_7b.qb6");

// Relative luminance and contrast ratio as WCAG 2 defines them.
double Luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double x = Luminance(a) + 0.05;
    const double y = Luminance(b) + 0.05;
    return std::max(x, y) / std::min(x, y);
}

// The colour behind a widget: that of the nearest one that fills its background.
QColor BackgroundOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return {};
}

// Black and white with a yellow highlight, as the desktops' high-contrast themes have it.
QPalette HighContrastPalette() {
    QPalette palette(Qt::white, Qt::black);
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase,
                      QPalette::ToolTipBase, QPalette::Dark, QPalette::Mid, QPalette::Shadow})
        palette.setColor(role, Qt::black);
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText,
          QPalette::BrightText, QPalette::PlaceholderText, QPalette::Light, QPalette::Midlight})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::yellow);
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::Link, Qt::cyan);
    return palette;
}

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings().clear();
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        window_ = std::make_unique<MainWindow>(options);
        window_->show();
        window_->OpenChosenFile(kSample7b);
        ASSERT_TRUE(window_->Session().IsOpen());
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        QApplication::setPalette(QPalette());
    }
    void SaveScreenshot(const QString& name) const {
        const QString folder = qEnvironmentVariable("QB6_SCREENSHOT_FOLDER");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        const int percent = static_cast<int>(std::lround(window_->devicePixelRatioF() * 100));
        window_->grab().save(
            QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(percent)));
    }

    qb6::testing::Scratch scratch_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(DisplayTest, TabGoesThroughEveryControlAndLeavesThePage) {
    window_->findChild<QWidget*>(QStringLiteral("btOpen"))->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int step = 0; step < 30; ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!visited.isEmpty() && focus->objectName() == visited.front()) break;
        visited << focus->objectName();
        if (focus->objectName() == "btNext" || focus->objectName() == "wpt1")
            SaveScreenshot(QStringLiteral("fokus-") + focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    const QString expected =
        "btOpen btPrint btPrior btNext btZoomOut btZoomIn btShowFelder btZoom100 btZoomWidth "
        "btZoomPage wpt1";
    EXPECT_TRUE(visited.join(' ').startsWith(expected)) << visited.join(' ').toStdString();
    // After the page the side panel, then round to the start: no control keeps the focus.
    EXPECT_TRUE(visited.contains("lvFindings")) << visited.join(' ').toStdString();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "btOpen");

    // A tool button works from the keyboard.
    auto* next = window_->findChild<QToolButton*>(QStringLiteral("btNext"));
    next->setFocus(Qt::TabFocusReason);
    QTest::keyClick(next, Qt::Key_Space);
    EXPECT_EQ(window_->Session().PositionText(), "Zeugnis 2 von 24");
}

TEST_F(DisplayTest, TextsAreWholeAtTheSmallestWindow) {
    window_->resize(window_->minimumSize());
    QApplication::processEvents();
    window_->Session().ShowLast();
    QApplication::processEvents();
    SaveScreenshot(QStringLiteral("kleinstes-fenster"));
    auto* name = window_->findChild<ElidedLabel*>(QStringLiteral("lbName"));
    EXPECT_EQ(name->ShownText().toStdString(), "Zeugnis 24 von 24");
    for (const char* label : {"lbPage", "lbZoom", "lbPupil"}) {
        const auto* shown = window_->findChild<QLabel*>(QLatin1String(label));
        EXPECT_GE(shown->width(), shown->sizeHint().width()) << label;
    }
    // Every tool button lies wholly inside the window.
    for (QToolButton* button : window_->findChildren<QToolButton*>()) {
        if (!button->isVisible() || button->objectName().isEmpty()) continue;
        const QRect place(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window_->rect().contains(place)) << button->objectName().toStdString();
    }
}

TEST_F(DisplayTest, HighContrastPaletteIsFollowedOutsideThePage) {
    QApplication::setPalette(HighContrastPalette());
    QApplication::processEvents();
    SaveScreenshot(QStringLiteral("hoher-kontrast"));
    int checked = 0;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        const QColor text = label->palette().color(label->foregroundRole());
        EXPECT_GE(Contrast(text, BackgroundOf(label)), 4.5) << label->objectName().toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 5);
    const PageView* page = window_->View();
    EXPECT_EQ(page->viewport()->palette().color(page->viewport()->backgroundRole()),
              QColor(Qt::black));
}

}  // namespace
}  // namespace qb6::app
