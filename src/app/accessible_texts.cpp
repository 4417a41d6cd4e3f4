/*
 * Gives the widgets of a window the names and descriptions that screen readers speak. A fixed
 * table is matched against object names first, and its texts overwrite what a control had. A
 * second pass then names parts that Qt creates itself, but only where the name is still empty, so
 * table entries win over the general ones. Only widgets that exist at the time of the call are
 * reached, so it has to run after the window's controls are built.
 */
#include "app/accessible_texts.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolButton>
#include <QWidget>

namespace qb6::app {
namespace {

// One row of the table, linked to its widget only by the object name: renaming a widget without
// changing its row silently drops the texts. An empty name or description leaves that property of
// the widget untouched.
struct ControlText {
    const char* object;  // the control's object name
    const char* name;    // empty: the caption it shows is its name
    const char* description;
};

// Every named control of the viewer's windows.
constexpr ControlText kControlTexts[] = {
    {"frmMain", "", "Zeugnisse einer Zeugnisdatei ansehen, prüfen, drucken und exportieren"},
    {"tbTools", "", "Befehle zum gezeigten Zeugnis"},
    {"qt_toolbar_ext_button", "Weitere Befehle", "Befehle, für die die Leiste zu schmal ist"},
    {"btOpen", "Öffnen", "Zeugnisdatei öffnen (Strg+O)"},
    {"btPrint", "Drucken", "Gezeigtes Zeugnis drucken (Strg+P)"},
    {"btPrior", "vorheriges Zeugnis", "Zum vorigen Zeugnis der Datei (Bild auf)"},
    {"btNext", "nächstes Zeugnis", "Zum nächsten Zeugnis der Datei (Bild ab)"},
    {"lbName", "", "Nummer des gezeigten Zeugnisses und Anzahl der Zeugnisse"},
    {"lbDatenfeld", "", "Name des Datenfelds unter dem Mauszeiger"},
    {"btZoomOut", "Verkleinern", "Seite kleiner zeigen (Strg+Minus)"},
    {"btZoomIn", "Vergrößern", "Seite größer zeigen (Strg+Plus)"},
    {"btShowFelder", "Einfügepunkte der Datenfelder anzeigen/ausblenden",
     "Zeigt Anfang und Ende jedes Datenfelds mit eckigen Klammern"},
    {"btZoom100", "Zoom 100%", "Seite in wahrer Größe zeigen (Strg+0)"},
    {"btZoomWidth", "Zoom Seitenbreite", "Seite so breit wie das Fenster zeigen"},
    {"btZoomPage", "Zoom ganze Seite", "Ganze Seite im Fenster zeigen"},
    {"Statusbar", "", "Halbjahr, Schuljahr, Stufe, Klasse und Schüler des gezeigten Zeugnisses"},
    {"lbPupil", "", "Schüler des gezeigten Zeugnisses"},
    {"lbPage", "", "Gezeigte Seite und Anzahl der Seiten"},
    {"lbZoom", "", "Vergrößerung der Seite"},
    {"dkPupils", "Schülerliste", "Alle Zeugnisse der Datei mit Suche nach dem Namen"},
    {"pnPupils", "Schülerliste", ""},
    {"edSearch", "Name suchen",
     "Filtert die Schülerliste nach dem Namen (Strg+F). Eingabe zeigt das erste gefundene "
     "Zeugnis, Pfeil ab geht in die Liste."},
    {"lvPupils", "Schüler", "Pfeiltasten wählen einen Schüler, Eingabe zeigt sein Zeugnis"},
    {"dkFindings", "Prüfung", "Befunde der Prüfung aller Zeugnisse der Datei"},
    {"pnFindings", "Prüfung", ""},
    {"lbFindings", "", "Zusammenfassung der Prüfung"},
    {"lvFindings", "Befunde",
     "Pfeiltasten wählen einen Befund, Eingabe zeigt das Zeugnis mit dem betroffenen Datenfeld"},
    {"PasswordDialog", "", "Passwort für die Tabellen der Zeugnisdatei eingeben"},
    {"lbRequest", "", ""},
    {"lbWrong", "", "Fehler"},
    {"Password", "Passwort", "Passwort der Tabellen; wird nicht angezeigt"},
    {"btOK", "", "Mit diesem Passwort öffnen"},
    {"btCancel", "", "Öffnen abbrechen"},
    {"btAdd", "", "Passwort zur Liste dieser Sitzung hinzufügen"},
    {"btRemove", "", "Passwort aus der Liste dieser Sitzung entfernen"},
    {"btRemoveAll", "", "Alle Passwörter dieser Sitzung entfernen"},
    {"dlgClassChoice", "", "Welche Zeugnisse ausgegeben werden"},
    {"sbFrom", "Zeugnisse von", "Nummer des ersten Zeugnisses"},
    {"sbTo", "bis", "Nummer des letzten Zeugnisses"},
};

// The texts hold umlauts, so they are decoded as UTF-8; Latin-1 would turn "Öffnen" into two wrong
// characters followed by "ffnen".
void Describe(QWidget* control, const ControlText& text) {
    if (*text.name != '\0') control->setAccessibleName(QString::fromUtf8(text.name));
    if (*text.description != '\0')
        control->setAccessibleDescription(QString::fromUtf8(text.description));
}

}  // namespace

void DescribeForScreenReaders(QWidget* window) {
    for (const ControlText& text : kControlTexts) {
        const QString object = QString::fromLatin1(text.object);
        // findChildren returns descendants but not the window itself, so rows such as "frmMain"
        // need this separate test.
        if (window->objectName() == object) Describe(window, text);
        // The search covers all levels and may return several widgets of one name; each gets the
        // same texts. A row without a match in this window does nothing, which lets one table
        // serve several windows.
        for (QWidget* control : window->findChildren<QWidget*>(object))
            Describe(control, text);
    }

    // Parts that Qt makes itself and leaves without a name.
    const auto name = [](QWidget* control, const QString& text) {
        // Keeps a name set by the table or by an earlier call. A menu whose title changes later
        // therefore keeps its first name.
        if (control->accessibleName().isEmpty()) control->setAccessibleName(text);
    };
    // Only tool buttons directly inside the field are taken, and each one still unnamed gets this
    // text.
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        // The clear button that a text field shows while it holds text.
        for (QToolButton* button : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            name(button, QStringLiteral("Text löschen"));
    }
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        name(bar, QStringLiteral("Menüleiste"));
    // The title marks its shortcut letter with an ampersand, which would otherwise end up in the
    // spoken name: "&Datei" becomes "Datei". The removal works on a copy, so the visible title
    // keeps its shortcut.
    for (QMenu* menu : window->findChildren<QMenu*>())
        name(menu, QString(menu->title()).remove(QLatin1Char('&')));
    for (QStatusBar* bar : window->findChildren<QStatusBar*>())
        name(bar, QStringLiteral("Statuszeile"));
    for (QSizeGrip* grip : window->findChildren<QSizeGrip*>())
        name(grip, QStringLiteral("Fenstergröße ändern"));
    // Scroll bars inside lists and page views are found too, and the orientation tells the two
    // bars of one area apart.
    for (QScrollBar* bar : window->findChildren<QScrollBar*>()) {
        name(bar, bar->orientation() == Qt::Vertical ? QStringLiteral("Bildlauf senkrecht")
                                                     : QStringLiteral("Bildlauf waagerecht"));
    }
}

}  // namespace qb6::app
