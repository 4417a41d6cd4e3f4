/*
 * Tells the form from the leading bytes alone and gives each form a short name; the first test
 * that matches decides.
 */
#include "document/stored_form.h"

#include "document/html_reader.h"

namespace qb6::doc {

StoredForm DetectStoredForm(std::string_view stored) {
    std::string_view head = stored.substr(0, kFormProbeLength);
    if (head.size() >= 2 && head[0] == '\xFF' && head[1] == '\xFE') return StoredForm::kUtf16;
    if (head.starts_with("{\\rtf")) return StoredForm::kRtf;
    // Tested before HTML because this form also consists of angle-bracket tags.
    if (head.find("<!WPTools_Format") != std::string_view::npos) return StoredForm::kTagForm;
    if (PassesHtmlTest(head)) return StoredForm::kHtml;
    return StoredForm::kPlainText;
}

const char* StoredFormName(StoredForm form) {
    switch (form) {
        case StoredForm::kUtf16:
            return "utf16";
        case StoredForm::kRtf:
            return "rtf";
        case StoredForm::kTagForm:
            return "wptools";
        case StoredForm::kHtml:
            return "html";
        case StoredForm::kPlainText:
            // Leaves the switch for the shared return, which also answers a value outside the
            // enum.
            break;
    }
    return "text";
}

}  // namespace qb6::doc
