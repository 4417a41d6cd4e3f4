#pragma once
// Errors as the user reads them: a German sentence that says what happened and what to do,
// above the lower layer's own text. Engine errors keep their code and words under it, because
// those are what support staff search for.

#include <QString>
#include <exception>

namespace qb6::app {

// The German sentence for an error that ended the opening or showing of a report file.
QString ErrorSentence(const std::exception& error);

// The sentence, an empty line and the error's own text (for texts already German, the text
// alone), followed by the reason of a refused table ("Grund: …") when the engine gives one.
QString UserErrorText(const std::exception& error);

// A failed grade-file export: that nothing was saved, the report (`position` of `count`, 0 when
// none was reached) where it failed, then the error as UserErrorText gives it.
QString ExportFailedText(const std::exception& error, int position, int count);

// Said when the user cancelled the password prompt (`after_wrong`: after a wrong password).
QString PasswordCancelledText(bool after_wrong);

}  // namespace qb6::app
