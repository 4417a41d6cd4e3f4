#pragma once
// The character formats that "<c nr=N/>" switches to in the tag form's text.
//
// The header before the first part lists fonts and character attributes as empty tags. Which
// names the writer uses for them is not fixed here, so the reader takes what it can read and
// leaves the rest at the default look:
//   - a tag "font" with "nr" and "name" names a font;
//   - any other header tag with a numeric "nr" defines the character format of that number from
//     the attributes it knows: "font"/"fontname"/"face" (a name, or the number of a font tag),
//     "size"/"fontsize" (points, a decimal fraction allowed), "style"/"fontstyle" (words such
//     as bold, italic, underline, strikeout), the flags "b", "i", "u", "s" and "bold",
//     "italic", "underline", "strikeout" ("1" or "true", or without a value), and
//     "color"/"textcolor" and "bgcolor"/"highlight" as "#RRGGBB".
// A number without an entry, and 0 unless an entry says otherwise, is the default format.

#include <cstdint>
#include <map>
#include <string>

#include "document/markup_scanner.h"
#include "document/model.h"

namespace qb6::doc {

class TagFormFormats {
  public:
    // Takes the header tag the scanner stands on, if it is a font or format entry.
    void Read(const MarkupScanner& tag);
    // The format of `number`; the default format for an unknown number.
    const CharFormat& Get(int32_t number) const;

  private:
    std::map<int32_t, std::string> fonts_;
    std::map<int32_t, CharFormat> formats_;
    CharFormat default_format_;
};

}  // namespace qb6::doc
