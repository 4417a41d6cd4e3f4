/*
 * Checks that a stored text is recognised by its content and reaches the matching reader, by
 * comparing both the detected form and the first body paragraph.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "document/load.h"
#include "document/queries.h"
#include "document/stored_form.h"
#include "document_test_text.h"

namespace qb6::doc {
namespace {

using ::testing::ElementsAre;
using testing::Show;

TEST(LoadForms, EachFormReachesItsReader) {
    // The tag-form mark is still found behind 400 spaces. Plain text may contain something like a
    // tag, "<eins>", without becoming HTML. The UTF-16 bytes need explicit lengths because of
    // their NULs.
    const struct {
        std::string stored;
        StoredForm form;
        const char* first_paragraph;
    } cases[] = {
        {"<!WPTools_Format V=610/>\r\n<element kind=\"Body\">\r\n<p>Tag&amp;Form</p>\r\n"
         "</element>\r\n",
         StoredForm::kTagForm, "Tag&Form"},
        {std::string(400, ' ') + "<!WPTools_Format V=610/><element kind=\"Body\"><p>sp\xE4t</p>",
         StoredForm::kTagForm, "sp\u00E4t"},
        {"<html><body><p>HTML &amp; mehr</p></body></html>", StoredForm::kHtml, "HTML & mehr"},
        {"Zeile <eins>\r\nZeile zwei", StoredForm::kPlainText, "Zeile <eins>"},
        {std::string("\xFF\xFE", 2) + std::string("A\0\xE4\0\r\0\n\0B\0", 10), StoredForm::kUtf16,
         "A\u00E4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DetectStoredForm(c.stored), c.form) << c.stored;
        const Document document = LoadDocument(c.stored);
        // Guards the dereference in the next line.
        ASSERT_NE(FindBody(document), nullptr);
        EXPECT_EQ(Show(*FindBody(document)).front(), c.first_paragraph) << c.stored;
    }
}

}  // namespace
}  // namespace qb6::doc
