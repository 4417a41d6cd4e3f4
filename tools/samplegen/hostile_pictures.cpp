/*
 * Writes RTF documents whose embedded pictures are small in bytes but costly to decode or draw,
 * and one with a paper size of the caller's choice. Bytes collects binary data; Wmf and Emf use it
 * to write a metafile header and then records, and their Done must come last because it appends
 * the end record. Picture turns the finished bytes into a hex \pict group, and Rtf wraps that into
 * a document. JPEGs are assembled directly in Bytes and get a \pict group of their own.
 */
#include "samplegen/hostile_pictures.h"

#include <cstdint>
#include <initializer_list>

namespace qb6::samplegen {
namespace {

// Byte buffer whose appenders return the buffer, so that fields can be chained in file order. U16
// and U32 write the low byte first, as metafiles need; Be16 writes the high byte first, as JPEG
// needs.
class Bytes {
  public:
    // Keeps the low eight bits only. The wider writers rely on this, and so do negative
    // coordinates: -1 cast to uint32_t and written with U16 becomes FF FF.
    Bytes& U8(uint32_t v) {
        out_.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Be16(uint32_t v) { return U8(v >> 8).U8(v); }
    Bytes& Raw(const std::string& bytes) {
        out_ += bytes;
        return *this;
    }
    size_t Size() const { return out_.size(); }
    const std::string& Str() const { return out_; }
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out_[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

  private:
    std::string out_;
};

// Placeable WMF of a box `side` units square; records are added with Record.
class Wmf {
  public:
    // Writes the 22-byte placeable header, with the box and 1440 units to the inch, then the
    // standard header of 9 words.
    explicit Wmf(int side = 1000) {
        out_.U32(0x9AC6CDD7u).U16(0).U16(0).U16(0);
        out_.U16(static_cast<uint32_t>(side)).U16(static_cast<uint32_t>(side)).U16(1440);
        out_.U32(0).U16(0);
        out_.U16(1).U16(9).U16(0x0300).U32(0).U16(4).U32(0).U16(0);
    }
    // The size field counts 16-bit words and includes its own two and the function's one, so a
    // rectangle with four parameters has size 7. WMF stores parameters in reverse order, so
    // callers pass bottom, right, top, left.
    Wmf& Record(uint16_t function, std::initializer_list<int> words) {
        out_.U32(static_cast<uint32_t>(3 + words.size())).U16(function);
        for (int w : words)
            out_.U16(static_cast<uint32_t>(w));
        return *this;
    }
    std::string Done() {
        Record(0, {});
        return out_.Str();
    }

  private:
    Bytes out_;
};

// EMF of a 1000 × 1000 device-unit picture; records are added with Record.
class Emf {
  public:
    // The header record is 88 bytes long, as its size field says. The frame is in hundredths of a
    // millimetre, so 26458 agrees with the device size of 265 mm for 1000 pixels.
    Emf() {
        out_.U32(1).U32(88);
        for (int v : {0, 0, 999, 999, 0, 0, 26458, 26458})
            out_.U32(static_cast<uint32_t>(v));
        out_.U32(0x464D4520u).U32(0x10000).U32(0).U32(0).U16(4).U16(0).U32(0).U32(0).U32(0);
        out_.U32(1000).U32(1000).U32(265).U32(265);
    }
    // Writes the record's type and size and leaves the parameters to the caller, who must append
    // exactly parameter_bytes bytes before the next record starts; otherwise a reader looks for
    // that record in the wrong place. The reference points into this Emf and must not outlive it.
    Bytes& Begin(uint32_t type, size_t parameter_bytes) {
        out_.U32(type).U32(static_cast<uint32_t>(8 + parameter_bytes));
        return out_;
    }
    Emf& Record(uint32_t type, std::initializer_list<int> values) {
        Bytes& b = Begin(type, values.size() * 4);
        for (int v : values)
            b.U32(static_cast<uint32_t>(v));
        return *this;
    }
    std::string Done() {
        // The end record has no palette entries, and its last value repeats its own size: 8 + 3 *
        // 4 = 20.
        Record(14, {0, 16, 20});
        return out_.Str();
    }

  private:
    Bytes out_;
};

std::string Hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned char because a negative char shifted right would index
    // before the digits; 0xD7 gives "d7".
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// A picture shown 2 inches square.
std::string Picture(const char* kind, const std::string& bytes) {
    // The goal sizes are in twips, 1440 to the inch. The blank after the last one keeps the first
    // hex digits from being read as part of the number.
    return std::string("{\\pict\\") + kind + "\\picw1000\\pich1000\\picwgoal2880\\pichgoal2880 " +
           Hex(bytes) + "}";
}

std::string Rtf(const std::string& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838 " + body +
           "\\par }";
}

}  // namespace

// Cuts holes into the clip region on a grid, then repeats save, draw, restore, so that each pair
// saves a region with all the holes and fills a rectangle through it. Holes are 30 units square,
// 60 apart, 16 to a row: hole 17 has x = y = 70 and reaches to 100. Up to 256 holes fit into the
// 1000-unit picture.
std::string RtfClipHoles(bool emf, size_t holes, size_t pairs) {
    if (emf) {
        Emf e;
        for (size_t i = 0; i < holes; ++i) {
            const int x = static_cast<int>(i % 16) * 60 + 10,
                      y = static_cast<int>(i / 16) * 60 + 10;
            e.Record(29, {x, y, x + 30, y + 30});  // EXCLUDECLIPRECT
        }
        for (size_t i = 0; i < pairs; ++i)
            e.Record(33, {}).Record(43, {0, 0, 900, 900}).Record(34, {-1});
        return Rtf(Picture("emfblip", e.Done()));
    }
    Wmf w;
    for (size_t i = 0; i < holes; ++i) {
        const int x = static_cast<int>(i % 16) * 60 + 10, y = static_cast<int>(i / 16) * 60 + 10;
        w.Record(0x0415, {y + 30, x + 30, y, x});  // EXCLUDECLIPRECT
    }
    for (size_t i = 0; i < pairs; ++i)
        w.Record(0x001E, {}).Record(0x041B, {900, 900, 0, 0}).Record(0x0127, {-1});
    return Rtf(Picture("wmetafile8", w.Done()));
}

// Makes a path of many points the clip region and then saves the state again and again without
// restoring it, so the saved states pile up, each with that clip in force. The rectangle at the
// end is drawn through it.
std::string RtfSavedClipPath(size_t points, size_t saves) {
    Emf e;
    e.Record(59, {});                         // BEGINPATH
    e.Record(27, {0, 0});                     // MOVETOEX
    // The 20 bytes are the bounds and the point count; each point adds two 16-bit coordinates.
    Bytes& b = e.Begin(89, 20 + points * 4);  // POLYLINETO16
    b.U32(0).U32(0).U32(999).U32(999).U32(static_cast<uint32_t>(points));
    // The remainders keep points inside the picture while scattering them: point 1000 lies at x =
    // 3, y = 7000 % 991 = 63.
    for (size_t i = 0; i < points; ++i)
        b.U16(static_cast<uint32_t>(i % 997)).U16(static_cast<uint32_t>((i * 7) % 991));
    e.Record(60, {});   // ENDPATH
    e.Record(67, {5});  // SELECTCLIPPATH, RGN_COPY
    for (size_t i = 0; i < saves; ++i)
        e.Record(33, {});  // SAVEDC
    e.Record(43, {0, 0, 900, 900});
    return Rtf(Picture("emfblip", e.Done()));
}

std::string RtfLargeBitmaps(size_t pictures) {
    Emf e;
    for (int i = 0; i < 4; ++i) {
        // STRETCHDIBITS of an RLE8 bitmap that ends at once: 4096 × 4096 pixels from 2 bytes.
        Bytes& b = e.Begin(81, 72 + 40 + 8 + 4);
        b.U32(0).U32(0).U32(999).U32(999);                  // bounds
        b.U32(0).U32(0).U32(0).U32(0).U32(4096).U32(4096);  // destination, source
        b.U32(80).U32(48).U32(128).U32(4);                  // BMI and bits: offsets and sizes
        b.U32(0).U32(0xCC0020).U32(1000).U32(1000);         // usage, raster operation, size
        b.U32(40).U32(4096).U32(4096).U16(1).U16(8).U32(1).U32(2).U32(0).U32(0).U32(2).U32(0);
        b.U32(0x000000).U32(0xFFFFFF);
        // The pair 0, 1 is the RLE8 end-of-bitmap code; the two zeros after it pad the record to a
        // multiple of four bytes.
        b.U8(0).U8(1).U8(0).U8(0);
    }
    std::string body;
    const std::string picture = Picture("emfblip", e.Done());
    for (size_t i = 0; i < pictures; ++i)
        body += picture;
    return Rtf(body);
}

std::string RtfManyRectangles(size_t rectangles) {
    Wmf w;
    for (size_t i = 0; i < rectangles; ++i) {
        // Starts over after 900 steps, so the last square spans 899 to 949 and still lies within
        // the box of 1000.
        const int x = static_cast<int>(i % 900);
        w.Record(0x041B, {x + 50, x + 50, x, x});  // RECTANGLE
    }
    return Rtf(Picture("wmetafile8", w.Done()));
}

std::string RtfLongPolygon(size_t points) {
    Emf e;
    Bytes& b = e.Begin(86, 20 + points * 4);  // POLYGON16
    b.U32(0).U32(0).U32(999).U32(999).U32(static_cast<uint32_t>(points));
    for (size_t i = 0; i < points; ++i)
        b.U16(static_cast<uint32_t>(i % 997)).U16(static_cast<uint32_t>((i * 13) % 991));
    return Rtf(Picture("emfblip", e.Done()));
}

std::string RtfWidePenLine() {
    Wmf w(10);  // the line runs thousands of pictures' widths past the frame
    w.Record(0x02FA, {0, 1000, 0, 0, 0});  // CREATEPENINDIRECT: solid, 1000 wide, black
    // Index 0 is the pen, the first object created in this metafile.
    w.Record(0x012D, {0});                 // SELECTOBJECT
    w.Record(0x0214, {-32000, -32000});    // MOVETO (y, x)
    w.Record(0x0213, {32000, 32000});      // LINETO
    return Rtf(Picture("wmetafile8", w.Done()));
}

// Each picture holds the same JPEG. With complete unset, its image data stops after 32 bytes,
// enough for 128 blocks, while the header still announces the full size.
std::string RtfHugeJpegs(size_t pictures, bool complete) {
    // A grey baseline JPEG: one quantisation table, a DC and an AC table of one code each, and
    // image data of two bits per flat block, or a few bytes where 5700 × 5700 pixels need more.
    Bytes j;
    j.Be16(0xFFD8);
    j.Be16(0xFFDB).Be16(67).U8(0);
    for (int i = 0; i < 64; ++i)
        j.U8(1);
    j.Be16(0xFFC0).Be16(11).U8(8).Be16(5700).Be16(5700).U8(1).U8(1).U8(0x11).U8(0);
    // 0x00 marks the DC table and 0x10 the AC table. Each has a single code, one bit long, for
    // symbol 0: no DC difference, or end of block. Two zero bits therefore make a whole block, and
    // zero bytes serve as image data.
    for (int table : {0x00, 0x10}) {
        j.Be16(0xFFC4).Be16(20).U8(static_cast<uint32_t>(table)).U8(1);
        for (int i = 1; i < 16; ++i)
            j.U8(0);
        j.U8(0);
    }
    j.Be16(0xFFDA).Be16(8).U8(1).U8(1).U8(0x00).U8(0).U8(63).U8(0);
    // 5700 pixels need 713 blocks of 8 a side, the last one half used. That makes 508369 blocks,
    // and at two bits each, rounded up, 127093 bytes.
    const size_t blocks = size_t{713} * 713;
    const size_t data = complete ? (blocks * 2 + 7) / 8 : 32;
    for (size_t i = 0; i < data; ++i)
        j.U8(0);
    j.Be16(0xFFD9);
    std::string body;
    for (size_t i = 0; i < pictures; ++i)
        body += "{\\pict\\jpegblip\\picw5700\\pich5700 " + Hex(j.Str()) + "}";
    return Rtf(body);
}

// Writes its own prologue because Rtf fixes the paper size; the same length is used for width and
// height.
std::string RtfHugePaper(int twips) {
    const std::string side = std::to_string(twips);
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\paperw" + side + "\\paperh" + side +
           " Text\\par }";
}

}  // namespace qb6::samplegen
