/*
 * Turns an RTF control word into the meaning and value the reader works with. Two constant tables
 * hold the vocabulary: kWords gives a word its own meaning, and kSkipped lists words that all
 * share the meaning kSkip. The first LookupKeyword call builds a hash index from both tables, and
 * later calls only read it. KeywordFilter goes over the same tables by itself, asks its caller
 * which meanings matter, and keeps one bit for each length and first two letters. A new word
 * therefore needs a table line and nothing else, as long as it fits kLongestKeyword.
 */
#include "document/rtf_keywords.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "document/model.h"

namespace qb6::doc {
namespace {

// A table line. The tables are constexpr so that their words can be checked while compiling, and
// the index copies the info out of them.
struct Entry {
    // The bare word, without the backslash and without a number after it: the size in \fs24
    // belongs to the word fs. It views a string literal, so it stays valid for the whole run.
    std::string_view word;
    KeywordInfo info;
};

// D marks a word as a destination and W, below, marks it as a plain word; that flag is their only
// difference. The value stays 0 unless the table gives one.
constexpr KeywordInfo D(Kw kw, int32_t value = 0) {
    return {kw, value, true};
}
// For example, W(Kw::kChar, 0x2014) for emdash gives the kind kChar, the character U+2014 and
// destination false, so one kind serves all the named characters.
constexpr KeywordInfo W(Kw kw, int32_t value = 0) {
    return {kw, value, false};
}
// The one-letter helpers from here on turn a scoped enum into the int32_t of KeywordInfo::value,
// as such enums do not convert by themselves. Whoever reads the value has to cast it back to the
// enum that belongs to the kind, here BorderStyle for kBorderStyle.
constexpr int32_t B(BorderStyle s) {
    return static_cast<int32_t>(s);
}
// Several words may give one value: uld and ulthd both become kDotted, so the heavy form of a
// dotted line cannot be told from the light one after the look-up.
constexpr int32_t U(Underline u) {
    return static_cast<int32_t>(u);
}
// fnil carries FontFamily::kUnknown, so that word still comes back as kFontFamily and not as an
// unknown word.
constexpr int32_t F(FontFamily f) {
    return static_cast<int32_t>(f);
}
// Used for both axes: kStart is left or inside for posxl and posxi, and top or inside for posyt
// and posyin. Only posyil gives kOffset.
constexpr int32_t A(FloatAlignment a) {
    return static_cast<int32_t>(a);
}
// Shared by frames and shapes. The words shpbxignore and shpbyignore put a plain -1 in the same
// place, so a shape reference has to be compared with -1 before it is taken as a FloatReference.
constexpr int32_t R(FloatReference r) {
    return static_cast<int32_t>(r);
}
// The words ending in v give the same flow as those without it: cltxtbrl and cltxtbrlv are both
// kTopToBottom.
constexpr int32_t C(CellTextFlow f) {
    return static_cast<int32_t>(f);
}

// Groups whose content is never shown: skipped whole, with or without \*.
constexpr std::string_view kSkipped[] = {
    "pn",           "pnseclvl",
    "pntxta",       "pntxtb",
    "xe",           "tc",
    "txe",          "creatim",
    "revtim",       "printim",
    "buptim",       "objdata",
    "objclass",     "themedata",
    "datastore",    "ftnsep",
    "ftnsepc",      "aftnsep",
    "aftnsepc",     "annotation",
    "atnid",        "atnauthor",
    "nonesttables", "listname",
    "levelnumbers", "revtbl",
    "rsidtbl",      "filetbl",
    "generator",    "template",
    "latentstyles", "docvar",
    "bkmkstart",    "bkmkend",
    "falt",         "blipuid",
    "picprop",      "colorschememapping",
    "mmathPr",      "xmlnstbl",
    "pgdsctbl",     "listpicture",
    "fldtype",      "expandedcolortbl",
    "defpap",
};

// The words with a meaning of their own. Words that differ only in a setting share a kind and
// differ in the value: brdrs and brdrdb are both kBorderStyle, with kSingle and kDouble. Words
// that mean the same to the reader share both: li and lin are kLeftIndent, and brdrtnthsg and
// brdrthtnsg are both a kDouble border. The order of the lines matters only for a word listed
// twice. Spelling is exact, capitals included, as in clwWidth.
constexpr Entry kWords[] = {
    {"rtf", W(Kw::kRtf)},
    {"fonttbl", D(Kw::kFontTable)},
    {"colortbl", D(Kw::kColorTable)},
    {"stylesheet", D(Kw::kStyleSheet)},
    {"info", D(Kw::kInfo)},
    {"title", D(Kw::kInfoText)},
    {"subject", D(Kw::kInfoText)},
    {"author", D(Kw::kInfoText)},
    {"manager", D(Kw::kInfoText)},
    {"company", D(Kw::kInfoText)},
    {"operator", D(Kw::kInfoText)},
    {"category", D(Kw::kInfoText)},
    {"keywords", D(Kw::kInfoText)},
    {"comment", D(Kw::kInfoText)},
    {"doccomm", D(Kw::kInfoText)},
    {"hlinkbase", D(Kw::kInfoText)},
    {"userprops", D(Kw::kUserProps)},
    {"propname", D(Kw::kPropName)},
    {"proptype", W(Kw::kPropType)},
    {"staticval", D(Kw::kStaticVal)},
    {"field", D(Kw::kField)},
    {"formfield", D(Kw::kFormField)},
    {"fldinst", D(Kw::kFieldInst)},
    {"fldrslt", D(Kw::kFieldResult)},
    {"wpfldparam", D(Kw::kFieldParam)},
    {"pict", D(Kw::kPict)},
    {"shppict", D(Kw::kShapePicture)},
    {"nonshppict", D(Kw::kNonShapePicture)},
    {"shpinst", D(Kw::kShapeInstructions)},
    {"sp", D(Kw::kShapeProperty)},
    {"sn", D(Kw::kShapePropertyName)},
    {"sv", D(Kw::kShapePropertyValue)},
    {"shptxt", D(Kw::kShapeText)},
    {"nesttableprops", D(Kw::kPassThrough)},
    {"upr", D(Kw::kPassThrough)},
    {"object", D(Kw::kPassThrough)},
    {"result", D(Kw::kPassThrough)},
    {"shp", D(Kw::kShape)},
    {"shprslt", D(Kw::kShapeResult)},
    {"header", D(Kw::kHeader)},
    {"headerl", D(Kw::kHeaderLeft)},
    {"headerr", D(Kw::kHeaderRight)},
    {"headerf", D(Kw::kHeaderFirst)},
    {"footer", D(Kw::kFooter)},
    {"footerl", D(Kw::kFooterLeft)},
    {"footerr", D(Kw::kFooterRight)},
    {"footerf", D(Kw::kFooterFirst)},
    {"listtext", D(Kw::kListText)},
    {"listtable", D(Kw::kListTable)},
    {"list", D(Kw::kList)},
    {"listlevel", D(Kw::kListLevel)},
    {"leveltext", D(Kw::kLevelText)},
    {"listoverridetable", D(Kw::kListOverrideTable)},
    {"listoverride", D(Kw::kListOverride)},
    {"lfolevel", D(Kw::kListOverrideLevel)},
    {"pntext", D(Kw::kListText)},
    {"defchp", D(Kw::kDefChp)},
    {"footnote", D(Kw::kFootnote)},

    {"s", W(Kw::kStyle)},
    {"cs", D(Kw::kCharStyle)},
    {"ds", D(Kw::kOtherStyle)},
    {"ts", D(Kw::kOtherStyle)},
    {"sbasedon", W(Kw::kBasedOn)},

    {"ansi", W(Kw::kAnsi)},
    {"mac", W(Kw::kMac)},
    {"pc", W(Kw::kPc)},
    {"pca", W(Kw::kPca)},
    {"ansicpg", W(Kw::kAnsiCpg)},
    {"uc", W(Kw::kUc)},
    {"u", W(Kw::kU)},
    {"bin", W(Kw::kBin)},
    {"deff", W(Kw::kDeff)},
    {"fcharset", W(Kw::kFontCharset)},
    {"fnil", W(Kw::kFontFamily, F(FontFamily::kUnknown))},
    {"froman", W(Kw::kFontFamily, F(FontFamily::kRoman))},
    {"fswiss", W(Kw::kFontFamily, F(FontFamily::kSwiss))},
    {"fmodern", W(Kw::kFontFamily, F(FontFamily::kModern))},
    {"fscript", W(Kw::kFontFamily, F(FontFamily::kScript))},
    {"fdecor", W(Kw::kFontFamily, F(FontFamily::kDecorative))},
    {"ftech", W(Kw::kFontFamily, F(FontFamily::kTechnical))},
    {"fprq", W(Kw::kFontPitch)},
    {"panose", D(Kw::kPanose)},
    {"red", W(Kw::kRed)},
    {"green", W(Kw::kGreen)},
    {"blue", W(Kw::kBlue)},

    {"plain", W(Kw::kPlain)},
    {"b", W(Kw::kBold)},
    {"i", W(Kw::kItalic)},
    {"ul", W(Kw::kUnderline, U(Underline::kSingle))},
    {"ulnone", W(Kw::kUnderlineNone)},
    {"ulw", W(Kw::kUnderline, U(Underline::kWords))},
    {"uldb", W(Kw::kUnderline, U(Underline::kDouble))},
    {"ulth", W(Kw::kUnderline, U(Underline::kThick))},
    {"uld", W(Kw::kUnderline, U(Underline::kDotted))},
    {"ulthd", W(Kw::kUnderline, U(Underline::kDotted))},
    {"uldash", W(Kw::kUnderline, U(Underline::kDash))},
    {"ulthdash", W(Kw::kUnderline, U(Underline::kDash))},
    {"ulldash", W(Kw::kUnderline, U(Underline::kDash))},
    {"ulthldash", W(Kw::kUnderline, U(Underline::kDash))},
    {"uldashd", W(Kw::kUnderline, U(Underline::kDashDot))},
    {"ulthdashd", W(Kw::kUnderline, U(Underline::kDashDot))},
    {"uldashdd", W(Kw::kUnderline, U(Underline::kDashDotDot))},
    {"ulthdashdd", W(Kw::kUnderline, U(Underline::kDashDotDot))},
    {"ulwave", W(Kw::kUnderline, U(Underline::kWave))},
    {"ulhwave", W(Kw::kUnderline, U(Underline::kWave))},
    {"ululdbwave", W(Kw::kUnderline, U(Underline::kWave))},
    {"strike", W(Kw::kStrike)},
    {"striked", W(Kw::kDoubleStrike)},
    {"f", W(Kw::kFont)},
    {"fs", W(Kw::kFontSize)},
    {"cf", W(Kw::kColor)},
    {"highlight", W(Kw::kHighlight)},
    {"cb", W(Kw::kCharBackground)},
    {"chcbpat", W(Kw::kCharBackground)},
    {"super", W(Kw::kSuper)},
    {"sub", W(Kw::kSub)},
    {"nosupersub", W(Kw::kNoSuperSub)},
    {"up", W(Kw::kUp)},
    {"dn", W(Kw::kDown)},
    {"v", W(Kw::kHidden)},
    {"caps", W(Kw::kCaps)},
    {"scaps", W(Kw::kSmallCaps)},
    {"loch", W(Kw::kLowAnsiText)},
    {"hich", W(Kw::kHighAnsiText)},
    {"dbch", W(Kw::kDoubleByteText)},
    {"ltrch", W(Kw::kDirectedText)},
    {"rtlch", W(Kw::kDirectedText)},
    {"af", W(Kw::kAssociatedFont)},
    {"expndtw", W(Kw::kExpandTwips)},
    {"expnd", W(Kw::kExpandQuarterPoints)},

    {"pard", W(Kw::kPard)},
    {"ql", W(Kw::kAlignLeft)},
    {"qc", W(Kw::kAlignCenter)},
    {"qr", W(Kw::kAlignRight)},
    {"qj", W(Kw::kAlignJustify)},
    {"qd", W(Kw::kAlignJustify)},
    {"li", W(Kw::kLeftIndent)},
    {"lin", W(Kw::kLeftIndent)},
    {"ri", W(Kw::kRightIndent)},
    {"rin", W(Kw::kRightIndent)},
    {"fi", W(Kw::kFirstIndent)},
    {"sb", W(Kw::kSpaceBefore)},
    {"sa", W(Kw::kSpaceAfter)},
    {"sl", W(Kw::kLineSpacing)},
    {"slmult", W(Kw::kLineMultiple)},
    {"keep", W(Kw::kKeep)},
    {"keepn", W(Kw::kKeepNext)},
    {"pagebb", W(Kw::kPageBreakBefore)},
    {"intbl", W(Kw::kInTable)},
    {"itap", W(Kw::kNestLevel)},
    {"tx", W(Kw::kTabPosition)},
    {"tb", W(Kw::kBarTab)},
    {"tqr", W(Kw::kTabRight)},
    {"tqc", W(Kw::kTabCenter)},
    {"tqdec", W(Kw::kTabDecimal)},
    {"tldot", W(Kw::kLeaderDots)},
    {"tlmdot", W(Kw::kLeaderMiddleDots)},
    {"tlhyph", W(Kw::kLeaderHyphens)},
    {"tlul", W(Kw::kLeaderUnderline)},
    {"tlth", W(Kw::kLeaderThick)},
    {"tleq", W(Kw::kLeaderEquals)},
    {"shading", W(Kw::kParaShading)},
    {"cbpat", W(Kw::kParaBackground)},
    {"cfpat", W(Kw::kParaForeground)},
    {"widctlpar", W(Kw::kWidowControl)},
    {"nowidctlpar", W(Kw::kNoWidowControl)},
    {"hyphpar", W(Kw::kHyphenatePara)},
    {"contextualspace", W(Kw::kContextualSpace)},
    {"sbauto", W(Kw::kSpaceBeforeAuto)},
    {"saauto", W(Kw::kSpaceAfterAuto)},

    {"absw", W(Kw::kFrameWidth)},
    {"absh", W(Kw::kFrameHeight)},
    {"posx", W(Kw::kFrameX)},
    {"posnegx", W(Kw::kFrameX)},
    {"posy", W(Kw::kFrameY)},
    {"posnegy", W(Kw::kFrameY)},
    {"posxl", W(Kw::kFrameXAlign, A(FloatAlignment::kStart))},
    {"posxi", W(Kw::kFrameXAlign, A(FloatAlignment::kStart))},
    {"posxc", W(Kw::kFrameXAlign, A(FloatAlignment::kCenter))},
    {"posxr", W(Kw::kFrameXAlign, A(FloatAlignment::kEnd))},
    {"posxo", W(Kw::kFrameXAlign, A(FloatAlignment::kEnd))},
    {"posyt", W(Kw::kFrameYAlign, A(FloatAlignment::kStart))},
    {"posyin", W(Kw::kFrameYAlign, A(FloatAlignment::kStart))},
    {"posyil", W(Kw::kFrameYAlign, A(FloatAlignment::kOffset))},
    {"posyc", W(Kw::kFrameYAlign, A(FloatAlignment::kCenter))},
    {"posyb", W(Kw::kFrameYAlign, A(FloatAlignment::kEnd))},
    {"posyout", W(Kw::kFrameYAlign, A(FloatAlignment::kEnd))},
    {"phpg", W(Kw::kFrameHorizontalReference, R(FloatReference::kPage))},
    {"phmrg", W(Kw::kFrameHorizontalReference, R(FloatReference::kMargin))},
    {"phcol", W(Kw::kFrameHorizontalReference, R(FloatReference::kColumn))},
    {"pvpg", W(Kw::kFrameVerticalReference, R(FloatReference::kPage))},
    {"pvmrg", W(Kw::kFrameVerticalReference, R(FloatReference::kMargin))},
    {"pvpara", W(Kw::kFrameVerticalReference, R(FloatReference::kParagraph))},
    {"dxfrtext", W(Kw::kFrameDistance)},
    {"dfrmtxtx", W(Kw::kFrameDistanceX)},
    {"dfrmtxty", W(Kw::kFrameDistanceY)},
    {"nowrap", W(Kw::kFrameWrap, static_cast<int32_t>(FloatWrap::kTopBottom))},
    {"overlay", W(Kw::kFrameWrap, static_cast<int32_t>(FloatWrap::kNone))},
    {"wraparound", W(Kw::kFrameWrap, static_cast<int32_t>(FloatWrap::kAround))},
    {"wraptight", W(Kw::kFrameWrap, static_cast<int32_t>(FloatWrap::kAround))},
    {"wrapthrough", W(Kw::kFrameWrap, static_cast<int32_t>(FloatWrap::kNone))},

    {"shpleft", W(Kw::kShapeLeft)},
    {"shptop", W(Kw::kShapeTop)},
    {"shpright", W(Kw::kShapeRight)},
    {"shpbottom", W(Kw::kShapeBottom)},
    {"shpz", W(Kw::kShapeZ)},
    {"shpbxpage", W(Kw::kShapeHorizontalReference, R(FloatReference::kPage))},
    {"shpbxmargin", W(Kw::kShapeHorizontalReference, R(FloatReference::kMargin))},
    {"shpbxcolumn", W(Kw::kShapeHorizontalReference, R(FloatReference::kColumn))},
    {"shpbxignore", W(Kw::kShapeHorizontalReference, -1)},
    {"shpbypage", W(Kw::kShapeVerticalReference, R(FloatReference::kPage))},
    {"shpbymargin", W(Kw::kShapeVerticalReference, R(FloatReference::kMargin))},
    {"shpbypara", W(Kw::kShapeVerticalReference, R(FloatReference::kParagraph))},
    {"shpbyignore", W(Kw::kShapeVerticalReference, -1)},
    {"shpwr", W(Kw::kShapeWrap)},
    {"shpfblwtxt", W(Kw::kShapeBehindText)},

    {"brdrt", W(Kw::kBorderTop)},
    {"brdrl", W(Kw::kBorderLeft)},
    {"brdrb", W(Kw::kBorderBottom)},
    {"brdrr", W(Kw::kBorderRight)},
    {"box", W(Kw::kBorderBox)},
    {"brdrbtw", W(Kw::kBorderIgnored)},
    {"brdrbar", W(Kw::kBorderIgnored)},
    {"chbrdr", W(Kw::kBorderIgnored)},
    {"pgbrdrt", W(Kw::kBorderIgnored)},
    {"pgbrdrb", W(Kw::kBorderIgnored)},
    {"pgbrdrl", W(Kw::kBorderIgnored)},
    {"pgbrdrr", W(Kw::kBorderIgnored)},
    {"clbrdrt", W(Kw::kCellBorderTop)},
    {"clbrdrl", W(Kw::kCellBorderLeft)},
    {"clbrdrb", W(Kw::kCellBorderBottom)},
    {"clbrdrr", W(Kw::kCellBorderRight)},
    {"trbrdrt", W(Kw::kRowBorderTop)},
    {"trbrdrl", W(Kw::kRowBorderLeft)},
    {"trbrdrb", W(Kw::kRowBorderBottom)},
    {"trbrdrr", W(Kw::kRowBorderRight)},
    {"trbrdrh", W(Kw::kRowBorderInsideH)},
    {"trbrdrv", W(Kw::kRowBorderInsideV)},
    {"brdrnone", W(Kw::kBorderStyle, B(BorderStyle::kNone))},
    {"brdrs", W(Kw::kBorderStyle, B(BorderStyle::kSingle))},
    {"brdrhair", W(Kw::kBorderStyle, B(BorderStyle::kSingle))},
    {"brdrth", W(Kw::kBorderStyle, B(BorderStyle::kThick))},
    {"brdrsh", W(Kw::kBorderShadow)},
    {"brdrdb", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrdot", W(Kw::kBorderStyle, B(BorderStyle::kDotted))},
    {"brdrdash", W(Kw::kBorderStyle, B(BorderStyle::kDashed))},
    {"brdrdashsm", W(Kw::kBorderStyle, B(BorderStyle::kDashSmall))},
    {"brdrdashd", W(Kw::kBorderStyle, B(BorderStyle::kDotDash))},
    {"brdrdashdd", W(Kw::kBorderStyle, B(BorderStyle::kDotDotDash))},
    {"brdrdashdotstr", W(Kw::kBorderStyle, B(BorderStyle::kDotDash))},
    {"brdrtriple", W(Kw::kBorderStyle, B(BorderStyle::kTriple))},
    {"brdrwavy", W(Kw::kBorderStyle, B(BorderStyle::kWavy))},
    {"brdrwavydb", W(Kw::kBorderStyle, B(BorderStyle::kWavy))},
    {"brdrinset", W(Kw::kBorderStyle, B(BorderStyle::kInset))},
    {"brdroutset", W(Kw::kBorderStyle, B(BorderStyle::kOutset))},
    {"brdremboss", W(Kw::kBorderStyle, B(BorderStyle::kEmboss))},
    {"brdrengrave", W(Kw::kBorderStyle, B(BorderStyle::kEngrave))},
    {"brdrframe", W(Kw::kBorderStyle, B(BorderStyle::kSingle))},
    {"brdrtnthsg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrthtnsg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrtnthtnsg", W(Kw::kBorderStyle, B(BorderStyle::kTriple))},
    {"brdrtnthmg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrthtnmg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrtnthtnmg", W(Kw::kBorderStyle, B(BorderStyle::kTriple))},
    {"brdrtnthlg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrthtnlg", W(Kw::kBorderStyle, B(BorderStyle::kDouble))},
    {"brdrtnthtnlg", W(Kw::kBorderStyle, B(BorderStyle::kTriple))},
    {"brdrw", W(Kw::kBorderWidth)},
    {"brdrcf", W(Kw::kBorderColor)},
    {"brsp", W(Kw::kBorderSpace)},

    {"trowd", W(Kw::kRowDefaults)},
    {"trgaph", W(Kw::kRowGap)},
    {"trleft", W(Kw::kRowLeft)},
    {"trrh", W(Kw::kRowHeight)},
    {"trql", W(Kw::kRowAlignLeft)},
    {"trqc", W(Kw::kRowAlignCenter)},
    {"trqr", W(Kw::kRowAlignRight)},
    {"trhdr", W(Kw::kRowHeader)},
    {"trkeep", W(Kw::kRowKeep)},
    {"clshdng", W(Kw::kCellShading)},
    {"clcbpat", W(Kw::kCellBackground)},
    {"clcfpat", W(Kw::kCellForeground)},
    {"clshdrawnil", W(Kw::kCellNoShading)},
    {"clvertalt", W(Kw::kCellAlignTop)},
    {"clvertalc", W(Kw::kCellAlignCenter)},
    {"clvertalb", W(Kw::kCellAlignBottom)},
    {"cltxlrtb", W(Kw::kCellTextFlow, C(CellTextFlow::kHorizontal))},
    {"cltxlrtbv", W(Kw::kCellTextFlow, C(CellTextFlow::kHorizontal))},
    {"cltxbtlr", W(Kw::kCellTextFlow, C(CellTextFlow::kBottomToTop))},
    {"cltxtbrl", W(Kw::kCellTextFlow, C(CellTextFlow::kTopToBottom))},
    {"cltxtbrlv", W(Kw::kCellTextFlow, C(CellTextFlow::kTopToBottom))},
    {"clmgf", W(Kw::kCellMergeFirst)},
    {"clmrg", W(Kw::kCellMerge)},
    {"clvmgf", W(Kw::kCellVMergeFirst)},
    {"clvmrg", W(Kw::kCellVMerge)},
    {"cellx", W(Kw::kCellX)},
    {"cell", W(Kw::kCell)},
    {"nestcell", W(Kw::kNestCell)},
    {"row", W(Kw::kRow)},
    {"nestrow", W(Kw::kNestRow)},
    {"trpaddl", W(Kw::kRowPadLeft)},
    {"trpaddt", W(Kw::kRowPadTop)},
    {"trpaddb", W(Kw::kRowPadBottom)},
    {"trpaddr", W(Kw::kRowPadRight)},
    {"trpaddfl", W(Kw::kRowPadUnitLeft)},
    {"trpaddft", W(Kw::kRowPadUnitTop)},
    {"trpaddfb", W(Kw::kRowPadUnitBottom)},
    {"trpaddfr", W(Kw::kRowPadUnitRight)},
    {"clpadl", W(Kw::kCellPadLeft)},
    {"clpadt", W(Kw::kCellPadTop)},
    {"clpadb", W(Kw::kCellPadBottom)},
    {"clpadr", W(Kw::kCellPadRight)},
    {"clpadfl", W(Kw::kCellPadUnitLeft)},
    {"clpadft", W(Kw::kCellPadUnitTop)},
    {"clpadfb", W(Kw::kCellPadUnitBottom)},
    {"clpadfr", W(Kw::kCellPadUnitRight)},
    {"clwWidth", W(Kw::kCellWidth)},
    {"clftsWidth", W(Kw::kCellWidthUnit)},

    {"ls", W(Kw::kListNumber)},
    {"ilvl", W(Kw::kListLevelNumber)},
    {"listid", W(Kw::kListId)},
    {"levelnfc", W(Kw::kLevelFormat)},
    {"levelnfcn", W(Kw::kLevelFormat)},
    {"levelfollow", W(Kw::kLevelFollow)},
    {"levelstartat", W(Kw::kLevelStartAt)},
    {"levelnorestart", W(Kw::kLevelNoRestart)},
    {"levellegal", W(Kw::kLevelLegal)},

    {"widowctrl", W(Kw::kWidowControlDefault)},
    {"hyphauto", W(Kw::kAutoHyphenation)},
    {"deftab", W(Kw::kDefaultTab)},
    {"htmautsp", W(Kw::kHtmlAutoSpacing)},

    {"paperw", W(Kw::kPaperWidth)},
    {"paperh", W(Kw::kPaperHeight)},
    {"margl", W(Kw::kMarginLeft)},
    {"margr", W(Kw::kMarginRight)},
    {"margt", W(Kw::kMarginTop)},
    {"margb", W(Kw::kMarginBottom)},
    {"pgwsxn", W(Kw::kSectPaperWidth)},
    {"pghsxn", W(Kw::kSectPaperHeight)},
    {"marglsxn", W(Kw::kSectMarginLeft)},
    {"margrsxn", W(Kw::kSectMarginRight)},
    {"margtsxn", W(Kw::kSectMarginTop)},
    {"margbsxn", W(Kw::kSectMarginBottom)},
    {"headery", W(Kw::kHeaderY)},
    {"footery", W(Kw::kFooterY)},
    {"landscape", W(Kw::kLandscape)},
    {"lndscpsxn", W(Kw::kSectLandscape)},
    {"titlepg", W(Kw::kTitlePage)},
    {"facingp", W(Kw::kFacingPages)},
    {"sect", W(Kw::kSect)},
    {"sectd", W(Kw::kSectDefaults)},
    {"sbknone", W(Kw::kBreakNone)},
    {"sbkcol", W(Kw::kBreakColumn)},
    {"sbkpage", W(Kw::kBreakPage)},
    {"sbkeven", W(Kw::kBreakEven)},
    {"sbkodd", W(Kw::kBreakOdd)},
    {"pgnrestart", W(Kw::kPageNumberRestart)},
    {"pgnstarts", W(Kw::kPageNumberStart)},

    {"par", W(Kw::kPar)},
    {"line", W(Kw::kLine)},
    {"tab", W(Kw::kTab)},
    {"page", W(Kw::kPage)},
    {"column", W(Kw::kColumn)},
    {"emdash", W(Kw::kChar, 0x2014)},
    {"endash", W(Kw::kChar, 0x2013)},
    {"emspace", W(Kw::kChar, 0x2003)},
    {"enspace", W(Kw::kChar, 0x2002)},
    {"qmspace", W(Kw::kChar, 0x2005)},
    {"bullet", W(Kw::kChar, 0x2022)},
    {"lquote", W(Kw::kChar, 0x2018)},
    {"rquote", W(Kw::kChar, 0x2019)},
    {"ldblquote", W(Kw::kChar, 0x201C)},
    {"rdblquote", W(Kw::kChar, 0x201D)},
    {"zwj", W(Kw::kChar, 0x200D)},
    {"zwnj", W(Kw::kChar, 0x200C)},
    {"chftn", W(Kw::kFootnoteMark)},
    {"chpgn", W(Kw::kPageNumberChar)},

    {"pngblip", W(Kw::kPng)},
    {"jpegblip", W(Kw::kJpeg)},
    {"wmetafile", W(Kw::kWmf)},
    {"emfblip", W(Kw::kEmf)},
    {"dibitmap", W(Kw::kBmp)},
    {"wbitmap", W(Kw::kBmp)},
    {"macpict", W(Kw::kOtherPictureFormat)},
    {"pmmetafile", W(Kw::kOtherPictureFormat)},
    {"picw", W(Kw::kPicWidth)},
    {"pich", W(Kw::kPicHeight)},
    {"picwgoal", W(Kw::kPicGoalWidth)},
    {"pichgoal", W(Kw::kPicGoalHeight)},
    {"picscalex", W(Kw::kPicScaleX)},
    {"picscaley", W(Kw::kPicScaleY)},
    {"piccropl", W(Kw::kCropLeft)},
    {"piccropr", W(Kw::kCropRight)},
    {"piccropt", W(Kw::kCropTop)},
    {"piccropb", W(Kw::kCropBottom)},
};

// Open addressing over the words, at most half full. A word is packed into three 64-bit
// numbers, so a lookup costs one multiply-shift hash and nearly always a single compare of
// three numbers: control words come by the thousand in every document.
class KeywordIndex {
  public:
    // Builds the whole table at once; nothing is added or removed afterwards, which is what lets
    // Find stop at the first free slot.
    KeywordIndex() {
        size_t slots = 16;
        // Doubling from 16 keeps the slot count a power of two and at least twice the number of
        // words. With 300 words the loop passes 512, which is below 600, and stops at 1024. Both
        // tables have to be counted here: a full table would have no free slot, and the search for
        // an unlisted word would never end.
        while (slots < 2 * (std::size(kWords) + std::size(kSkipped)))
            slots *= 2;
        // With 1024 slots the mask is 1023, so an AND with it gives the remainder of a division by
        // 1024.
        mask_ = slots - 1;
        // New keys are all zero, which is the mark of a free slot, so the arrays need their full
        // size before the first Add.
        keys_.resize(slots);
        infos_.resize(slots);
        // A word listed twice keeps its first meaning.
        for (const Entry& entry : kWords)
            Add(entry.word, entry.info);
        // These go in after kWords, so a word found in both tables would keep its meaning from
        // kWords.
        for (std::string_view word : kSkipped)
            Add(word, D(Kw::kSkip));
    }

    // Starts at the slot the hash names and walks forward until it meets the word or a free slot.
    // An unlisted word gives a default KeywordInfo: kUnknown, value 0, no destination. The
    // comparison is exact, so neither a prefix of a listed word nor another use of capitals is
    // found.
    KeywordInfo Find(std::string_view word) const {
        // This has to come before Pack, which copies the word's full length into 24 bytes without
        // a check of its own. Documents may hold longer words; none of those can be listed.
        if (word.empty() || word.size() > kLongestKeyword) return KeywordInfo{};
        const Key key = Pack(word);
        // The counter runs on past the last slot and the mask brings it back to the start: with
        // 1024 slots, 1023 is followed by slot 0.
        for (size_t at = Hash(key);; ++at) {
            const Key& slot = keys_[at & mask_];
            if (slot == key) return infos_[at & mask_];
            // Add puts a word into the first free slot on this same path, so a listed word would
            // have turned up before the gap.
            if (slot.empty()) return KeywordInfo{};
        }
    }

  private:
    // Stops the build when a table line is empty or longer than kLongestKeyword. Pack, Key::empty
    // and KeywordFilter's constructor rely on this and do not check the listed words again. A
    // longer word needs a larger kLongestKeyword and also more parts in Key, as three parts of 8
    // bytes hold exactly 24.
    static_assert(
        [] {
            // The loops run in the compiler, which is possible because both tables and their
            // string views are constexpr.
            for (const Entry& entry : kWords)
                if (entry.word.empty() || entry.word.size() > kLongestKeyword) return false;
            for (std::string_view word : kSkipped)
                if (word.empty() || word.size() > kLongestKeyword) return false;
            return true;
        }(),
        "every listed control word fits a key");

    // A word of up to 24 bytes as three numbers, filled up with zeros. The 18 letters of
    // colorschememapping fill the first two parts and leave two letters and six zero bytes in the
    // third.
    struct Key {
        // The zeros matter: Pack overwrites only as many bytes as the word has, and leftover bytes
        // would make equal words compare unequal.
        uint64_t part[3] = {};
        // Compares all 24 bytes, so two words with the same hash are still told apart, and so are
        // a word and its longer relatives, such as b and box.
        bool operator==(const Key& other) const {
            return part[0] == other.part[0] && part[1] == other.part[1] && part[2] == other.part[2];
        }
        // The first letter lies in part[0] and is not zero, so looking at that one part is enough.
        bool empty() const { return part[0] == 0; }  // every word has a first letter
    };

    // The bytes in memory order: the same word always gives the same key.
    static Key Pack(std::string_view word) {
        // Starts from all zero parts, which the copy below relies on.
        Key key;
        // The caller has to make sure that the word has at most 24 bytes. Byte order changes the
        // numbers from machine to machine and with them the slots, but not what is found, since
        // keys are made and compared in the same process.
        std::memcpy(key.part, word.data(), word.size());
        return key;
    }

    // The hash only picks where the search starts. A poor spread would cost extra steps, never a
    // wrong answer, because Find and Add compare the whole key.
    static size_t Hash(const Key& key) {
        // Multiplication binds tighter than ^, so the first two parts are each multiplied before
        // they are mixed. Short words have zeros in the other parts and depend on the first
        // product alone.
        const uint64_t mixed =
            key.part[0] * 0x9E3779B97F4A7C15u ^ key.part[1] * 0xC2B2AE3D27D4EB4Fu ^ key.part[2];
        // The low bits of a product depend only on the low bits of its factors, so the better
        // mixed upper half is used. With 1024 slots the mask then picks bits 32 to 41 of the mixed
        // number. What is left fits 32 bits, so the cast loses nothing where size_t is that small.
        return static_cast<size_t>(mixed >> 32);
    }

    // Follows the same path as Find, and has to: a different start or step would put words where
    // Find does not look. It relies on the constructor having left free slots.
    void Add(std::string_view word, KeywordInfo info) {
        const Key key = Pack(word);
        for (size_t at = Hash(key);; ++at) {
            Key& slot = keys_[at & mask_];
            // The word is already in, so the earlier meaning stays and the new one is dropped
            // without notice.
            if (slot == key) return;
            if (slot.empty()) {
                slot = key;
                // The same masked position as the key, since the two arrays are matched by index
                // alone.
                infos_[at & mask_] = info;
                return;
            }
        }
    }

    // The number of slots less one; the constructor sets it before any word is added, as every
    // access goes through it.
    size_t mask_ = 0;
    std::vector<Key> keys_;  // an empty key marks a free slot
    // infos_[i] belongs to keys_[i]. Keeping them apart lets a search run over the keys without
    // loading the meanings in between.
    std::vector<KeywordInfo> infos_;
};

}  // namespace

// Calls `wanted` during construction only and does not keep it, so its answer should depend on
// nothing but the KeywordInfo it gets. A null pointer is not checked for. Each accepted word sets
// the bit for its length and first two letters, and words with the same three share it: if only
// kPage is wanted, page sets bit (4 * 32 + 16) * 32 + 1 = 4609, and pard passes as well. A word
// that passes therefore still needs LookupKeyword to settle its meaning.
KeywordFilter::KeywordFilter(bool (*wanted)(const KeywordInfo&)) {
    // Goes over the table itself instead of the index, so making a filter does not build the
    // index. A refused word does not clear a bit, as another word may have set it.
    for (const Entry& entry : kWords)
        if (wanted(entry.info)) bits_[Index(entry.word)] = true;
    // The listed skip words all have this same info, the one the index stores for them, so a
    // single question decides for the whole list. A reader that has to jump over such groups must
    // accept kSkip here, or most of their words may never reach its look-up.
    if (wanted(D(Kw::kSkip)))
        for (std::string_view word : kSkipped)
            bits_[Index(word)] = true;
}

// Expects the word alone: fs is found, fs24 is not. The result is a copy, so the caller may keep
// it.
KeywordInfo LookupKeyword(std::string_view word) {
    // Built on the first call and kept until the program ends. The language lets only one thread
    // build it while others wait, and after that it is only read, so calls from several threads
    // need no lock.
    static const KeywordIndex index;
    return index.Find(word);
}

}  // namespace qb6::doc
