/*
 * Builds the exceptions that the table code throws, from a numeric code, the table's name and
 * sometimes a detail or a reason. The factories get their text from one switch, so a code reads
 * the same wherever it is raised. They return the error instead of throwing it, which leaves the
 * throw visible at the call site. Operating system errors are first mapped to an engine code and
 * then take the same path.
 */
#include "tables/engine_error.h"

#include <cerrno>

namespace qb6::tables {

namespace {

// The code's message; every '%s' but the 9985 field and the 11047 number is the table name.
std::string MessageOf(uint32_t code, const std::string& table, const std::string& detail) {
    const std::string t = "'" + table + "'";
    // `detail` appears in just two texts, the invalid field and the unknown system error; for
    // other codes it is dropped.
    switch (code) {
        case kRecordChanged:
            return "Record has been changed or deleted by another user, session, or table "
                   "cursor in the table " +
                   t;
        case kBlobEndReached:
            return "End of BLOB field in the table " + t + " reached prematurely";
        case kHeaderCorrupt:
            return "Header information corrupt in the table " + t;
        case kBlobBuffersCorrupt:
            return "BLOB block buffers corrupt in the table " + t;
        case kReadError:
            return "Error reading from the table or backup file " + t;
        case kInvalidFieldNumber:
            return "Invalid field number or name '" + detail + "' specified for the table " + t;
        case kInvalidBlobOffset:
            return "Invalid BLOB offset into the table " + t + " specified";
        case kPasswordRequired:
            return "Insufficient rights to the table " + t + ", a password is required";
        case kFileNotFound:
            return "Table or backup file " + t + " does not exist";
        case kTooManyFiles:
            return "Too many operating system files open while attempting to open the table " + t;
        case kAccessDenied:
            return "Access denied to table or backup file " + t;
        case kInvalidHandle:
            return "Invalid operating system file handle for the table " + t;
        case kOutOfMemory:
            return "There is insufficient operating system memory available for the current "
                   "operation";
        case kInvalidDrive:
            return "Access denied to logical operating system device for the table " + t;
        case kFileMoved:
            return "The table or backup file " + t + " has been moved";
        case kUnknownOsError:
            return "An unknown operating system error " + detail +
                   " occurred with the table or backup file " + t;
        case kWrongVersion:
            return "The table " + t + " is not the correct version";
        case kInvalidTable:
            return "The table or backup file " + t + " is not valid";
        // Names no table, so InflateValue, which knows none, can pass an empty name.
        case kUncompressError:
            return "Error uncompressing data";
        case kLocaleNotAvailable:
            return "The locale support for the table " + t + " is not available or installed";
        // A code without a text of its own still gives a usable message, and its number is shown
        // by the exception's what().
        default:
            return "Unknown error with the table " + t;
    }
}

}  // namespace

// what() carries the number and the message, while `message_` keeps the bare text. The base class
// is initialised first, so it has copied `message` before that is moved from.
EngineError::EngineError(uint32_t code, std::string message, std::string reason)
    : std::runtime_error("DBISAM Engine Error # " + std::to_string(code) + " " + message),
      code_(code),
      message_(std::move(message)),
      reason_(std::move(reason)) {}

EngineError MakeEngineError(uint32_t code, const std::string& table, const std::string& detail) {
    return EngineError(code, MessageOf(code, table, detail));
}

// The message stays the general one; `reason` holds the specific finding, such as a wrong offset,
// and does not appear in what().
EngineError CorruptHeaderError(const std::string& table, std::string reason) {
    return EngineError(kHeaderCorrupt, MessageOf(kHeaderCorrupt, table, {}), std::move(reason));
}

// The pointer form of the cast yields null for other exception types, so those give an empty
// reason instead of a second exception.
std::string ReasonOf(const std::exception& error) {
    const auto* engine = dynamic_cast<const EngineError*>(&error);
    return engine ? engine->Reason() : std::string();
}

// Takes an errno value, which the caller must save before another call can overwrite it.
EngineError OsEngineError(int os_error, const std::string& table) {
    switch (os_error) {
        case ENOENT:
        case ENOTDIR:
        // No file can exist under a name the system refuses as too long, so this counts as not
        // found.
        case ENAMETOOLONG:
            return MakeEngineError(kFileNotFound, table);
        case EMFILE:
        case ENFILE:
            return MakeEngineError(kTooManyFiles, table);
        case EACCES:
        case EPERM:
        case EROFS:
            return MakeEngineError(kAccessDenied, table);
        case EBADF:
            return MakeEngineError(kInvalidHandle, table);
        case ENOMEM:
            return MakeEngineError(kOutOfMemory, table);
        case ENODEV:
        case ENXIO:
            return MakeEngineError(kInvalidDrive, table);
        case EXDEV:
            return MakeEngineError(kFileMoved, table);
        default:
            // The number is kept in the text: 5 gives "An unknown operating system error 5
            // occurred", followed by the table.
            return MakeEngineError(kUnknownOsError, table, std::to_string(os_error));
    }
}

}  // namespace qb6::tables
