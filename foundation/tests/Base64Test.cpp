/*
 * Checks Base64 conversion in memory first, then the functions that read or write files. Two
 * helpers size the buffers and turn a refusal into the text "<fail>", so the tests can compare
 * plain strings. The file tests work in a scratch folder and compare both the content of the
 * target and the number of entries, which shows whether a failed or finished write left anything
 * extra behind.
 */
#include "Base64.h"

#include "StreamTestSupport.h"

#include <csignal>
#include <gmock/gmock.h>
#include <string>

namespace {

struct Vector {
    const char* plain;
    const char* encoded;
};

// RFC 4648 section 10.
const Vector kRfcVectors[] = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
};

// The buffer is exactly as large as the result: 4 characters for each started group of 3 bytes, so
// 4 bytes give (4 + 2) / 3 = 2 groups and 8 characters. The capacity passed on leaves no room for
// a terminator, and encode64 must still succeed.
std::string encode(const std::string& plain)
{
    std::string out(4 * ((plain.size() + 2) / 3), '?');
    unsigned int length = 0;
    EXPECT_TRUE(encode64(
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), &out[0], out.size(), &length));
    EXPECT_EQ(length, out.size());
    return out;
}

// "<fail>" when decode64 refuses the text.
std::string decode(const std::string& text, unsigned int length)
{
    std::string out(3 * (length / 4) + 3, '\0');
    // No test expects this size, so a decode64 that succeeds without setting the count gives a
    // string that matches nothing.
    unsigned int produced = 12345;
    if (!decode64(text.c_str(), length, reinterpret_cast<unsigned char*>(&out[0]), &produced))
        return "<fail>";
    out.resize(produced);
    return out;
}

std::string decode(const std::string& text)
{
    return decode(text, text.size());
}

} // namespace

TEST(Base64Test, RfcVectorsEncodeAndDecode)
{
    for (const Vector& v : kRfcVectors) {
        SCOPED_TRACE(v.plain);
        EXPECT_EQ(encode(v.plain), v.encoded);
        // The empty vector is only encoded, because decode64 refuses empty text (see DecodeRules).
        if (*v.encoded) {
            EXPECT_EQ(decode(v.encoded), v.plain);
        }
    }
}

TEST(Base64Test, AllByteValuesRoundTrip)
{
    std::string bytes;
    // 256 is 85 * 3 + 1, so the last group holds a single byte and the padded ending is covered
    // too.
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(255 - i);
    EXPECT_EQ(decode(encode(bytes)), bytes);
}

TEST(Base64Test, EncodeRefusesSmallBufferButReportsNeededLength)
{
    const unsigned char data[4] = { 1, 2, 3, 4 };
    // Four bytes need 8 characters. With a capacity of 7 these dashes must survive; with 8 the
    // terminator is overwritten as well, so the result is read with an explicit length.
    char out[8] = "-------";
    unsigned int length = 0;
    EXPECT_FALSE(encode64(data, 4, out, 7, &length));
    EXPECT_EQ(length, 8u);
    EXPECT_STREQ(out, "-------");
    EXPECT_TRUE(encode64(data, 4, out, 8, nullptr));
    EXPECT_EQ(std::string(out, 8), "AQIDBA==");
}

TEST(Base64Test, DecodeRules)
{
    struct Case {
        const char* name;
        std::string text;
        unsigned int length;
        std::string expected;
    };
    // The group count comes from the whole length, prefix included: 6 / 4 = 1 group for "+ Zm9v",
    // but 12 / 4 = 3 groups in the last case, where two follow the prefix. A length of 3 holds no
    // whole group and succeeds with no bytes, unlike a length of 0.
    const Case cases[] = {
        { "plus-space prefix counts in length", "+ Zm9v", 6, "foo" },
        { "prefix with nothing after it", "+ ", 2, "<fail>" },
        { "shorter than one group", "Zm9", 3, "" },
        { "empty text", "", 0, "<fail>" },
        { "line break", "Zm9v\nYmFy", 9, "<fail>" },
        { "space", "Zm 9", 4, "<fail>" },
        { "non-ASCII byte", "Zm9\xc3", 4, "<fail>" },
        { "padding first", "=m9v", 4, "<fail>" },
        { "padding second", "Z=9v", 4, "<fail>" },
        { "padding inside continues", "Zg==Zm8=", 8, "ffo" },
        { "only whole groups", "Zm9vYg", 6, "foo" },
        { "prefix makes length overstate the text", "+ Zm9vYg==", 12, "<fail>" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.text, c.length), c.expected);
    }
}

TEST(Base64Test, RawBytesWithPrefix)
{
    unsigned char byte = 'f';
    EXPECT_STREQ(ConvertRawBytesIntoBase64String(&byte, 0, "data:;base64,"), "data:;base64,");
    EXPECT_STREQ(ConvertRawBytesIntoBase64String(&byte, 1, "data:;base64,"), "data:;base64,Zg==");
    EXPECT_STREQ(ConvertRawBytesIntoBase64String(&byte, 1, nullptr), "Zg==");
}

class Base64FileTest : public StreamScratchTest { };

TEST_F(Base64FileTest, DecodesIntoFile)
{
    const std::string text = "+ " + encode(std::string(10000, 'x') + "end");
    EXPECT_EQ(decode64ToFile(path("out.bin"), text.c_str(), text.size()), S_OK);
    EXPECT_EQ(readBytes(native("out.bin")), std::string(10000, 'x') + "end");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(Base64FileTest, BadTextKeepsOldFileAndLeavesNothingBehind)
{
    writeBytes(native("out.bin"), "old");
    // The bad group comes last, after 8000 valid characters, so the failure is found when much of
    // the output has already been decoded.
    const std::string text = encode(std::string(6000, 'x')) + "!!!!";
    EXPECT_EQ(decode64ToFile(path("out.bin"), text.c_str(), text.size()), E_FAIL);
    EXPECT_EQ(readBytes(native("out.bin")), "old");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(Base64FileTest, FailedWriteReportsFailureAndKeepsOldFile)
{
    writeBytes(native("out.bin"), "old");
    const std::string text = encode(std::string(100000, 'x'));
    {
        // The limit lasts for this block alone, so the checks below run without it. The text is
        // valid, which leaves the write as the cause of E_FAIL.
        FileSizeLimit full(1000);
        EXPECT_EQ(decode64ToFile(path("out.bin"), text.c_str(), text.size()), E_FAIL);
    }
    EXPECT_EQ(readBytes(native("out.bin")), "old");
    EXPECT_EQ(entryCount(), 1);
}

TEST_F(Base64FileTest, UncreatableFileIsInvalidArgument)
{
    // A regular file stands where the path needs a folder, so the target cannot be created. That
    // gives E_INVALIDARG, while bad text and failed writes give E_FAIL.
    writeBytes(native("plain"), "x");
    EXPECT_EQ(decode64ToFile(path("plain/out.bin"), "Zm9v", 4), E_INVALIDARG);
}

TEST_F(Base64FileTest, BinaryFileToText)
{
    // A failed call must leave the old text alone; a successful one replaces it instead of
    // appending.
    CAtlStringA text("unchanged");
    EXPECT_EQ(ConvertBinaryFileToBase64String(path("missing"), text, "p:"), E_INVALIDARG);
    EXPECT_STREQ(text, "unchanged");
    writeBytes(native("in.bin"), "foobar");
    EXPECT_EQ(ConvertBinaryFileToBase64String(path("in.bin"), text, "p:"), S_OK);
    EXPECT_STREQ(text, "p:Zm9vYmFy");
}
