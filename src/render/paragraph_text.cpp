#include "render/paragraph_text.h"

#include <QColor>
#include <QFontMetricsF>
#include <algorithm>

#include "render/hyphenation.h"
#include "render/layout_context.h"
#include "render/picture_image.h"

namespace qb6::render {

namespace {

// Words shorter than this are never hyphenated, nor are those longer than the other bound
// (no word of a language is; such a stretch is broken by kBreakOpportunity).
constexpr int kShortestHyphenatedWord = 5;
constexpr int kLongestHyphenatedWord = 100;
// Text shown without a blank, tab or soft hyphen for this many characters gets an invisible
// break opportunity, which keeps the work of breaking it into lines linear in its length.
constexpr int kLongestUnbrokenText = 1000;
constexpr char16_t kBreakOpportunity = 0x200B;  // zero width space
// Qt measures every tab of a paragraph against the text around it, in time that grows with the
// square of the paragraph's tabs: past this many (a real paragraph has a few dozen at most), a
// tab shows as a blank.
constexpr int kMostTabsPerParagraph = 1000;

class Builder {
  public:
    Builder(const doc::Paragraph& paragraph, LayoutContext& context)
        : paragraph_(paragraph), context_(context) {}

    ParagraphText Build() {
        out_.mark_extent = context_.formats.ExtentOf(paragraph_.mark_format);
        if (!paragraph_.format.list_text.empty()) {
            Append(QString::fromStdString(paragraph_.format.list_text),
                   paragraph_.format.list_format, false);
        }
        for (size_t i = 0; i < paragraph_.inlines.size(); ++i) {
            const doc::Inline& item = paragraph_.inlines[i];
            if (item.kind == doc::InlineKind::kNoteNumber) {
                AddNoteNumber(item, i);
            } else {
                AddInline(item);
            }
        }
        out_.shown_of_model.push_back(static_cast<int>(out_.text.size()));
        return std::move(out_);
    }

  private:
    // Model places of `count` characters that show nothing of their own or start here.
    void MapModel(int count) {
        for (int i = 0; i < count; ++i) {
            out_.shown_of_model.push_back(static_cast<int>(out_.text.size()));
        }
    }

    // Text shown besides the model's own (labels, markers, numbers, tabs and breaks): it counts
    // towards the unbroken stretch as text does (see kLongestUnbrokenText).
    void Append(const QString& text, const doc::CharFormat& format, bool in_field) {
        if (text.isEmpty()) return;
        if (unbroken_ + text.size() > kLongestUnbrokenText) {
            AppendShown(QString(QChar(kBreakOpportunity)), format, in_field);
            unbroken_ = 0;
        }
        AppendShown(text, format, in_field);
        const QChar last = text.back();
        const bool breaks = last == QChar('\t') || last == QChar(QChar::LineSeparator);
        unbroken_ = breaks ? 0 : unbroken_ + static_cast<int>(text.size());
    }

    void AppendShown(const QString& text, const doc::CharFormat& format, bool in_field) {
        if (text.isEmpty()) return;
        const int start = static_cast<int>(out_.text.size());
        out_.text += text;
        AddFormat(start, static_cast<int>(text.size()), context_.formats.Of(format),
                  context_.formats.ExtentOf(format));
        if (in_field && !context_.open_fields.empty()) {
            context_.open_fields.back().shown = true;
            const std::string& name = context_.open_fields.back().name;
            if (!out_.fields.empty() && out_.fields.back().end == start &&
                out_.fields.back().name == name) {
                out_.fields.back().end = static_cast<int>(out_.text.size());
            } else {
                out_.fields.push_back({start, static_cast<int>(out_.text.size()), name});
            }
        }
    }

    void AddFormat(int start, int length, const QTextCharFormat& format, FontExtent extent) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format = format;
        out_.formats.append(range);
        out_.runs.push_back({start, length, extent});
    }

    // Text of the model, one shown character per model character unless hyphenation points
    // are added.
    void AddText(const std::string& utf8, const doc::CharFormat& format) {
        const QString text = QString::fromStdString(utf8);
        if (format.hidden) {
            MapModel(static_cast<int>(text.size()));
            return;
        }
        QString shown;
        shown.reserve(text.size() + (Hyphenating() ? text.size() / 4 : 0));
        const int base = static_cast<int>(out_.text.size());
        const auto add = [&](QChar c) {
            // Line breaking looks at a whole unbroken stretch for every line it makes of it: a
            // long one gets a break opportunity now and then.
            if (unbroken_ >= kLongestUnbrokenText && !c.isLowSurrogate()) {
                shown += QChar(kBreakOpportunity);
                unbroken_ = 0;
            }
            out_.shown_of_model.push_back(base + static_cast<int>(shown.size()));
            shown += c;
            const bool breaks = c == QChar(' ') || c == QChar('\t') || c == QChar(0x00AD);
            unbroken_ = breaks ? 0 : unbroken_ + 1;
        };
        qsizetype i = 0;
        while (i < text.size()) {
            if (!Hyphenating() || !text[i].isLetter()) {
                add(text[i++]);
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && (text[end].isLetter() || text[end] == QChar(0x00AD))) {
                ++end;
            }
            const QStringView word = QStringView(text).mid(i, end - i);
            std::vector<int> points;
            if (word.size() >= kShortestHyphenatedWord && word.size() <= kLongestHyphenatedWord &&
                !word.contains(QChar(0x00AD))) {
                points = context_.hyphenator->Points(word);
            }
            size_t next = 0;
            for (qsizetype k = 0; k < word.size(); ++k) {
                if (next < points.size() && points[next] == k) {
                    shown += QChar(0x00AD);
                    unbroken_ = 0;
                    ++next;
                }
                add(word[k]);
            }
            i = end;
        }
        if (format.caps || format.small_caps) {
            AppendCapitals(shown, format);
        } else {
            AppendShown(shown, format, true);
        }
    }

    // Text in capitals, or in small capitals: its lower-case letters as smaller capitals.
    void AppendCapitals(QString shown, const doc::CharFormat& format) {
        const bool small = !format.caps;
        const QTextCharFormat small_letters = context_.formats.SmallLettersOf(format);
        int stretch = 0;  // start of the stretch of letters that were small or not
        bool stretch_small = false;
        const auto add_stretch = [&](int end) {
            if (end == stretch) return;
            AppendShown(shown.mid(stretch, end - stretch), format, true);
            if (stretch_small) out_.formats.back().format = small_letters;
        };
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            const bool lower = shown[i].isLower();
            if (lower) shown[i] = CapitalOf(shown[i]);
            if (!small || lower == stretch_small) continue;
            add_stretch(i);
            stretch = i;
            stretch_small = lower;
        }
        add_stretch(static_cast<int>(shown.size()));
    }

    // A note number written before the note's first paragraph reset its format (as LibreOffice
    // writes it) carries the format of the reference in the text: it takes the note text's
    // format, on the line, as LibreOffice shows it. One written within the text (as Word writes
    // it) keeps its own format.
    void AddNoteNumber(const doc::Inline& item, size_t index) {
        doc::CharFormat format = item.format;
        // The search goes on from where the last one stopped: note numbers in a row cost one
        // walk over the paragraph, not one each.
        const auto& inlines = paragraph_.inlines;
        next_text_ = std::max(next_text_, index + 1);
        while (next_text_ < inlines.size() && inlines[next_text_].kind != doc::InlineKind::kText &&
               inlines[next_text_].kind != doc::InlineKind::kTab)
            ++next_text_;
        if (next_text_ < inlines.size() &&
            inlines[next_text_].format.size_half_points != format.size_half_points) {
            format = inlines[next_text_].format;
            format.vertical = doc::VerticalPosition::kBaseline;
        }
        Append(QString::number(context_.note_number), format, true);
    }

    bool Hyphenating() const {
        return context_.auto_hyphenation && paragraph_.format.hyphenate &&
               context_.hyphenator != nullptr;
    }

    void AddMarker(const char* text, doc::CharFormat format) {
        format.hidden = false;
        format.color = doc::Color{255, 0, 0};
        Append(QString::fromLatin1(text), format, true);
    }

    void AddPicture(const doc::Inline& item) {
        MapModel(1);
        if (!item.picture || item.format.hidden) return;
        const QSizeF size = PictureSizeTwips(*item.picture);
        const int start = static_cast<int>(out_.text.size());
        out_.text += QChar(kPictureCharacter);
        // The character's own advance plus spacing makes it as wide as the picture; it is
        // drawn in no colour, the picture over it.
        QTextCharFormat format = context_.formats.Of(item.format);
        QFont font = format.font();
        font.setPixelSize(1);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
        const double advance = QFontMetricsF(font).horizontalAdvance(QChar(kPictureCharacter));
        font.setLetterSpacing(QFont::AbsoluteSpacing, std::max(0.0, size.width() - advance));
        format.setFont(font);
        format.setForeground(Qt::transparent);
        format.setUnderlineStyle(QTextCharFormat::NoUnderline);
        format.clearBackground();
        AddFormat(start, 1, format, FontExtent{size.height(), 0});
        out_.pictures.push_back({start, item.picture, size});
        ++unbroken_;  // a no-break space
    }

    void AddInline(const doc::Inline& item) {
        switch (item.kind) {
            case doc::InlineKind::kText:
                AddText(item.text, item.format);
                break;
            case doc::InlineKind::kTab:
                MapModel(1);
                if (!item.format.hidden) {
                    const bool laid_out = ++tabs_ <= kMostTabsPerParagraph;
                    Append(laid_out ? QStringLiteral("\t") : QStringLiteral(" "), item.format,
                           true);
                }
                break;
            case doc::InlineKind::kLineBreak:
                MapModel(1);
                Append(QString(QChar::LineSeparator), item.format, true);
                break;
            case doc::InlineKind::kPageBreak:
            case doc::InlineKind::kColumnBreak:
                MapModel(1);
                out_.page_breaks.push_back(static_cast<int>(out_.text.size()));
                Append(QString(QChar::LineSeparator), item.format, true);
                break;
            case doc::InlineKind::kPicture:
                AddPicture(item);
                break;
            case doc::InlineKind::kFieldStart:
                context_.open_fields.push_back({item.field.pairing, item.field.name});
                if (context_.markers_shown) AddMarker("[", item.format);
                break;
            case doc::InlineKind::kFieldEnd:
                for (auto it = context_.open_fields.rbegin(); it != context_.open_fields.rend();
                     ++it) {
                    if (it->pairing != item.field.pairing) continue;
                    if (context_.markers_shown) {
                        // The closing marker belongs to the field it closes.
                        std::swap(*it, context_.open_fields.back());
                        AddMarker("]", item.format);
                    } else if (!it->shown) {
                        // An empty field still has a place, where it can be marked.
                        const int here = static_cast<int>(out_.text.size());
                        out_.fields.push_back({here, here, it->name});
                    }
                    context_.open_fields.erase(std::next(it).base());
                    break;
                }
                break;
            case doc::InlineKind::kPageNumber:
                MapModel(1);
                out_.has_page_fields = true;
                if (!item.format.hidden) {
                    Append(QString::number(context_.page_number), item.format, true);
                }
                break;
            case doc::InlineKind::kPageCount:
                MapModel(1);
                out_.has_page_fields = true;
                if (!item.format.hidden) {
                    Append(QString::number(context_.page_count), item.format, true);
                }
                break;
            case doc::InlineKind::kFootnote: {
                MapModel(1);
                const int number = ++context_.footnotes;
                const int start = static_cast<int>(out_.text.size());
                Append(
                    item.text.empty() ? QString::number(number) : QString::fromStdString(item.text),
                    item.format, true);
                if (item.note) out_.notes.push_back({start, number, item.note});
                break;
            }
            case doc::InlineKind::kNoteNumber:
                break;
        }
    }

    const doc::Paragraph& paragraph_;
    LayoutContext& context_;
    ParagraphText out_;
    size_t next_text_ = 0;  // the first text or tab inline after the last note number
    int unbroken_ = 0;      // characters of text shown since the last break opportunity
    int tabs_ = 0;          // tabs shown so far
};

}  // namespace

int ParagraphText::ModelPlace(int index) const {
    // Markers and other shown-only characters belong to the model place after them.
    const auto it = std::lower_bound(shown_of_model.begin(), shown_of_model.end(), index);
    const int place = static_cast<int>(it - shown_of_model.begin());
    return std::clamp(place, 0, std::max(0, static_cast<int>(shown_of_model.size()) - 1));
}

const std::string* ParagraphText::FieldAt(int index) const {
    for (const FieldSpan& span : fields) {
        if (index >= span.start && index < span.end) return &span.name;
    }
    return nullptr;
}

ParagraphText BuildParagraphText(const doc::Paragraph& paragraph, LayoutContext& context) {
    return Builder(paragraph, context).Build();
}

}  // namespace qb6::render
