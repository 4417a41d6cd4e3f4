// The page view through Qt's accessibility interfaces, as a screen reader's bridge reads it:
// the text interface over the shown body, and the events that tell typing, undo, caret moves
// and the merge field under the caret.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "app/page_view.h"

namespace qb6::app {
namespace {

doc::Inline Piece(doc::InlineKind kind, const std::string& text = {}, int pairing = 0) {
    doc::Inline item;
    item.kind = kind;
    item.text = kind == doc::InlineKind::kText ? text : std::string();
    item.field.name = kind == doc::InlineKind::kFieldStart ? text : std::string();
    item.field.pairing = pairing;
    item.format.font = "Arial";
    item.format.size_half_points = 24;
    return item;
}

// "Note: gut Ende" with "gut" the merge field "Note_D@zeugnis", then "Dortmund".
doc::Document GradeDocument() {
    doc::Paragraph grade;
    grade.inlines = {Piece(doc::InlineKind::kText, "Note: "),
                     Piece(doc::InlineKind::kFieldStart, "Note_D@zeugnis", 7),
                     Piece(doc::InlineKind::kText, "gut"), Piece(doc::InlineKind::kFieldEnd, {}, 7),
                     Piece(doc::InlineKind::kText, " Ende")};
    doc::Paragraph place;
    place.inlines = {Piece(doc::InlineKind::kText, "Dortmund")};
    doc::Document document;
    document.default_format = grade.inlines.front().format;
    doc::Part body;
    body.blocks = {doc::Block{grade}, doc::Block{place}};
    document.parts.push_back(std::move(body));
    return document;
}

class PageViewAccessibleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view_.resize(800, 600);
        view_.show();
        view_.LoadDocument(GradeDocument(), {});
        view_.setFocus();
        view_.SetReportTitle(QStringLiteral("Zeugnis 3 von 27, Jonas Albrecht"));
        interface_ = QAccessible::queryAccessibleInterface(&view_);
        ASSERT_NE(interface_, nullptr);
        text_ = interface_->textInterface();
        ASSERT_NE(text_, nullptr);
    }

    PageView view_;
    QAccessibleInterface* interface_ = nullptr;
    QAccessibleTextInterface* text_ = nullptr;
};

TEST_F(PageViewAccessibleTest, TheShownBodyAsTextWithWordsLinesAndPlacesOnThePage) {
    EXPECT_EQ(interface_->role(), QAccessible::EditableText);
    EXPECT_EQ(interface_->text(QAccessible::Name), "Zeugnis 3 von 27, Jonas Albrecht");
    EXPECT_TRUE(interface_->state().multiLine);
    const QString text = QStringLiteral("Note: gut Ende\nDortmund");
    EXPECT_EQ(text_->text(0, text_->characterCount()), text);

    struct Case {
        int offset;
        QAccessible::TextBoundaryType boundary;
        const char* at;
    };
    const Case cases[] = {
        {7, QAccessible::CharBoundary, "u"},
        {7, QAccessible::WordBoundary, "gut"},
        {7, QAccessible::LineBoundary, "Note: gut Ende\n"},
        {17, QAccessible::LineBoundary, "Dortmund"},
        {17, QAccessible::ParagraphBoundary, "Dortmund"},
        {0, QAccessible::NoBoundary, "Note: gut Ende\nDortmund"},
    };
    for (const Case& c : cases) {
        int start = -1;
        int end = -1;
        EXPECT_EQ(text_->textAtOffset(c.offset, c.boundary, &start, &end), c.at)
            << c.offset << " " << c.boundary;
        EXPECT_EQ(text.mid(start, end - start), c.at);
    }
    int start = -1;
    int end = -1;
    EXPECT_EQ(text_->textAfterOffset(7, QAccessible::LineBoundary, &start, &end), "Dortmund");
    EXPECT_EQ(text_->textBeforeOffset(17, QAccessible::LineBoundary, &start, &end),
              "Note: gut Ende\n");
    EXPECT_EQ(text_->textBeforeOffset(3, QAccessible::LineBoundary, &start, &end), "");

    // Each character has its box on the screen, left to right, and the box leads back to it.
    const QRect n = text_->characterRect(0);
    const QRect o = text_->characterRect(1);
    const QRect d = text_->characterRect(15);
    ASSERT_FALSE(n.isEmpty());
    EXPECT_LT(n.left(), o.left());
    EXPECT_GT(d.top(), n.top());
    EXPECT_TRUE(view_.viewport()->rect().contains(view_.viewport()->mapFromGlobal(o.center())));
    EXPECT_EQ(text_->offsetAtPoint(o.topLeft() + QPoint(1, o.height() / 2)), 1);
    EXPECT_EQ(text_->offsetAtPoint(view_.viewport()->mapToGlobal(QPoint(1, 1))), -1);
}

TEST_F(PageViewAccessibleTest, CaretSelectionAndTheFieldUnderTheCaret) {
    // The caret put by the screen reader, then moved by the keyboard into the merge field.
    text_->setCursorPosition(5);
    EXPECT_EQ(text_->cursorPosition(), 5);
    EXPECT_EQ(interface_->text(QAccessible::Description).left(6), "Seiten");
    QTest::keyClick(&view_, Qt::Key_Right);
    QTest::keyClick(&view_, Qt::Key_Right);
    EXPECT_EQ(text_->cursorPosition(), 7);
    EXPECT_EQ(interface_->text(QAccessible::Description), "Datenfeld Note_D@zeugnis");
    int start = -1;
    int end = -1;
    EXPECT_EQ(text_->attributes(7, &start, &end), "datenfeld:Note_D@zeugnis;");
    EXPECT_EQ(std::pair(start, end), std::pair(6, 9));
    EXPECT_EQ(text_->attributes(12, &start, &end), "");
    EXPECT_EQ(std::pair(start, end), std::pair(9, 23));

    // Typed text is in the text at once.
    QTest::keyClicks(&view_, QStringLiteral("sehr "));
    EXPECT_EQ(text_->text(0, 19), "Note: gsehr ut Ende");
    EXPECT_EQ(text_->cursorPosition(), 12);

    // A selection made by the screen reader is the view's selection.
    text_->setSelection(0, 6, 9);
    EXPECT_EQ(view_.Pages().SelectedText(), "gse");
    ASSERT_EQ(text_->selectionCount(), 1);
    text_->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(6, 9));
    text_->removeSelection(0);
    EXPECT_EQ(text_->selectionCount(), 0);
}

}  // namespace
}  // namespace qb6::app
