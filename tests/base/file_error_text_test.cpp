#include "base/file_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace qb6 {
namespace {

// The errors office staff meet with files and folders read in German, whatever the locale.
TEST(FileErrorText, CommonErrorsReadInGerman) {
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {ENOENT, "Der Ordner existiert nicht."},
        {EACCES, "Keine Berechtigung."},
        {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger."},
        {EROFS, "Der Datenträger ist schreibgeschützt."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileErrorText(c.error), c.text) << c.error;
}

}  // namespace
}  // namespace qb6
