#pragma once
// Reads an XML file back with a real parser (python3's xml.etree) and returns its tree in a
// plain form: one line per element, "<depth> <name> [attr=value ...] |<text>|", texts with
// line feeds written as "\n". Empty when the parser rejects the file.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qb6::testing {

inline std::string ReadBackXml(const std::filesystem::path& file) {
    static const char* kScript =
        "import sys, xml.etree.ElementTree as E\n"
        "def walk(e, d):\n"
        "    a = ' '.join(k + '=' + v for k, v in e.attrib.items())\n"
        "    t = (e.text or '').strip('\\t\\n') if len(e) else (e.text or '')\n"
        "    print(d, e.tag, a, '|' + t.replace('\\n', '\\\\n') + '|')\n"
        "    for c in e: walk(c, d + 1)\n"
        "walk(E.parse(sys.argv[1]).getroot(), 0)\n";
    std::string command = "python3 -c \"$QB6_XML_SCRIPT\" '" + file.string() + "' 2>/dev/null";
    setenv("QB6_XML_SCRIPT", kScript, 1);
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0) out.clear();
    }
    return out;
}

inline std::string ReadBackXmlText(const std::string& xml, const std::filesystem::path& scratch) {
    std::ofstream(scratch, std::ios::binary) << xml;
    return ReadBackXml(scratch);
}

}  // namespace qb6::testing
