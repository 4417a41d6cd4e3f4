#include "document/code_pages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/cp1252.h"

namespace qb6::doc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr int kWindowsLatin1 = 1252;

// The C library's name of a Windows code page; empty for numbers no RTF writer uses, so that a
// document cannot make the reader try thousands of converters.
std::string ConverterName(int code_page) {
    switch (code_page) {
        case 10000:
            return "MACINTOSH";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        case 10079:
            return "MAC-IS";
        default:
            break;
    }
    if (code_page < 437 || code_page > 1361) return {};
    return "CP" + std::to_string(code_page);
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The single bytes of one code page, read once; pairs are converted as they come.
class Converter {
  public:
    explicit Converter(int code_page) {
        // Nearly every document is Windows-1252, which needs no converter from the C library:
        // opening one loads its modules, which costs more than reading a whole report card.
        if (code_page == kWindowsLatin1) {
            for (int byte = 0; byte < 256; ++byte)
                single_[static_cast<size_t>(byte)] = Cp1252CodePoint(static_cast<uint8_t>(byte));
            usable_ = true;
            return;
        }
        const std::string name = ConverterName(code_page);
        if (name.empty()) return;
        iconv_t cd = iconv_open("UTF-32LE", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        cd_.reset(cd);
        for (int byte = 0; byte < 256; ++byte) {
            const char in[1] = {static_cast<char>(byte)};
            char32_t code = 0;
            switch (Convert(in, 1, code)) {
                case Outcome::kCharacter:
                    single_[static_cast<size_t>(byte)] = code;
                    break;
                case Outcome::kIncomplete:
                    lead_[static_cast<size_t>(byte)] = true;
                    single_[static_cast<size_t>(byte)] = kReplacement;
                    break;
                case Outcome::kInvalid:
                    single_[static_cast<size_t>(byte)] = kReplacement;
                    break;
            }
        }
        // Pages whose printable ASCII is something else (EBCDIC) are not RTF text pages.
        for (int byte = 0x20; byte < 0x7F; ++byte) {
            if (single_[static_cast<size_t>(byte)] != static_cast<char32_t>(byte)) return;
        }
        usable_ = true;
    }

    bool Usable() const { return usable_; }
    char32_t Single(uint8_t byte) const { return single_[byte]; }
    bool IsLead(uint8_t byte) const { return lead_[byte]; }

    char32_t Pair(uint8_t lead, uint8_t trail) {
        const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char32_t code = 0;
        return cd_ && Convert(in, 2, code) == Outcome::kCharacter ? code : kReplacement;
    }

  private:
    enum class Outcome { kCharacter, kIncomplete, kInvalid };

    Outcome Convert(const char* bytes, size_t size, char32_t& code) {
        auto cd = static_cast<iconv_t>(cd_.get());
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::array<unsigned char, 16> out{};
        char* in_at = const_cast<char*>(bytes);
        size_t in_left = size;
        char* out_at = reinterpret_cast<char*>(out.data());
        size_t out_left = out.size();
        const size_t result = iconv(cd, &in_at, &in_left, &out_at, &out_left);
        if (result == static_cast<size_t>(-1) && errno == EINVAL) return Outcome::kIncomplete;
        // Hebrew and Vietnamese hold a letter back for a combining mark that may follow.
        if (result != static_cast<size_t>(-1)) iconv(cd, nullptr, nullptr, &out_at, &out_left);
        if (result == static_cast<size_t>(-1) || in_left != 0 || out_left > out.size() - 4)
            return Outcome::kInvalid;
        code = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
        return Outcome::kCharacter;
    }

    std::unique_ptr<void, IconvCloser> cd_;
    bool usable_ = false;
    std::array<char32_t, 256> single_{};
    std::array<bool, 256> lead_{};
};

// One converter per code page and thread (a converter keeps state between calls), opened on
// first use: opening one costs far more than converting with it.
Converter* ConverterFor(int code_page) {
    thread_local std::unordered_map<int, std::unique_ptr<Converter>> converters;
    thread_local int last_code_page = 0;
    thread_local Converter* last = nullptr;
    if (last != nullptr && code_page == last_code_page) return last;
    auto it = converters.find(code_page);
    if (it == converters.end())
        it = converters.emplace(code_page, std::make_unique<Converter>(code_page)).first;
    Converter* converter = it->second->Usable() ? it->second.get() : nullptr;
    if (converter != nullptr) {
        last_code_page = code_page;
        last = converter;
    }
    return converter;
}

// Unsupported code pages read as Windows-1252; without the C library's converters at all,
// bytes read as Latin-1.
Converter* ConverterOrLatin1(int code_page) {
    Converter* converter = ConverterFor(code_page);
    return converter != nullptr ? converter : ConverterFor(kWindowsLatin1);
}

}  // namespace

bool IsSupportedCodePage(int code_page) {
    return ConverterFor(code_page) != nullptr;
}

bool IsLeadByte(int code_page, uint8_t byte) {
    Converter* converter = ConverterOrLatin1(code_page);
    return byte >= 0x80 && converter != nullptr && converter->IsLead(byte);
}

char32_t DecodeCodePageByte(int code_page, uint8_t byte) {
    Converter* converter = byte < 0x80 ? nullptr : ConverterOrLatin1(code_page);
    return converter != nullptr ? converter->Single(byte) : byte;
}

char32_t DecodeCodePagePair(int code_page, uint8_t lead, uint8_t trail) {
    Converter* converter = ConverterOrLatin1(code_page);
    return converter != nullptr ? converter->Pair(lead, trail) : kReplacement;
}

std::optional<char32_t> CodePageDecoder::Next(int code_page, uint8_t byte) {
    if (lead_ != 0) {
        const uint8_t lead = lead_;
        lead_ = 0;
        return DecodeCodePagePair(code_page, lead, byte);
    }
    if (IsLeadByte(code_page, byte)) {
        lead_ = byte;
        return std::nullopt;
    }
    return DecodeCodePageByte(code_page, byte);
}

int CodePageOfCharset(int charset, int document_code_page) {
    switch (charset) {
        case 0:
            return 1252;
        case 77:
            return 10000;
        case 88:
            return 10029;
        case 89:
            return 10007;
        case 128:
            return 932;
        case 129:
            return 949;
        case 130:
            return 1361;
        case 134:
            return 936;
        case 136:
            return 950;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 163:
            return 1258;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 204:
            return 1251;
        case 222:
            return 874;
        case 238:
            return 1250;
        case 254:
            return 437;
        case 255:
            return 850;
        case 2:
            return kSymbolCodePage;
        default:
            return document_code_page;
    }
}

char32_t SymbolFontCharacter(uint32_t code) {
    // Symbol fonts place their glyphs at F020..F0FF or at the bytes 20..FF; map the glyphs
    // word processors use as list bullets, and the rest into the private-use area.
    uint32_t byte = code >= 0xF000 && code <= 0xF0FF ? code - 0xF000 : code;
    switch (byte) {
        case 0xB7:
            return 0x2022;  // bullet
        case 0xA7:
            return 0x25AA;  // small black square
        case 0x6C:
            return 0x25CF;  // black circle
        case 0x6E:
            return 0x25A0;  // black square
        case 0x71:
            return 0x25A1;  // white square
        case 0xD8:
            return 0x27A2;  // arrowhead
        case 0xFC:
            return 0x2714;  // check mark
        case 0x2D:
            return 0x2212;  // minus
        default:
            if (byte < 0x80) return byte;
            return byte <= 0xFF ? 0xF000 + byte : code;
    }
}

}  // namespace qb6::doc
