/*
 * Maps an error number to a German sentence through one switch, in which EACCES and EPERM share a
 * text.
 */
#include "base/file_error_text.h"

#include <cerrno>
#include <cstring>

namespace qb6 {

// Works on its argument and never reads errno, so a caller must save the number before other calls
// change it.
std::string FileErrorText(int error) {
    switch (error) {
        case ENOSPC:
            return "Kein Speicherplatz mehr auf dem Datenträger.";
        case EDQUOT:
            return "Das Speicherkontingent ist erschöpft.";
        case EFBIG:
            return "Die Datei wird zu groß.";
        case EACCES:
        case EPERM:
            return "Keine Berechtigung.";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt.";
        case ENOENT:
            return "Der Ordner existiert nicht.";
        case ENOTDIR:
            return "Ein Teil des Pfads ist kein Ordner.";
        case EIO:
            return "Ein- oder Ausgabefehler des Datenträgers.";
        case EPIPE:
            return "Der Empfänger der Ausgabe ist beendet.";
        case ENAMETOOLONG:
            return "Der Dateiname ist zu lang.";
        default:
            // The returned string holds its own copy, since a later strerror call may overwrite
            // the buffer.
            return std::strerror(error);
    }
}

}  // namespace qb6
