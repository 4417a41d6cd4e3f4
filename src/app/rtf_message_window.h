#pragma once
// The message window: an RTF document shown read-only with a print button and "&OK".

#include <QDialog>

namespace qb6::app {

class RtfView;

class RtfMessageWindow : public QDialog {
    Q_OBJECT
  public:
    explicit RtfMessageWindow(QWidget* parent);

    // Reads the RTF file (a resource path or a file) and shows it. Throws on read errors.
    void LoadFile(const QString& path);

    RtfView* Text() const { return text_; }

    // Prints the whole text on the default printer under "<product name> [Hilfe]".
    void Print();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    RtfView* text_;
};

}  // namespace qb6::app
