#pragma once
// The message window: an RTF document shown read-only with a print button and "&OK".

#include <QDialog>

namespace qb6::app {

class RtfView;

class TfrmKVRTFMessage : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmKVRTFMessage(QWidget* parent);

    // Reads the RTF file (a resource path or a file) and shows it. Throws on read errors.
    void LoadFile(const QString& path);

    RtfView* Text() const { return eRTFText; }

    // Prints the whole text on the default printer under "<product name> [Hilfe]".
    void btPrintClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    RtfView* eRTFText;
};

}  // namespace qb6::app
