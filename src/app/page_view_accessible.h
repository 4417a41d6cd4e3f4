#pragma once
// The page view (and the help window's text view) as screen readers see it (AT-SPI on Linux, UI
// Automation on Windows): an editable multi-line text whose name says which report is shown
// ("Zeugnis 3 von 27, Jonas Albrecht"), whose text is the shown body, with the caret, the
// selection, text by character, word, sentence, line and paragraph, the characters' places on the
// screen, and the merge field the caret is in (description and text attribute "datenfeld").

namespace qb6::app {

// Makes Qt's accessibility ask us for the interface of every PageView and RtfView; repeated calls
// do nothing.
void InstallPageViewAccessible();

}  // namespace qb6::app
