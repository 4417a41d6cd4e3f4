// Typing into the shown body: the caret placed by a click and moved by keys, typed text laid
// out and paginated, kept over markers and the merge pass, gone with the next document.

#include <gtest/gtest.h>

#include "render/document_pages.h"
#include "render_fixture.h"

namespace qb6::render {
namespace {

using namespace qb6::render::testing;

constexpr double kDpi = 96;

// "Note: " followed by the merge field "Note_D@zeugnis" holding "gut", then " Ende".
doc::Document GradeDocument() {
    return DocumentOf({Block(Para({Text("Note: "), FieldStart("Note_D@zeugnis", 7), Text("gut"),
                                   FieldEnd(7), Text(" Ende")}))});
}

QString BodyText(const DocumentPages& view) {
    return view.Layout().BodyText();
}

// A point just right of the boundary before the first `text` on page 0, in device units at
// kDpi.
QPointF JustAfterBoundaryBefore(const DocumentPages& view, const QString& text) {
    const Found found = FindText(view.Layout(), text);
    EXPECT_EQ(found.page, 0) << text.toStdString();
    return QPointF(found.rect.left() + 10, found.rect.center().y()) * (kDpi / 1440.0);
}

TEST(PageViewTyping, ClickPlacesTheCaretAndTheTextIsLaidOutThere) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    ASSERT_TRUE(view.PlaceCaret(0, JustAfterBoundaryBefore(view, "Ende"), kDpi));
    view.InsertText("sehr ");
    EXPECT_EQ(BodyText(view), "Note: gut sehr Ende");
    // The field keeps its place under the mouse although text moved around it.
    EXPECT_EQ(view.FieldAt(0, JustAfterBoundaryBefore(view, "ut"), kDpi), "Note_D@zeugnis");
    EXPECT_FALSE(view.FieldAt(0, JustAfterBoundaryBefore(view, "ehr"), kDpi).has_value());
    // Outside the body (above the top margin) there is no place for the caret.
    EXPECT_FALSE(view.PlaceCaret(0, QPointF(100, 5), kDpi));

    view.DeleteBackward();  // the space typed last
    view.MoveCaret(DocumentPages::CaretMove::kLineEnd);
    view.DeleteBackward();  // the "e" of "Ende"
    view.MoveCaret(DocumentPages::CaretMove::kLineStart);
    view.DeleteForward();  // the "N"
    EXPECT_EQ(BodyText(view), "ote: gut sehrEnd");
}

TEST(PageViewTyping, KeptOverMarkersAndMergePassGoneWithTheNextDocument) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    view.MoveCaret(DocumentPages::CaretMove::kLineEnd);
    view.InsertText("!");
    view.SetMarkersShown(true);
    EXPECT_EQ(BodyText(view), "Note: [gut] Ende!");
    // Typed with the markers shown, before the field's opening marker.
    ASSERT_TRUE(view.PlaceCaret(0, JustAfterBoundaryBefore(view, "["), kDpi));
    view.InsertText("A ");
    EXPECT_EQ(BodyText(view), "Note: A [gut] Ende!");
    view.SetMarkersShown(false);
    EXPECT_EQ(BodyText(view), "Note: A gut Ende!");
    view.InsertText("B");  // the caret stayed after the typed text
    EXPECT_EQ(BodyText(view), "Note: A Bgut Ende!");

    // The merge pass changes the field's length; the typed text stays where it was.
    std::vector<std::string> seen;
    view.RunMergePass([&](const std::string& name, const std::string& text) {
        seen.push_back(name + "=" + text);
        return std::optional<std::string>("sehr gut\nim Ganzen");
    });
    EXPECT_EQ(seen, std::vector<std::string>{"Note_D@zeugnis=gut"});
    EXPECT_EQ(BodyText(view), "Note: A Bsehr gut\nim Ganzen Ende!");
    view.SetMarkersShown(true);
    EXPECT_EQ(BodyText(view), "Note: A B[sehr gut\nim Ganzen] Ende!");

    view.SetDocument(GradeDocument());
    EXPECT_EQ(BodyText(view), "Note: [gut] Ende");
    EXPECT_EQ(view.CaretPosition(), 0);
}

TEST(PageViewTyping, NewParagraphsRepaginateAndTheCaretFollows) {
    DocumentPages view;
    view.SetDocument(GradeDocument());
    ASSERT_EQ(view.PageCount(), 1);
    for (int i = 0; i < 80; ++i) {
        view.InsertText("\n");
    }
    EXPECT_EQ(BodyText(view).count('\n'), 80);
    EXPECT_EQ(view.PageCount(), 2);
    ASSERT_TRUE(view.Caret().has_value());
    EXPECT_EQ(view.Caret()->page, 1);
    EXPECT_EQ(BodyText(view).right(15), "\nNote: gut Ende");
    view.MoveCaret(DocumentPages::CaretMove::kUp);
    view.MoveCaret(DocumentPages::CaretMove::kDown);
    view.MoveCaret(DocumentPages::CaretMove::kRight);
    view.InsertText("x");
    EXPECT_EQ(BodyText(view).right(16), "\nNxote: gut Ende");
    view.MoveCaret(DocumentPages::CaretMove::kLineStart);
    for (int i = 0; i < 80; ++i) {
        view.DeleteBackward();
    }
    EXPECT_EQ(view.PageCount(), 1);
    EXPECT_EQ(view.Caret()->page, 0);
    EXPECT_EQ(BodyText(view), "Nxote: gut Ende");
}

TEST(PageViewTyping, UpAndDownReachParagraphsSpacedApart) {
    doc::Paragraph spaced = Para({Text("Zeugnis")});
    spaced.format.space_after = 600;
    DocumentPages view;
    view.SetDocument(DocumentOf({Block(spaced), Block(Para({Text("für das Halbjahr")}))}));
    view.MoveCaret(DocumentPages::CaretMove::kLineEnd);
    view.MoveCaret(DocumentPages::CaretMove::kDown);
    EXPECT_GT(view.CaretPosition(), 7);
    view.MoveCaret(DocumentPages::CaretMove::kUp);
    EXPECT_LE(view.CaretPosition(), 7);
    // No line beyond the last: the caret stays.
    view.MoveCaret(DocumentPages::CaretMove::kUp);
    EXPECT_LE(view.CaretPosition(), 7);
}

// The body as a screen reader gets it: shown text with the body place of every character.
TEST(ReadableBody, ShownTextWithItsPlacesAndFields) {
    doc::CharFormat hidden = Arial();
    hidden.hidden = true;
    DocumentPages view;
    view.SetDocument(
        DocumentOf({Block(Para({Text("Note: "), FieldStart("Note_D@zeugnis", 7), Text("gut"),
                                FieldEnd(7), Text("xx", hidden), Text(" Ende")})),
                    Block(Para({Text("Ort")}))}));
    for (const bool markers : {false, true}) {
        SCOPED_TRACE(markers);
        view.SetMarkersShown(markers);
        const ReadableText readable = view.Layout().ReadableBody();
        const QString gut = markers ? "[gut]" : "gut";
        ASSERT_EQ(readable.text, "Note: " + gut + " Ende\nOrt");
        ASSERT_EQ(readable.places.size(), static_cast<size_t>(readable.text.size()));
        // Hidden text has no characters; the place after it is the blank's.
        const int blank = static_cast<int>(readable.text.indexOf(" Ende"));
        EXPECT_EQ(readable.PlaceAt(blank), 11);
        EXPECT_EQ(readable.OffsetOf(11), blank);
        EXPECT_EQ(readable.OffsetOf(9), blank);  // inside the hidden text
        // The paragraph mark, the next paragraph and the end.
        EXPECT_EQ(readable.PlaceAt(blank + 5), 16);
        EXPECT_EQ(readable.OffsetOf(17), blank + 6);
        EXPECT_EQ(readable.end_place, 20);
        EXPECT_EQ(readable.PlaceAt(static_cast<int>(readable.text.size())), 20);

        ASSERT_EQ(readable.fields.size(), 1u);
        const int field_start = static_cast<int>(readable.text.indexOf(gut));
        EXPECT_EQ(readable.fields[0].from, field_start);
        EXPECT_EQ(readable.fields[0].to, field_start + gut.size());
        EXPECT_EQ(readable.fields[0].name, "Note_D@zeugnis");
        EXPECT_EQ(readable.FieldAt(field_start + 1), &readable.fields[0]);
        EXPECT_EQ(readable.FieldAt(blank), nullptr);
    }
}

}  // namespace
}  // namespace qb6::render
