#pragma once
// One paragraph of the document as the text that Qt lays out: the characters shown (with
// markers, list label, page numbers, footnote marks and hyphenation points), the Qt format of
// every run, where merge fields, pictures and footnotes sit in it, and the map from places in
// the paragraph's model text to places in the shown text.

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <string>
#include <vector>

#include "document/model.h"
#include "render/char_formats.h"

namespace qb6::render {

struct LayoutContext;

// Stands for a picture in the shown text: a no-break space as wide as the picture.
inline constexpr char16_t kPictureCharacter = 0x00A0;

struct ParagraphText {
    struct Run {  // characters of one format, with the room its font takes
        int start = 0;
        int length = 0;
        FontExtent extent;
    };
    // The shown characters of a merge field (markers included); empty at its place when it shows
    // nothing.
    struct FieldSpan {
        int start = 0;
        int end = 0;
        std::string name;  // the innermost field's
    };
    struct PictureSpan {
        int index = 0;
        std::shared_ptr<const doc::Picture> picture;
        QSizeF size;  // twips
    };
    struct NoteSpan {  // a footnote's reference mark
        int index = 0;
        int number = 0;
        std::shared_ptr<const doc::Blocks> note;
    };

    QString text;
    QList<QTextLayout::FormatRange> formats;
    std::vector<Run> runs;
    std::vector<FieldSpan> fields;
    std::vector<PictureSpan> pictures;
    std::vector<NoteSpan> notes;
    std::vector<int> page_breaks;  // shown places of hard page (and column) breaks
    FontExtent mark_extent;        // the paragraph mark's, for a paragraph without text
    // Shown place of every place of the model text (see doc body positions), one past the end
    // included.
    std::vector<int> shown_of_model;
    bool has_page_fields = false;

    // The model place of shown place `index`: the first one shown there or after it.
    int ModelPlace(int index) const;
    // The name of the merge field shown at `index`; null when none.
    const std::string* FieldAt(int index) const;
};

ParagraphText BuildParagraphText(const doc::Paragraph& paragraph, LayoutContext& context);

}  // namespace qb6::render
