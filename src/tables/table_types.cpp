/*
 * Turns the raw type and sub-type codes of a field definition into a FieldType, and a FieldType
 * into its text name. Both are plain switches without state: data_type picks the group, sub_type
 * refines it where a case looks at it, and a native code that matches nothing ends as kUnknown and
 * so as "ftUnknown".
 */
#include "tables/table_types.h"

namespace qb6::tables {

// A sub-type the case does not test falls back to the plain type, not to kUnknown. A string of
// sub-type 32 gives kString, so the result does not tell that its characters take two bytes.
FieldType FieldDef::Type() const {
    switch (data_type) {
        case kTypeString:
            if (sub_type == kSubTypeFixedChar) return FieldType::kFixedChar;
            if (sub_type == kSubTypeGuid) return FieldType::kGuid;
            return FieldType::kString;
        case kTypeDate:
            return FieldType::kDate;
        case kTypeBlob:
            if (sub_type == kSubTypeMemo || sub_type == kSubTypeFormattedMemo ||
                sub_type == kSubTypeWideMemo)
                return FieldType::kMemo;
            if (sub_type == kSubTypeGraphic) return FieldType::kGraphic;
            return FieldType::kBlob;
        case kTypeBoolean:
            return FieldType::kBoolean;
        case kTypeSmallint:
            return FieldType::kSmallint;
        case kTypeInteger:
            return sub_type == kSubTypeAutoInc ? FieldType::kAutoInc : FieldType::kInteger;
        case kTypeFloat:
            return sub_type == kSubTypeCurrency ? FieldType::kCurrency : FieldType::kFloat;
        case kTypeBcd:
            return FieldType::kBcd;
        case kTypeBytes:
            return FieldType::kBytes;
        case kTypeTime:
            return FieldType::kTime;
        case kTypeDateTime:
            return FieldType::kDateTime;
        case kTypeWord:
            return FieldType::kWord;
        case kTypeVarBytes:
            return FieldType::kVarBytes;
        case kTypeLargeint:
            return FieldType::kLargeint;
        // data_type is a plain byte that can hold codes outside NativeType, such as 13, so the
        // function needs this branch to return a value for them.
        default:
            return FieldType::kUnknown;
    }
}

const char* FieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::kString:
            return "ftString";
        case FieldType::kFixedChar:
            return "ftFixedChar";
        case FieldType::kGuid:
            return "ftGuid";
        case FieldType::kDate:
            return "ftDate";
        case FieldType::kBlob:
            return "ftBlob";
        case FieldType::kMemo:
            return "ftMemo";
        case FieldType::kGraphic:
            return "ftGraphic";
        case FieldType::kBoolean:
            return "ftBoolean";
        case FieldType::kSmallint:
            return "ftSmallint";
        case FieldType::kInteger:
            return "ftInteger";
        case FieldType::kAutoInc:
            return "ftAutoInc";
        case FieldType::kFloat:
            return "ftFloat";
        case FieldType::kCurrency:
            return "ftCurrency";
        case FieldType::kBcd:
            return "ftBCD";
        case FieldType::kBytes:
            return "ftBytes";
        case FieldType::kTime:
            return "ftTime";
        case FieldType::kDateTime:
            return "ftDateTime";
        case FieldType::kWord:
            return "ftWord";
        case FieldType::kVarBytes:
            return "ftVarBytes";
        case FieldType::kLargeint:
            return "ftLargeint";
        case FieldType::kUnknown:
            break;
    }
    // Reached by kUnknown and by a value from outside the enumeration. With no default in the
    // switch, compilers that check enum switches can point out a new FieldType without a name.
    return "ftUnknown";
}

}  // namespace qb6::tables
