/*
 * Builds the German messages for failures from the type and code of an exception. ErrorSentence
 * picks a general sentence or gives an empty string; UserErrorText puts it above the exception's
 * own text, and ExportFailedText puts the outcome of the export above that in turn.
 * PasswordCancelledText stands apart and shares only the password sentence with ErrorSentence.
 */
#include "app/error_text.h"

#include "tables/engine_error.h"

namespace qb6::app {

namespace {

constexpr char kNoPassword[] =
    "Ohne das Tabellenpasswort kann die Zeugnisdatei nicht geöffnet werden.";

constexpr char kDamaged[] =
    "Die Zeugnisdatei ist beschädigt: ihre Tabellen können nicht gelesen werden. Bitte lassen "
    "Sie die Zeugnisdatei im Zeugnisprogramm neu speichern und senden.";

constexpr char kUnreadableData[] =
    "Die Zeugnisdatei enthält eine Angabe, die fehlt oder nicht gelesen werden kann. Bitte lassen "
    "Sie die Zeugnisdatei im Zeugnisprogramm prüfen und neu speichern.";

}  // namespace

// Goes by the dynamic type, so the exception must arrive by reference as it was thrown: a copy
// made as std::exception would match neither cast and give no sentence.
QString ErrorSentence(const std::exception& error) {
    // A column missing from a row or holding what its type cannot take.
    if (dynamic_cast<const tables::DatasetError*>(&error) != nullptr)
        return QString::fromUtf8(kUnreadableData);
    const auto* engine = dynamic_cast<const tables::EngineError*>(&error);
    // The empty result tells UserErrorText to show the error's own text alone.
    if (engine == nullptr) return {};
    switch (engine->Code()) {
        case tables::kPasswordRequired:
            return QString::fromUtf8(kNoPassword);
        // A file not found gets the same sentence as corrupt headers, blobs and failed reads.
        case tables::kFileNotFound:
        case tables::kHeaderCorrupt:
        case tables::kBlobBuffersCorrupt:
        case tables::kBlobEndReached:
        case tables::kInvalidFieldNumber:
        case tables::kInvalidBlobOffset:
        case tables::kInvalidTable:
        case tables::kUncompressError:
        case tables::kReadError:
            return QString::fromUtf8(kDamaged);
        case tables::kWrongVersion:
            return QStringLiteral(
                "Die Tabellen der Zeugnisdatei haben ein Format, das dieses "
                "Programm nicht lesen kann.");
        case tables::kAccessDenied:
            return QStringLiteral(
                "Die Zeugnisdatei oder der Arbeitsordner darf nicht gelesen "
                "werden: Bitte prüfen Sie die Zugriffsrechte.");
        case tables::kTooManyFiles:
        case tables::kOutOfMemory:
            return QStringLiteral(
                "Dem Programm fehlen gerade Speicher oder Dateien. Bitte "
                "schließen Sie andere Programme und versuchen Sie es erneut.");
        // Codes without a case of their own still get a sentence, so an engine error does not come
        // back empty.
        default:
            return QStringLiteral("Beim Lesen der Zeugnisdatei ist ein Fehler aufgetreten.");
    }
}

QString UserErrorText(const std::exception& error) {
    QString own = QString::fromStdString(error.what());
    const std::string reason = tables::ReasonOf(error);
    if (!reason.empty()) own += QStringLiteral("\nGrund: ") + QString::fromStdString(reason);
    const QString sentence = ErrorSentence(error);
    // With a sentence and a reason the order is: sentence, empty line, own text, then "Grund: …"
    // on the line after it.
    return sentence.isEmpty() ? own : sentence + QStringLiteral("\n\n") + own;
}

QString ExportFailedText(const std::exception& error, int position, int count) {
    QString text = QStringLiteral("Die Notendatei wurde nicht gespeichert.");
    // Positions count from 1: position 3 of 28 adds "Zeugnis 3 von 28 …", and 0 leaves this
    // sentence out.
    if (position > 0) {
        text += QStringLiteral(" Zeugnis %1 von %2 lässt sich nicht exportieren.")
                    .arg(position)
                    .arg(count);
    }
    return text + QStringLiteral("\n\n") + UserErrorText(error);
}

QString PasswordCancelledText(bool after_wrong) {
    const QString sentence = QString::fromUtf8(kNoPassword);
    if (!after_wrong) {
        return QStringLiteral("Sie haben die Passworteingabe abgebrochen. ") + sentence;
    }
    return QStringLiteral("Das eingegebene Passwort passt nicht zu dieser Zeugnisdatei. ") +
           sentence;
}

}  // namespace qb6::app
