#pragma once
// Visits the paragraphs of a block list in text order: blocks in order, a table's rows in
// order, a row's cells in order, each cell's blocks likewise. Uses an explicit stack, so deeply
// nested tables cannot exhaust the call stack.

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "document/model.h"

namespace qb6::doc {

// Whether the text of the floating objects anchored to a paragraph (text boxes, frames) is
// visited, right after that paragraph.
enum class FloatTexts : bool { kSkipped, kVisited };

// fn(container, index, paragraph) for every paragraph; `container` is the block list that
// holds it at `index`. Works on const and mutable block lists; fn must not add or remove
// blocks.
template <typename Blocks, typename Fn>
void ForEachParagraph(Blocks& blocks, Fn&& fn, FloatTexts floats = FloatTexts::kSkipped) {
    using BlockT = std::conditional_t<std::is_const_v<Blocks>, const Block, Block>;
    using ParagraphT = std::conditional_t<std::is_const_v<Blocks>, const Paragraph, Paragraph>;
    using TableT = std::conditional_t<std::is_const_v<Blocks>, const Table, Table>;
    std::vector<std::pair<Blocks*, size_t>> stack{{&blocks, 0}};
    while (!stack.empty()) {
        auto [list, index] = stack.back();
        if (index >= list->size()) {
            stack.pop_back();
            continue;
        }
        ++stack.back().second;
        BlockT& block = (*list)[index];
        if (ParagraphT* paragraph = std::get_if<Paragraph>(&block.content)) {
            fn(*list, index, *paragraph);
            if (floats == FloatTexts::kVisited)
                for (auto object = paragraph->floats.rbegin(); object != paragraph->floats.rend();
                     ++object)
                    if (!object->text.empty()) stack.emplace_back(&object->text, 0);
            continue;
        }
        TableT& table = std::get<Table>(block.content);
        for (auto row = table.rows.rbegin(); row != table.rows.rend(); ++row)
            for (auto cell = row->cells.rbegin(); cell != row->cells.rend(); ++cell)
                stack.emplace_back(&cell->blocks, 0);
    }
}

}  // namespace qb6::doc
