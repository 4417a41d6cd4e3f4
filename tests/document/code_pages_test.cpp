// Windows-1252 is decoded without the C library's converter: every byte must read as that
// converter reads it, and the five bytes it leaves undefined as the C1 control of their value.

#include "document/code_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace qb6::doc {
namespace {

TEST(CodePagesTest, BuiltInWindows1252ReadsEveryByteAsTheCLibrary) {
    iconv_t cd = iconv_open("UTF-32LE", "CP1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int byte = 0; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        unsigned char out[4] = {};
        char* in_at = in;
        size_t in_left = 1;
        char* out_at = reinterpret_cast<char*>(out);
        size_t out_left = sizeof out;
        const bool defined = iconv(cd, &in_at, &in_left, &out_at, &out_left) != size_t(-1);
        const char32_t expected =
            defined ? char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : char32_t(byte);
        EXPECT_EQ(DecodeCodePageByte(1252, static_cast<uint8_t>(byte)), expected) << byte;
        EXPECT_FALSE(IsLeadByte(1252, static_cast<uint8_t>(byte))) << byte;
    }
    iconv_close(cd);
    EXPECT_TRUE(IsSupportedCodePage(1252));
}

}  // namespace
}  // namespace qb6::doc
