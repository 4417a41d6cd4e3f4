/*
 * Lays out a fixed-size dialog at pixel positions and decides which legal line and which web
 * address it shows. The address is read afresh from MakerWebPage twice, once for the host on the
 * label and once when the link is clicked. QLabel has no click signal, so the click arrives
 * through eventFilter, which the dialog installs on that one label.
 */
#include "app/info_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>

namespace qb6::app {

namespace {

// The labels start at x = 90 and end at 484, ten pixels before the dialog's edge. The height
// leaves room around the text: the title with 19 pixels gets 29 and ends at 81, above the version
// at 84.
QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, int y, int pixel_size,
                 bool bold, bool underline = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    label->setGeometry(90, y, 394, pixel_size + 10);
    return label;
}

}  // namespace

QString LegalNoticeText(const QString& legal_notice) {
    // "(C) Muster" stays as it is, "Muster" becomes "(c) Muster", and an empty notice becomes "(c)
    // ".
    if (legal_notice.contains(u'©') ||
        legal_notice.contains(QStringLiteral("(c)"), Qt::CaseInsensitive)) {
        return legal_notice;
    }
    return QStringLiteral("(c) ") + legal_notice;
}

QUrl MakerWebPage() {
    // An empty variable counts as unset. The default applies when the setting is absent; a setting
    // stored as an empty text yields an empty QUrl.
    QString value = qEnvironmentVariable("QB6_MAKER_WEB_PAGE");
    if (value.isEmpty()) {
        value = QSettings()
                    .value(QStringLiteral("MakerWebPage"), QStringLiteral("https://www.tervan.de"))
                    .toString();
    }
    return QUrl(value);
}

InfoWindow::InfoWindow(QWidget* parent, const QString& title, const QString& version,
                       const QString& legal_notice)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmKVPInfoFRM"));
    setWindowTitle(QStringLiteral(" Infos zum Programm"));
    setFixedSize(494, 304);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    // Both colours are set, so that a dark system palette cannot put light text on the white
    // ground.
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    auto* stripe = new QLabel(this);
    stripe->setGeometry(0, 0, 77, 304);
    stripe->setStyleSheet(QStringLiteral("background: rgb(255, 177, 100); border: none;"));
    auto* icon = new QLabel(stripe);
    icon->setGeometry(16, 16, 32, 32);
    icon->setScaledContents(true);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    AddLabel(this, "Label2", QStringLiteral("Tervan Software"), 12, 13, true, true);
    AddLabel(this, "lbtitle", title, 52, 19, true);
    AddLabel(this, "lbVersion", QStringLiteral("Version ") + version, 84, 12, false);
    internet_label_ = AddLabel(this, "lbInternet", MakerWebPage().host(), 228, 13, true, true);
    internet_label_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    internet_label_->setStyleSheet(QStringLiteral("color: navy;"));
    internet_label_->setCursor(Qt::PointingHandCursor);
    internet_label_->installEventFilter(this);
    // Narrowed to 300 pixels, the line ends at x = 390, six short of the OK button at 396.
    AddLabel(this, "lbLegalNotice", LegalNoticeText(legal_notice), 258, 11, false)->resize(300, 21);

    auto* ok_button = new QPushButton(QStringLiteral("&OK"), this);
    ok_button->setObjectName(QStringLiteral("btOK"));
    ok_button->setGeometry(396, 269, 80, 25);
    ok_button->setToolTip(QStringLiteral("Fenster schließen"));
    ok_button->setCursor(Qt::PointingHandCursor);
    ok_button->setDefault(true);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
}

bool InfoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == internet_label_ && event->type() == QEvent::MouseButtonRelease) {
        OpenInternetAddress();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InfoWindow::OpenInternetAddress() {
    internet_label_->setStyleSheet(QStringLiteral("color: red;"));
    QDesktopServices::openUrl(MakerWebPage());
}

}  // namespace qb6::app
