#pragma once
// " Infos zum Programm": name, version, legal notice and the link to the maker's web page.

#include <QDialog>
#include <QUrl>

class QLabel;

namespace qb6::app {

// The maker's web page: the setting MakerWebPage (environment QB6_MAKER_WEB_PAGE or the
// program's settings), with the maker's address as its default.
QUrl MakerWebPage();

// The legal-notice line: "(c) " before the notice, unless the notice carries its own
// copyright sign.
QString LegalNoticeText(const QString& legal_notice);

class InfoWindow : public QDialog {
    Q_OBJECT
  public:
    InfoWindow(QWidget* parent, const QString& title, const QString& version,
               const QString& legal_notice);

  private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OpenInternetAddress();

    QLabel* internet_label_;
};

}  // namespace qb6::app
