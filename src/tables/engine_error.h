#pragma once
// The two kinds of failure of table storage: engine errors with their numeric codes, and the
// dataset layer's messages (field lookup, value conversion).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qb6::tables {

// Codes of the engine errors that the reader raises.
enum ErrorCode : uint32_t {
    kRecordChanged = 8708,
    kBlobEndReached = 8711,
    kHeaderCorrupt = 8961,
    kBlobBuffersCorrupt = 8963,
    kReadError = 9217,
    kInvalidFieldNumber = 9985,
    kInvalidBlobOffset = 9998,
    kPasswordRequired = 10498,
    kFileNotFound = 11010,
    kTooManyFiles = 11012,
    kAccessDenied = 11013,
    kInvalidHandle = 11014,
    kOutOfMemory = 11016,
    kInvalidDrive = 11023,
    kFileMoved = 11025,
    kUnknownOsError = 11047,
    kWrongVersion = 12035,
    kInvalidTable = 12036,
    kUncompressError = 15002,
    kLocaleNotAvailable = 15878,
};

// what() is "DBISAM Engine Error # <code> <message>". Beside code and message, which stay as
// the engine words them, a refusal may carry a German reason that names the check that failed
// ("Feld 3: Offset 60, erwartet 41"), for support; it is not part of what().
class EngineError : public std::runtime_error {
  public:
    EngineError(uint32_t code, std::string message, std::string reason = {});

    uint32_t Code() const { return code_; }
    const std::string& Message() const { return message_; }
    // Empty when the code and message say all there is.
    const std::string& Reason() const { return reason_; }

  private:
    uint32_t code_;
    std::string message_;
    std::string reason_;
};

// The engine error of `code` with its message for table `table`. For 9985 `detail` is the
// field number or name; for 11047 the operating system's error number.
EngineError MakeEngineError(uint32_t code, const std::string& table,
                            const std::string& detail = {});

// 8961 "Header information corrupt" with the reason of the check that failed.
EngineError CorruptHeaderError(const std::string& table, std::string reason);

// The reason of an EngineError, empty for every other exception: for error displays that show
// it under the message.
std::string ReasonOf(const std::exception& error);

// The engine error for an operating system error number (errno) met while opening a file.
EngineError OsEngineError(int os_error, const std::string& table);

// A message of the dataset layer: what() is the German text as shown to the user.
class DatasetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace qb6::tables
