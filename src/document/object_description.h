#pragma once
// The object description of a text object in the tag form: the value of the "wpsty" attribute
// of an opening marker, a run of entries each ended by ";":
//   Type:1;Mode:2;Frame:1;Name:"Note_Deutsch@zeugnis";Source:[[...]];Extra:[[...]];
//   Params:[[...]];IParam:5;CParam:7;
// A name stands in double quotes (the writer drops quotes inside it); Source, Extra and Params
// stand in double brackets. Inside them the writer breaks up brackets that would read as the
// delimiters: a blank goes before a "[" that begins the text or follows another "[", before a
// "]" that follows another "]", and after a "]" that ends the text. Reading drops exactly those
// blanks; a text that itself began with a blank before "[" cannot be told from that form and
// loses the blank.

#include <cstdint>
#include <string>
#include <string_view>

namespace qb6::doc {

// Text-object type of a merge field.
inline constexpr int32_t kMergeFieldObjectType = 1;

struct ObjectDescription {
    int32_t type = kMergeFieldObjectType;  // when the entry is missing
    int32_t mode = 0;
    int32_t frame = 0;
    std::string name;
    std::string source;
    std::string extra;
    std::string params;
    int32_t iparam = 0;
    int32_t cparam = 0;
};

// `text` is the description with its attribute escapes already decoded (UTF-8), without the
// outer brackets. Unknown entries are skipped; numbers that do not read are 0.
ObjectDescription ParseObjectDescription(std::string_view text);

// Undoes the blanks the writer put around brackets inside an entry's double brackets.
std::string UnbreakBrackets(std::string_view text);

// A whole number as the tag form writes it: an optional "-" or "+" and decimal digits; nothing
// else may follow. Values outside 32 bits and other texts give nothing.
bool ParseTagNumber(std::string_view text, int32_t& value);

}  // namespace qb6::doc
