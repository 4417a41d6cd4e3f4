// Reading a report document of about 300 KB in the tag form into the model, beside a floor
// measured in the same run: one pass over the same bytes that counts the tag and escape
// characters, about the least any reader of the text must do.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "document/model.h"
#include "document/tag_form_reader.h"

namespace {

// A report card as the report program writes it, repeated until it reaches `size` bytes:
// formats, variables, grade paragraphs with merge fields, an assessment table and escapes.
std::string MakeDocument(size_t size) {
    std::string text =
        "<!WPTools_Format V=610/>\r\n<font nr=1 name=\"Arial\"/>\r\n"
        "<cattr nr=1 font=1 size=11/>\r\n<cattr nr=2 font=1 size=11 style=\"fsBold\"/>\r\n"
        "<variables>\r\n<variable name=\"HG\" data=\"ansi\" text=\"bild.bmp;0;0;2100;2970\"/>"
        "\r\n<variable name=\"RM\" data=\"ansi\" text=\"100\"/>\r\n</variables>\r\n"
        "<element kind=\"Body\" Range=\"OnAllPages\">\r\n";
    int tag = 1;
    while (text.size() < size) {
        for (const char* subject : {"Deutsch", "Mathematik", "Englisch", "Sachunterricht"}) {
            const std::string number = std::to_string(tag++);
            text += "<p><c nr=2/>" + std::string(subject) + ":<c nr=1/>&#9;<begin Tag=" + number +
                    " wpsty=[[Type:1;Name:&#34;Note_" + subject + "@zeugnis&#34;;]] ch=1/>\r\n2" +
                    "<end Tag=" + number + " ch=1/>\r\n</p>\r\n";
        }
        const std::string number = std::to_string(tag++);
        text += "<table><tr><td><p>Arbeitsverhalten</p></td><td><p><begin Tag=" + number +
                " wpsty=[[Type:1;Name:&#34;Text_Arbeitsverhalten@zeugnis&#34;;]] ch=1/>\r\n"
                "Max arbeitet aufmerksam mit, erledigt seine Aufgaben gr\xFCndlich und "
                "zuverl\xE4ssig &amp; hilft anderen Kindern gern. Er hat sich &quot;sehr&quot; "
                "gut entwickelt.</p>\r\n<p>Weiter so!<end Tag=" +
                number + " ch=1/>\r\n</p></td></tr></table>\r\n";
    }
    text += "</element>\r\n";
    return text;
}

const std::string& Document() {
    static const std::string document = MakeDocument(300 * 1024);
    return document;
}

void BM_ReadTagForm(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        qb6::doc::Document document = qb6::doc::ReadTagForm(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadTagForm);

void BM_ByteScanFloor(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        size_t marks = 0;
        for (char c : text)
            marks += static_cast<size_t>(c == '<') + static_cast<size_t>(c == '&');
        benchmark::DoNotOptimize(marks);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ByteScanFloor);

}  // namespace
