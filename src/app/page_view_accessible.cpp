/*
 * Lets screen readers read and steer the views of laid-out text. A factory installed in Qt wraps
 * such a view in an object that keeps no text of its own: each query reads the view's current
 * readable text. Readers count in offsets into that text while the view counts in body places, so
 * calls convert with PlaceAt on the way in and OffsetOf on the way out. Questions for a word, line
 * or similar piece meet in PieceAt, and caret and selection changes go back through the view's
 * Select.
 */
#include "app/page_view_accessible.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "app/page_view.h"
#include "app/rtf_view.h"

namespace qb6::app {
namespace {

constexpr char kDescription[] =
    "Seiten des gezeigten Zeugnisses. Bild ab und Bild auf wechseln zum nächsten und vorigen "
    "Zeugnis.";

// The boundaries of the piece of `type` that holds `offset`.
std::pair<int, int> PieceAround(QTextBoundaryFinder::BoundaryType type, const QString& text,
                                int offset) {
    // In "Anna lernt" offset 2 gives 0 to 4, while offset 4, the blank, is itself a boundary and
    // gives 4 to 5. The position is set a second time because looking backwards has moved the
    // finder.
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    qsizetype start = finder.isAtBoundary() ? offset : finder.toPreviousBoundary();
    finder.setPosition(offset);
    qsizetype end = finder.toNextBoundary();
    // The finder answers -1 when there is no further boundary; the text's own ends then stand in.
    if (start < 0) start = 0;
    if (end < 0) end = text.size();
    return {static_cast<int>(start), static_cast<int>(end)};
}

// A view of laid-out text: the report's pages (editable) or the help text (read-only).
class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    // Both arguments are the same object seen through two unrelated base classes, which is why
    // both are passed. The role is fixed here from Editable.
    TextViewAccessible(QAbstractScrollArea* widget, TextViewAccess* view)
        : QAccessibleWidget(widget,
                            view->Editable() ? QAccessible::EditableText : QAccessible::StaticText),
          view_(view) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Qt finds the text interface only through this call. The cast matters because the result
        // is an untyped pointer: it must point at the text interface's part of the object, not at
        // the object's start.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // Only the report's view has a title and fields to speak of; the other view keeps the
        // widget's own name and description.
        const auto* pages = qobject_cast<const PageView*>(widget());
        if (pages == nullptr) return QAccessibleWidget::text(kind);
        switch (kind) {
            case QAccessible::Name:
                return pages->ReportTitle().isEmpty() ? QStringLiteral("Zeugnis")
                                                      : pages->ReportTitle();
            case QAccessible::Description: {
                // Follows the caret: PageView sends a description change whenever the caret enters
                // or leaves a field, and the reader then asks here.
                const QString field = CaretField();
                return field.isEmpty() ? QString::fromUtf8(kDescription)
                                       : QStringLiteral("Datenfeld ") + field;
            }
            default:
                return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = View()->Editable();
        state.readOnly = !View()->Editable();
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    // The text.
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QString text(int start, int end) const override {
        // An end of -1 reads to the end of the text.
        const auto [from, to] = Clamped(start, end);
        return Text().mid(from, to - from);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        const auto piece = PieceAt(offset, boundary);
        return Report(piece, start, end);
    }
    // Steps back by taking the piece that holds the character just before the current piece. With
    // single characters, offset 5 gives 4 to 5.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        const int first = PieceAt(offset, boundary).first;
        // Offsets of -1 with an empty text say that there is no such piece.
        if (first <= 0) return Report({-1, -1}, start, end);
        return Report(PieceAt(first - 1, boundary), start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        const int last = PieceAt(offset, boundary).second;
        // The second test refuses a piece that does not reach past the offset, so that a reader
        // walking forward cannot stand still.
        if (last >= characterCount() || last <= offset) return Report({-1, -1}, start, end);
        return Report(PieceAt(last, boundary), start, end);
    }

    // The caret and the selection.
    int cursorPosition() const override {
        return Readable().OffsetOf(View()->Pages().CaretPosition());
    }
    void setCursorPosition(int offset) override {
        const int place = Readable().PlaceAt(offset);
        // Anchor and caret at the same place: setting the caret also ends a selection.
        View()->Select(place, place);
    }
    int selectionCount() const override { return View()->Pages().HasSelection() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || !View()->Pages().HasSelection()) return;
        const auto [from, to] = View()->Pages().Selection();
        *start = Readable().OffsetOf(from);
        *end = Readable().OffsetOf(to);
    }
    // A view has one selection, so adding one replaces it.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        // Collapses the selection onto the caret; the text itself is untouched.
        if (index == 0) setCursorPosition(cursorPosition());
    }
    void setSelection(int index, int start, int end) override {
        if (index != 0) return;
        // The start becomes the anchor and the end becomes the caret.
        View()->Select(Readable().PlaceAt(start), Readable().PlaceAt(end));
    }

    // The screen.
    QRect characterRect(int offset) const override {
        // The offset just past the text is a valid caret position but holds no character, so it
        // has no rectangle.
        if (offset < 0 || offset >= characterCount()) return {};
        const int place = Readable().PlaceAt(offset);
        QRectF rect = View()->PlaceRect(place);
        if (rect.isEmpty()) return {};
        // As wide as the way to the next place on the same line, else a narrow character's.
        const QRectF next = View()->PlaceRect(place + 1);
        // With this place at x 100 and the next at 108 the width is 8. At a line's end the next
        // place has another top, and a height of 18 gives 6.
        const double width =
            !next.isEmpty() && qFuzzyCompare(next.top(), rect.top()) && next.left() > rect.left()
                ? next.left() - rect.left()
                : rect.height() / 3;
        rect.setWidth(width);
        const QWidget* viewport = static_cast<QAbstractScrollArea*>(widget())->viewport();
        // Screen readers work in screen coordinates, the view in those of its viewport.
        return QRect(viewport->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QWidget* viewport = static_cast<QAbstractScrollArea*>(widget())->viewport();
        const std::optional<int> place = View()->PlaceAt(viewport->mapFromGlobal(QPointF(point)));
        // A point on no page gives -1.
        return place ? Readable().OffsetOf(*place) : -1;
    }
    void scrollToSubstring(int start, int) override {
        View()->ScrollToPlace(Readable().PlaceAt(start));
    }

    // The merge field at `offset` as the attribute "datenfeld", over the stretch that has it or
    // that has none.
    QString attributes(int offset, int* start, int* end) const override {
        const render::ReadableText& readable = Readable();
        const int size = characterCount();
        offset = std::clamp(offset, 0, size);
        if (const auto* field = readable.FieldAt(offset)) {
            *start = field->from;
            *end = field->to;
            return QStringLiteral("datenfeld:%1;").arg(QString::fromStdString(field->name));
        }
        *start = 0;
        *end = size;
        // Narrows the stretch without a field to the gap around the offset. With fields at 10 to
        // 15 and 30 to 40 and offset 20, the first sets the start to 15 and the second the end to
        // 30. Stopping there relies on the fields being in text order.
        for (const auto& field : readable.fields) {
            if (field.to <= offset) *start = field.to;
            if (field.from > offset) {
                *end = field.from;
                break;
            }
        }
        return {};
    }

  private:
    TextViewAccess* View() const { return view_; }
    const render::ReadableText& Readable() const { return View()->Readable(); }
    const QString& Text() const { return Readable().text; }

    QString CaretField() const {
        const auto* field = Readable().FieldAt(cursorPosition());
        return field ? QString::fromStdString(field->name) : QString();
    }

    std::pair<int, int> Clamped(int start, int end) const {
        const int size = characterCount();
        // The end is settled first so that the start can be limited by it and the range never runs
        // backwards: with 10 characters, 4 and -1 give 4 to 10, and 12 and 20 give 10 to 10.
        if (end < 0 || end > size) end = size;
        start = std::clamp(start, 0, end);
        return {start, end};
    }

    // Writes both offsets in every case, including -1 for no piece, so the pointers must be valid.
    QString Report(std::pair<int, int> piece, int* start, int* end) const {
        *start = piece.first;
        *end = piece.second;
        if (piece.first < 0) return {};
        return Text().mid(piece.first, piece.second - piece.first);
    }

    // The character, word, sentence, line or paragraph that holds `offset`.
    TextViewAccess* view_;

    // Pieces run from their first offset up to, but not including, their second. The offset is
    // clamped first, so one out of range is treated as the nearest end of the text.
    std::pair<int, int> PieceAt(int offset, QAccessible::TextBoundaryType boundary) const {
        const QString& text = Text();
        const int size = static_cast<int>(text.size());
        offset = std::clamp(offset, 0, size);
        switch (boundary) {
            case QAccessible::CharBoundary:
                // At the end of the text this is an empty piece.
                return {offset, std::min(offset + 1, size)};
            case QAccessible::WordBoundary:
                return PieceAround(QTextBoundaryFinder::Word, text, offset);
            case QAccessible::SentenceBoundary:
                return PieceAround(QTextBoundaryFinder::Sentence, text, offset);
            case QAccessible::ParagraphBoundary: {
                // In "ab", line feed, "cd", offset 3 finds the feed at 2 and starts at 3, while
                // offset 1 finds none, starts at 0 and ends at 3, behind the feed. Offset 0 is
                // handled apart below: the search would begin at -1, which Qt takes as the last
                // character, and could find a later paragraph's feed.
                const int start =
                    static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), std::max(0, offset) - 1)) +
                    1;
                const qsizetype mark = text.indexOf(QLatin1Char('\n'), offset);
                return {offset == 0 ? 0 : start, mark < 0 ? size : static_cast<int>(mark) + 1};
            }
            case QAccessible::LineBoundary: {
                const render::ReadableText& readable = Readable();
                const auto [first, last] =
                    View()->Pages().Layout().LineOf(readable.PlaceAt(offset));
                // Never starts after the offset, so the piece still holds it where the layout's
                // line begins later.
                const int start = std::min(readable.OffsetOf(first), offset);
                int end = readable.OffsetOf(last);
                // The line takes the blank at which it wraps, or its paragraph's line feed.
                if (end < size && (text[end] == QLatin1Char(' ') || text[end] == QLatin1Char('\n')))
                    ++end;
                // Reaches at least one character past the offset, except at the end of the text,
                // so that a reader stepping by lines moves on.
                return {start, std::max(end, std::min(offset + 1, size))};
            }
            case QAccessible::NoBoundary:
                return {0, size};
        }
        // A boundary type not handled above gives an empty piece.
        return {offset, offset};
    }
};

// Qt asks with the class name from the meta object, which includes the namespace, so the
// comparison uses that name too. A null result lets Qt look for another interface. The new object
// passes to Qt, which deletes it.
QAccessibleInterface* PageViewAccessibleFactory(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(PageView::staticMetaObject.className())) {
        auto* view = qobject_cast<PageView*>(object);
        return view ? new TextViewAccessible(view, view) : nullptr;
    }
    if (class_name == QLatin1String(RtfView::staticMetaObject.className())) {
        auto* view = qobject_cast<RtfView*>(object);
        return view ? new TextViewAccessible(view, view) : nullptr;
    }
    return nullptr;
}

}  // namespace

void InstallPageViewAccessible() {
    // The static's initialiser runs once, however many views call this. It has to have run before
    // Qt first asks for a view's interface, which is why PageView calls it in its constructor.
    static const bool installed = [] {
        QAccessible::installFactory(PageViewAccessibleFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace qb6::app
