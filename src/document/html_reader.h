#pragma once
// Reader of HTML documents into the document model.

#include <string_view>

#include "document/model.h"

namespace qb6::doc {

// The HTML test of form detection on the first bytes of a stored document. Never true for a
// text that begins with "{\rtf" or "%PDF-" or that contains "<!WPTools_Format".
bool PassesHtmlTest(std::string_view head);

// Throws DocumentError when the text cannot be read.
Document ReadHtml(std::string_view stored);

}  // namespace qb6::doc
