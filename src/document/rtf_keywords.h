#pragma once
// The RTF control words the reader acts on.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qb6::doc {

enum class Kw : uint16_t {
    kUnknown,
    // destinations
    kRtf,
    kFontTable,
    kColorTable,
    kStyleSheet,
    kInfo,
    kInfoText,
    kUserProps,
    kPropName,
    kPropType,
    kStaticVal,
    kField,
    kFormField,
    kFieldInst,
    kFieldResult,
    kFieldParam,
    kPict,
    kPassThrough,
    kHeader,
    kHeaderLeft,
    kHeaderRight,
    kHeaderFirst,
    kFooter,
    kFooterLeft,
    kFooterRight,
    kFooterFirst,
    kListText,
    kDefChp,
    kFootnote,
    kSkip,
    // styles
    kStyle,
    kCharStyle,
    kOtherStyle,
    kBasedOn,
    // encoding
    kAnsi,
    kMac,
    kPc,
    kPca,
    kAnsiCpg,
    kUc,
    kU,
    kBin,
    kDeff,
    kFontCharset,
    kFontFamily,
    kFontPitch,
    kPanose,
    // colour table
    kRed,
    kGreen,
    kBlue,
    // character format
    kPlain,
    kBold,
    kItalic,
    kUnderline,
    kUnderlineNone,
    kUnderlineWords,
    kUnderlineDouble,
    kUnderlineThick,
    kUnderlineDotted,
    kUnderlineDash,
    kUnderlineDashDot,
    kUnderlineDashDotDot,
    kUnderlineWave,
    kStrike,
    kDoubleStrike,
    kFont,
    kFontSize,
    kColor,
    kHighlight,
    kCharBackground,
    kSuper,
    kSub,
    kNoSuperSub,
    kUp,
    kDown,
    kHidden,
    kCaps,
    kSmallCaps,
    kLowAnsiText,     // \loch
    kHighAnsiText,    // \hich
    kDoubleByteText,  // \dbch
    kDirectedText,    // \ltrch, \rtlch
    kAssociatedFont,  // \af
    kExpandTwips,
    kExpandQuarterPoints,
    // paragraph format
    kPard,
    kAlignLeft,
    kAlignCenter,
    kAlignRight,
    kAlignJustify,
    kLeftIndent,
    kRightIndent,
    kFirstIndent,
    kSpaceBefore,
    kSpaceAfter,
    kLineSpacing,
    kLineMultiple,
    kKeep,
    kKeepNext,
    kPageBreakBefore,
    kInTable,
    kNestLevel,
    kTabPosition,
    kBarTab,
    kTabRight,
    kTabCenter,
    kTabDecimal,
    kLeaderDots,
    kLeaderMiddleDots,
    kLeaderHyphens,
    kLeaderUnderline,
    kLeaderThick,
    kLeaderEquals,
    kParaShading,
    kParaBackground,
    kParaForeground,
    kWidowControl,
    kNoWidowControl,
    kHyphenatePara,
    kContextualSpace,
    kSpaceBeforeAuto,
    kSpaceAfterAuto,
    kListNumber,  // \ls: the list (override) a paragraph belongs to
    kListLevelNumber,
    // positioned paragraphs (frames)
    kFrameWidth,
    kFrameHeight,
    kFrameX,
    kFrameY,
    kFrameXAlign,  // value: FloatAlignment
    kFrameYAlign,
    kFrameHorizontalReference,  // value: FloatReference
    kFrameVerticalReference,
    kFrameDistance,
    kFrameDistanceX,
    kFrameDistanceY,
    kFrameWrap,  // value: FloatWrap
    // border targets and border attributes
    kBorderTop,
    kBorderLeft,
    kBorderBottom,
    kBorderRight,
    kBorderBox,
    kBorderIgnored,
    kCellBorderTop,
    kCellBorderLeft,
    kCellBorderBottom,
    kCellBorderRight,
    kRowBorderTop,
    kRowBorderLeft,
    kRowBorderBottom,
    kRowBorderRight,
    kRowBorderInsideH,
    kRowBorderInsideV,
    kBorderStyle,
    kBorderWidth,
    kBorderColor,
    kBorderShadow,
    kBorderSpace,
    // tables
    kRowDefaults,
    kRowGap,
    kRowLeft,
    kRowHeight,
    kRowAlignLeft,
    kRowAlignCenter,
    kRowAlignRight,
    kRowHeader,
    kRowKeep,
    kCellShading,
    kCellBackground,
    kCellForeground,
    kCellNoShading,
    kCellAlignTop,
    kCellAlignCenter,
    kCellAlignBottom,
    kCellTextFlow,
    kCellMergeFirst,
    kCellMerge,
    kCellVMergeFirst,
    kCellVMerge,
    kCellX,
    kCell,
    kNestCell,
    kRow,
    kNestRow,
    kRowPadLeft,  // the four row paddings, then their four units, in this order
    kRowPadTop,
    kRowPadBottom,
    kRowPadRight,
    kRowPadUnitLeft,
    kRowPadUnitTop,
    kRowPadUnitBottom,
    kRowPadUnitRight,
    kCellPadLeft,  // the four cell paddings as written, then their four units, in this order
    kCellPadTop,
    kCellPadBottom,
    kCellPadRight,
    kCellPadUnitLeft,
    kCellPadUnitTop,
    kCellPadUnitBottom,
    kCellPadUnitRight,
    kCellWidth,
    kCellWidthUnit,
    // document
    kWidowControlDefault,
    kAutoHyphenation,
    kDefaultTab,
    kHtmlAutoSpacing,
    // page and sections
    kPaperWidth,
    kPaperHeight,
    kMarginLeft,
    kMarginRight,
    kMarginTop,
    kMarginBottom,
    kSectPaperWidth,
    kSectPaperHeight,
    kSectMarginLeft,
    kSectMarginRight,
    kSectMarginTop,
    kSectMarginBottom,
    kHeaderY,
    kFooterY,
    kLandscape,
    kSectLandscape,
    kTitlePage,
    kFacingPages,
    kSect,
    kSectDefaults,
    kBreakNone,
    kBreakColumn,
    kBreakPage,
    kBreakEven,
    kBreakOdd,
    kPageNumberRestart,
    kPageNumberStart,
    // special characters
    kPar,
    kLine,
    kTab,
    kPage,
    kColumn,
    kChar,
    kFootnoteMark,
    kPageNumberChar,
    // list tables
    kListTable,
    kList,
    kListId,
    kListLevel,
    kLevelText,
    kLevelFormat,
    kLevelFollow,
    kLevelStartAt,
    kLevelNoRestart,
    kLevelLegal,
    kListOverrideTable,
    kListOverride,
    kListOverrideLevel,
    // pictures
    kPng,
    kJpeg,
    kWmf,
    kEmf,
    kBmp,
    kOtherPictureFormat,
    kPicWidth,
    kPicHeight,
    kPicGoalWidth,
    kPicGoalHeight,
    kPicScaleX,
    kPicScaleY,
    kCropLeft,
    kCropRight,
    kCropTop,
    kCropBottom,
    // shapes
    kShape,
    kShapeInstructions,
    kShapeProperty,
    kShapePropertyName,
    kShapePropertyValue,
    kShapeText,
    kShapeResult,
    kShapePicture,
    kNonShapePicture,
    kShapeLeft,
    kShapeTop,
    kShapeRight,
    kShapeBottom,
    kShapeZ,
    kShapeHorizontalReference,  // value: FloatReference, -1: ignore
    kShapeVerticalReference,
    kShapeWrap,
    kShapeBehindText,
};

struct KeywordInfo {
    Kw kw = Kw::kUnknown;
    int32_t value = 0;  // the character of kChar, the style of kBorderStyle, ...
    bool destination = false;
};

// No listed control word is longer.
inline constexpr size_t kLongestKeyword = 24;

KeywordInfo LookupKeyword(std::string_view word);

// A quick test before LookupKeyword for a reader that acts on few words: false only for a word
// that is not listed, or listed with a meaning `wanted` does not take. Words are told apart by
// their length and first two letters, so most others are passed over without a look-up.
class KeywordFilter {
  public:
    explicit KeywordFilter(bool (*wanted)(const KeywordInfo&));

    bool MayBeWanted(std::string_view word) const {
        if (word.empty() || word.size() > kLongestKeyword) return false;
        return bits_[Index(word)];
    }

  private:
    // ASCII letters without regard to case, five bits each: a word that differs only in case
    // shares its bit, which can only let more words through.
    static size_t Index(std::string_view word) {
        const size_t second = word.size() > 1 ? static_cast<unsigned char>(word[1]) & 31u : 0;
        return (word.size() * 32 + (static_cast<unsigned char>(word[0]) & 31u)) * 32 + second;
    }

    std::bitset<(kLongestKeyword + 1) * 32 * 32> bits_;
};

}  // namespace qb6::doc
