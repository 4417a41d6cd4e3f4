/*
 * Answers modal dialogs from a polling timer while the test is blocked in the dialog's own event
 * loop, and writes small report files cut from the sample class. On each tick the timer looks at
 * the active modal widget, records it in seen_, passes it to the answer callback and closes what
 * is still open; Texts reads the same seen_ later.
 */
#include "app_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMetaEnum>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace qb6::app::testing {

struct DialogAnswerer::Impl {
    QTimer timer;
};

DialogAnswerer::DialogAnswerer(Answer answer) : impl_(new Impl) {
    impl_->timer.setInterval(10);
    QObject::connect(&impl_->timer, &QTimer::timeout, [this, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        // The mark is a property of the widget itself, so a dialog that is still open at the next
        // tick is not recorded and answered again.
        if (modal == nullptr || !modal->isVisible() || modal->property("answered").toBool()) {
            return;
        }
        modal->setProperty("answered", true);
        SeenDialog seen{QString::fromLatin1(modal->metaObject()->className()),
                        modal->windowTitle(),
                        {},
                        {},
                        {}};
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.icon = QString::fromLatin1(
                QMetaEnum::fromType<QMessageBox::Icon>().valueToKey(box->icon()));
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text().remove(u'&');
        }
        // Recorded before the callback runs, so the entry shows the dialog as it opened, whatever
        // the callback changes.
        seen_.push_back(seen);
        if (answer) answer(modal);
        // If the callback has closed the dialog, its choice stands and no default is pressed on
        // top of it.
        if (!modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* button = box->defaultButton()
                                          ? static_cast<QAbstractButton*>(box->defaultButton())
                                          : box->buttons().value(0);
            if (button != nullptr) {
                button->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    impl_->timer.start();
}

// Deleting the timer also ends its connection, so the lambda that holds this object cannot run
// afterwards.
DialogAnswerer::~DialogAnswerer() {
    delete impl_;
}

std::vector<QString> DialogAnswerer::Texts() const {
    std::vector<QString> texts;
    for (const SeenDialog& seen : seen_) {
        if (!seen.text.isEmpty()) texts.push_back(seen.text);
    }
    return texts;
}

void WriteClass(const std::string& path, size_t count,
                const std::function<void(samplegen::SampleClass&)>& edit) {
    samplegen::SampleClass c = samplegen::ComprehensiveClass7b();
    // Without the minimum, a count above the sample's size would append blank pupils. The edit
    // below runs on the shortened lists, so its indexes must stay under count.
    c.pupils.resize(std::min(count, c.pupils.size()));
    c.reports.resize(std::min(count, c.reports.size()));
    for (auto& report : c.reports)
        report.form = samplegen::DocumentForm::kRtf;
    if (edit) edit(c);
    samplegen::WriteReportFile(path, samplegen::TablesOf(c));
}

}  // namespace qb6::app::testing
