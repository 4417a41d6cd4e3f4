// Reading a report card of about 300 KB in RTF into the model, and scanning it for its merge
// fields only (as the grade-file export does), beside a floor measured in the same run: one pass
// over the same bytes that counts the backslashes and braces, about the least any reader of RTF
// must do.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "document/model.h"
#include "document/queries.h"
#include "document/rtf_merge_fields.h"
#include "document/rtf_reader.h"

namespace {

// The report card LibreOffice wrote (tests/document/data/libreoffice/zeugnis.rtf): its header
// once, then its body (grade table, merge fields, text) repeated until `size` bytes.
std::string MakeDocument(size_t size) {
    std::ifstream in(std::string(QB6_SOURCE_DIR) + "/tests/document/data/libreoffice/zeugnis.rtf",
                     std::ios::binary);
    std::string card{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string body_mark = "{\\*\\ftnsep\\chftnsep}";
    size_t body = card.find(body_mark);
    size_t end = card.rfind('}');
    if (body == std::string::npos || end == std::string::npos || end < body)
        throw std::runtime_error("report card fixture not found");
    body += body_mark.size();
    std::string text = card.substr(0, body);
    while (text.size() < size)
        text.append(card, body, end - body);
    text += "}";
    return text;
}

const std::string& Document() {
    static const std::string document = MakeDocument(300 * 1024);
    return document;
}

void BM_ReadRtf(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        qb6::doc::Document document = qb6::doc::ReadRtf(text);
        benchmark::DoNotOptimize(document);
    }
    state.counters["fields"] =
        static_cast<double>(qb6::doc::MergeFieldNames(qb6::doc::ReadRtf(text)).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRtf);

void BM_ScanRtfMergeFields(benchmark::State& state) {
    const std::string& text = Document();
    if (!qb6::doc::ScanRtfMergeFields(text)) state.SkipWithError("the scan gives no answer");
    for (auto _ : state) {
        auto fields = qb6::doc::ScanRtfMergeFields(text);
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanRtfMergeFields);

void BM_ByteScanFloor(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        size_t marks = 0;
        for (char c : text)
            marks += static_cast<size_t>(c == '\\') + static_cast<size_t>(c == '{') +
                     static_cast<size_t>(c == '}');
        benchmark::DoNotOptimize(marks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ByteScanFloor);

}  // namespace
