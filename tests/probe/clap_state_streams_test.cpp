// The streams a CLAP plug-in's state travels through during a check, and the
// comparison of two states: what a plug-in writes is kept up to the bound and
// no further, what it reads comes back in pieces and then ends.
#include <gtest/gtest.h>

#include <cstring>

#include "probe/check/state_bytes.h"
#include "probe/clap/clap_state_streams.h"

namespace {

int64_t Write(const clap_ostream* stream, const void* bytes, uint64_t size) {
    return stream->write(stream, bytes, size);
}

int64_t Read(const clap_istream* stream, void* bytes, uint64_t size) { return stream->read(stream, bytes, size); }

TEST(ClapStateStreams, AWriterKeepsWhatFitsAndRefusesTheWriteThatWouldPassTheBound) {
    CStateBytes state;
    CClapStateWriter writer(state);
    const clap_ostream* stream = writer.Stream();
    EXPECT_EQ(5, Write(stream, "hello", 5));
    EXPECT_EQ(0, Write(stream, "", 0));
    EXPECT_EQ(6, Write(stream, " world", 6));
    EXPECT_FALSE(writer.TooLarge());
    // the size alone decides: the bytes behind it are not read
    EXPECT_EQ(-1, Write(stream, "x", kLargestStateBytes - 10));
    EXPECT_TRUE(writer.TooLarge());
    EXPECT_EQ(-1, Write(stream, "!", 1)) << "every write after the refused one fails too";
    EXPECT_EQ(-1, Write(stream, "x", 0x100000000ull + 1));
    ASSERT_EQ(11u, state.Size());
    EXPECT_EQ(0, std::memcmp(state.Bytes(), "hello world", 11));
    EXPECT_FALSE(writer.Refused());
}

TEST(ClapStateStreams, AWriteWithoutBytesIsRefused) {
    CStateBytes state;
    CClapStateWriter writer(state);
    EXPECT_EQ(-1, Write(writer.Stream(), nullptr, 4));
    EXPECT_TRUE(writer.Refused());
    EXPECT_FALSE(writer.TooLarge());
    EXPECT_EQ(0u, state.Size());
}

TEST(ClapStateStreams, AReaderHandsTheBytesBackInPiecesThenEnds) {
    CStateBytes state;
    ASSERT_TRUE(state.Append("0123456789", 10));
    CClapStateReader reader(state);
    const clap_istream* stream = reader.Stream();
    char piece[8] = {};
    EXPECT_EQ(4, Read(stream, piece, 4));
    EXPECT_EQ(0, std::memcmp(piece, "0123", 4));
    EXPECT_EQ(6, Read(stream, piece, 0x100000000ull)) << "no more than there is, whatever the size asked";
    EXPECT_EQ(0, std::memcmp(piece, "456789", 6));
    EXPECT_EQ(0, Read(stream, piece, sizeof piece));
    EXPECT_EQ(0, Read(stream, piece, sizeof piece));
}

TEST(StateBytes, FirstDifferenceIsMinusOneForEqualStatesElseTheOffset) {
    const struct {
        const char* a;
        const char* b;
        int64_t expected;
    } cases[] = {
        {"", "", -1},
        {"state", "state", -1},
        {"state", "stage", 3},
        {"stat", "state", 4},
        {"state", "", 0},
    };
    for (const auto& c : cases) {
        CStateBytes a, b;
        ASSERT_TRUE(a.Append(c.a, static_cast<uint32_t>(std::strlen(c.a))));
        ASSERT_TRUE(b.Append(c.b, static_cast<uint32_t>(std::strlen(c.b))));
        EXPECT_EQ(c.expected, a.FirstDifference(b)) << c.a << " / " << c.b;
    }
}

}  // namespace
