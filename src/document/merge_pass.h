#pragma once
// The merge pass: every merge field's text offered to a callback that may replace it.

#include <functional>
#include <optional>
#include <string>

#include "document/model.h"

namespace qb6::doc {

// Given a field's name and current text (UTF-8, paragraphs joined by a line feed), returns the
// replacement text or nothing to keep the field as it is.
using MergeCallback =
    std::function<std::optional<std::string>(const std::string& name, const std::string& text)>;

// Calls `callback` once for every merge field: the body first, then the other parts in storage
// order, each in text order. A replacement becomes the field's whole content as plain text (a
// line feed starts a new paragraph) in the character format found at the field's start; the
// markers stay.
void RunMergePass(Document& document, const MergeCallback& callback);

}  // namespace qb6::doc
