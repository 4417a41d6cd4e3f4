#pragma once
// Driving the viewer's windows in tests: a QApplication on the offscreen platform, and a
// watcher that answers the modal dialogs a command opens.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"

namespace qb6::app::testing {

// What a modal dialog showed: its class, title and text; for message boxes also the icon's
// name and the buttons' captions (others: empty).
struct SeenDialog {
    QString kind;
    QString title;
    QString text;
    QString icon;
    QStringList buttons;
};

// While alive, answers every modal dialog that opens: `answer` may act on it (fill a field,
// press a button); when it leaves the dialog open, the dialog is accepted (message boxes: their
// default or only button).
class DialogAnswerer {
  public:
    using Answer = std::function<void(QWidget* dialog)>;
    explicit DialogAnswerer(Answer answer = {});
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    const std::vector<SeenDialog>& Seen() const { return seen_; }
    // The texts of the message boxes seen, in order.
    std::vector<QString> Texts() const;

  private:
    struct Impl;
    Impl* impl_;
    std::vector<SeenDialog> seen_;
};

// The child widget `name` of `parent`, failing the test when it is missing.
template <typename T>
T* Child(const QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) throw std::runtime_error(std::string("no child ") + name);
    return child;
}

// A report file of the first `count` pupils of the sample class 7b (all in RTF), changed by
// `edit`, written to `path`.
void WriteClass(const std::string& path, size_t count,
                const std::function<void(samplegen::SampleClass&)>& edit = {});

}  // namespace qb6::app::testing
