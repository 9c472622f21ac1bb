// The buffered streams across their 4096-byte buffer, the accessible-file header and Base64.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "base/Path.h"
#include "services/files/Streams.h"
#include "support/TestSupport.h"

namespace varno {
namespace {

TEST(Streams, BytesCrossTheBufferBoundaryBothWays) {
    test::TTempDir dir;
    std::string bytes;
    // This builds 8197 bytes, two full 4096-byte buffers plus 5. Because 31 is odd, i * 31 cycles
    // through every byte value, zero included.
    for (int i = 0; i < 4096 * 2 + 5; ++i) bytes += static_cast<char>(i * 31);
    const int dirFd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    auto* out = new TBufferedOutputStream(dirFd, "data.bin");
    ASSERT_FALSE(out->closed());
    // Writing 4095 bytes first leaves the buffer one short of full. The second Write must then
    // fill it, flush it and continue across the boundary.
    out->Write(bytes.data(), 4095);
    out->Write(bytes.data() + 4095, bytes.size() - 4095);
    out->Close();
    // The file is read back only after Close reports the data committed.
    EXPECT_TRUE(out->committed());
    out->Write("x", 1);  // after close: nothing
    out->Close();        // closed twice: nothing
    delete out;
    EXPECT_EQ(*ReadFileBytes(dir.path() / "data.bin"), bytes);

    auto* in = new TBufferedInputStream(open((dir.path() / "data.bin").c_str(), O_RDONLY));
    std::string back(bytes.size() + 10, '\0');
    // The first read asks for exactly one buffer. The second asks for far more than remains and
    // gets only the remaining 4101 bytes; back holds 10 spare bytes so the oversized request stays
    // inside it.
    EXPECT_EQ(in->Read(back.data(), 4096), 4096u);
    EXPECT_EQ(in->Read(back.data() + 4096, 100000), bytes.size() - 4096);
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(in->Eof());
    in->Close();
    char c = 0;
    EXPECT_EQ(in->Read(&c, 1), 0u);  // used after close: nothing
    delete in;
}

TEST(Streams, AnEmptyFileIsAtItsEndAtOnce) {
    test::TTempDir dir;
    WriteFileBytes(dir.path() / "empty", "");
    // Eof is true before any Read, with nothing to read.
    TBufferedInputStream* in = new TBufferedInputStream(open((dir.path() / "empty").c_str(), O_RDONLY));
    EXPECT_TRUE(in->Eof());
    delete in;
}

TEST(AccessibleHeader, TheStandardHeaderIsValidAndOnlyItsMarkIsCompared) {
    TfHeader header = TfHeader::Standard();
    EXPECT_EQ(std::string(header.bytes.data(), 32), std::string("VARNO_ACCESSIBLE_FILE_0001____\r\n"));
    EXPECT_EQ(std::string(header.bytes.data() + 64, 32), std::string("MEMORYCARD_0001_______________\r\n"));
    // Byte 40 lies outside the 32-byte mark, so header.valid stays true. Byte 3 lies inside the
    // mark, so header.valid becomes false.
    header.bytes[40] = 'x';
    header.check();
    EXPECT_TRUE(header.valid);
    header.bytes[3] = 'x';
    header.check();
    EXPECT_FALSE(header.valid);
}

TEST(Base64, EncodesAndDecodesAsTheStandardWithZeroBytesForPadding) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {std::string("\x01\x00\x00\x00\xff\xff\xff\xff", 8), "AQAAAP////8="},
        {"\xfb\xff", "+/8="},
    };
    // The "\xfb\xff" case checks that '+' and '/' are used for values 62 and 63.
    for (const Case& c : cases) EXPECT_EQ(EncodeBase64(c.bytes), c.text) << c.text;
    // One integer: eight characters ending in "==", decoded to its four bytes and two zeros.
    EXPECT_EQ(DecodeBase64("AQAAAA=="), std::string("\x01\x00\x00\x00\x00\x00", 6));
    EXPECT_EQ(DecodeBase64("Zm9vYmE"), "foo");           // an incomplete group is ignored
    EXPECT_EQ(DecodeBase64("Zm9v!!!!"), std::string("foo\0\0\0", 6));  // other characters are 0 bits
}

TEST(BinaryStreams, IntegersRoundTripAndReadZeroPastTheEnd) {
    auto* out = new TBinaryOutputStream();
    out->WriteInt(1);
    out->WriteInt(-1);
    // WriteInt stores four little-endian bytes: 1 as 01 00 00 00 and -1 as ff ff ff ff. This gives
    // the same text as the eight-byte Base64 case above.
    EXPECT_EQ(EncodeBase64(out->bytes()), "AQAAAP////8=");
    // The 12 characters decode to 9 bytes, the ninth a zero from the padding. So the third ReadInt
    // meets that byte and then the end, and returns 0.
    auto* in = new TBinaryInputStream(DecodeBase64(EncodeBase64(out->bytes())));
    EXPECT_EQ(in->ReadInt(), 1);
    EXPECT_EQ(in->ReadInt(), -1);
    EXPECT_EQ(in->ReadInt(), 0);
    in->Free();
    EXPECT_EQ(in->ReadInt(), 0);
    out->Free();
    // After Free, writes are ignored and the collected bytes are gone.
    out->WriteInt(5);  // freed: nothing
    EXPECT_TRUE(out->bytes().empty());
    delete in;
    delete out;
}

}  // namespace
}  // namespace varno
