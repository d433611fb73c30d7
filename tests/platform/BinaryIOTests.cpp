/*
 * Checks little-endian reading and writing of binary data, in memory and from files. A
 * TBinaryWriter appends to a caller's vector, and a TBinaryReader walks the same bytes with a
 * position that each successful read moves on, so reads must come in the order of the writes. When
 * too few bytes are left, the reader builds a TBinaryShortRead and throws through its raiser,
 * which a format can replace to get its own exception class and text. The file tests hold a reader
 * over OpenBinaryFile to the results of a reader over the same bytes in memory.
 */
#include "platform/BinaryIO.h"

#include "platform/Errors.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orvik {
namespace {

// Inherits the Exception constructors so that RaiseShortReadAs can build it from a message.
// Catching this type rather than EReadError proves that the raiser given to the reader was used.
class EMyFormatError : public Exception { public: using Exception::Exception; };

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(BinaryIO, WriterAndReaderAgreeOnLittleEndianFields)
{
    std::vector<std::uint8_t> buffer;
    TBinaryWriter w(buffer);
    w.WriteString("ORV2");
    w.WriteU8(0xAB);
    w.WriteU16(0x1234);
    w.WriteU32(0xDEADBEEF);
    w.WriteI32(-100000);
    w.WriteName("Zo\xC5\x82w");
    w.WriteName("");

    // WriteString puts down the four characters with no length before them, so the numbers start
    // at offset 4. They take 1 + 2 + 4 = 7 bytes, hence the end at 11, each with its low byte
    // first: 0x1234 is stored as 34 12.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin() + 4, buffer.begin() + 11),
              Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE}));

    TBinaryReader r(buffer);
    EXPECT_EQ(r.ReadString(4), "ORV2");
    EXPECT_EQ(r.ReadU8(), 0xAB);
    EXPECT_EQ(r.ReadU16(), 0x1234);
    EXPECT_EQ(r.ReadU32(), 0xDEADBEEFu);
    EXPECT_EQ(r.ReadI32(), -100000);
    EXPECT_EQ(r.ReadName(), "Zo\xC5\x82w");
    EXPECT_EQ(r.ReadName(), "");
    EXPECT_TRUE(r.AtEnd());

    TBinaryReader skipping(buffer);
    // Five bytes are the four of "ORV2" and the one of 0xAB, so the next field is the 16-bit one.
    skipping.Skip(5);
    EXPECT_EQ(skipping.Remaining(), buffer.size() - 5);
    EXPECT_EQ(skipping.ReadU16(), 0x1234);
}

// A read that does not fit must leave the position where it was. ReadName is two reads: its 16-bit
// length is taken first and stays taken when the characters are missing, so the position ends at
// 2. Here the length is bytes 1 and 2, 0x0201 = 513, with one byte left after it.
TEST(BinaryIO, ReadPastTheEndReadsNothingAndNamesWhatIsMissing)
{
    const auto data = Bytes({1, 2, 3});
    struct Case {
        const char* Name;
        std::function<void(TBinaryReader&)> Read;
    };
    const Case cases[] = {
        {"u32", [](TBinaryReader& r) { r.ReadU32("naglowka"); }},
        {"bytes", [](TBinaryReader& r) { r.ReadBytes(4, "naglowka"); }},
        {"skip", [](TBinaryReader& r) { r.Skip(4, "naglowka"); }},
        {"name bytes", [](TBinaryReader& r) { r.ReadName("dlugosci", "naglowka"); }}, // count 0x0201
    };
    for (const auto& c : cases) {
        TBinaryReader r(data);
        EXPECT_EQ(test::MessageOf<EReadError>([&] { c.Read(r); }), "Nieoczekiwany koniec danych: brakuje naglowka.")
            << c.Name;
        EXPECT_EQ(r.Position(), c.Name == std::string("name bytes") ? 2u : 0u) << c.Name;
    }

    // With no name given for the field, the message counts instead: after two of three bytes a
    // 16-bit read finds one and lacks one, at position 2.
    TBinaryReader plain(data);
    plain.ReadU16();
    EXPECT_EQ(test::MessageOf<EReadError>([&] { plain.ReadU16(); }),
              "Nieoczekiwany koniec danych: brakuje 1 bajtow na pozycji 2.");
}

TEST(BinaryIO, EachFormatRaisesItsOwnClassAndText)
{
    // The length says 5 but a single byte follows, so the length read succeeds and the second text
    // is the one raised. Without a formatter the text passed to the read is the whole message.
    const auto data = Bytes({5, 0, 'a'});
    TBinaryReader verbatim(data, RaiseShortReadAs<EMyFormatError>());
    EXPECT_EQ(test::MessageOf<EMyFormatError>(
                  [&] { verbatim.ReadName("Brakuje dlugosci nazwy tilesetu.", "Brakuje danych nazwy tilesetu."); }),
              "Brakuje danych nazwy tilesetu.");

    // The formatter gets the facts of the failed read and builds the message itself. After the
    // 16-bit read one byte is left and four are needed, which gives "4/1".
    TBinaryReader made(data, RaiseShortReadAs<EMyFormatError>([](const TBinaryShortRead& s) {
                           return "Plik urwany: " + std::string(s.What) + " " + std::to_string(s.Needed) + "/" +
                                  std::to_string(s.Available);
                       }));
    made.ReadU16();
    EXPECT_EQ(test::MessageOf<EMyFormatError>([&] { made.ReadU32("kolory"); }), "Plik urwany: kolory 4/1");
}

// A file read a piece at a time reads as its bytes in memory do: fields across the pieces, a span
// longer than a piece, skips, the end, and a file cut short while it is read as short data.
TEST(BinaryIO, AFileReadAPieceAtATimeReadsAsItsBytes)
{
    test::TTestFolder folder;
    // Three pieces of a megabyte and a bit, every byte telling where it is.
    std::vector<std::uint8_t> bytes((std::size_t{3} << 20) + 77);
    // i * 31 alone repeats every 256 bytes, so a piece put in the wrong place would look right.
    // The i >> 16 term adds one every 64 KiB, which makes bytes a megabyte apart differ by 16.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 16));
    const auto path = folder / "big.bin";
    test::WriteFile(path, std::string(bytes.begin(), bytes.end()));

    using TRead = std::function<std::uint64_t(TBinaryReader&)>;
    // Multiplying before each addition makes the result depend on the order of the bytes, not just
    // on which ones there are. The unsigned total may wrap without harm.
    const auto sum = [](std::span<const std::uint8_t> ASpan) {
        std::uint64_t total = 0;
        for (const std::uint8_t b : ASpan) total = total * 33 + b;
        return total;
    };
    // The reads share one position, so their order matters. After the first byte and the skip, the
    // first u32 ends at 2^20 - 1, one byte before the boundary, and the next one takes that byte
    // and three from the second piece. The span is 1.5 MiB and 5 bytes, and the last read ends
    // exactly at the end of the file.
    const std::pair<const char*, TRead> reads[] = {
        {"u8", [](TBinaryReader& r) { return std::uint64_t{r.ReadU8()}; }},
        {"u32 before the first piece's end", [](TBinaryReader& r) { r.Skip((std::size_t{1} << 20) - 6); return std::uint64_t{r.ReadU32()}; }},
        {"u32 across it", [](TBinaryReader& r) { return std::uint64_t{r.ReadU32()}; }},
        {"span longer than a piece", [&](TBinaryReader& r) { return sum(r.ReadSpan((std::size_t{3} << 19) + 5)); }},
        {"u16", [](TBinaryReader& r) { return std::uint64_t{r.ReadU16()}; }},
        {"skip to the last bytes", [&](TBinaryReader& r) { r.Skip(r.Remaining() - 9); return sum(r.ReadSpan(9)); }},
    };
    TBinaryReader memory(bytes);
    TBinaryReader file(OpenBinaryFile(path, bytes.size()));
    EXPECT_EQ(file.Size(), bytes.size());
    for (const auto& [what, read] : reads) {
        EXPECT_EQ(read(file), read(memory)) << what;
        EXPECT_EQ(file.Position(), memory.Position()) << what;
    }
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(test::MessageOf<EReadError>([&] { file.ReadU8("konca"); }), "Nieoczekiwany koniec danych: brakuje konca.");

    // The second argument is the largest size accepted, so one byte less than the file has is
    // refused, with another exception class than a file that cannot be opened.
    EXPECT_THROW(OpenBinaryFile(path, bytes.size() - 1), EReadError);
    EXPECT_THROW(OpenBinaryFile(folder / "missing.bin", 100), EFOpenError);

    // Cut short after it was opened: the bytes that are gone are missing, as at the end of data.
    TBinaryReader cut(OpenBinaryFile(path, bytes.size()), RaiseShortReadAs<EMyFormatError>());
    EXPECT_EQ(cut.ReadU8(), bytes[0]);
    // Cuts the file to 1.25 MiB, 1,310,720 bytes. The skip ends at 1,048,677, still inside it,
    // while the span would run to 2,097,253: within the length at opening but past what is left.
    std::filesystem::resize_file(path, 5u << 20 >> 2);
    cut.Skip((std::size_t{1} << 20) + 100);
    EXPECT_EQ(test::MessageOf<EMyFormatError>([&] { cut.ReadSpan(std::size_t{1} << 20, "obrazu"); }), "obrazu");
}

TEST(BinaryIO, WriterRefusesLongNames)
{
    std::vector<std::uint8_t> buffer;
    TBinaryWriter w(buffer);
    // The length field has 16 bits, so 0xFFFF is the longest name; with its two length bytes it
    // takes 0x10001. The refused name must leave the buffer as it was, so the length is checked
    // before anything is written.
    w.WriteName(std::string(0xFFFF, 'x'));
    EXPECT_EQ(buffer.size(), 0x10001u);
    EXPECT_THROW(w.WriteName(std::string(0x10000, 'x'), "Nazwa za dluga."), EArgumentException);
    EXPECT_EQ(buffer.size(), 0x10001u);
}

// A counting writer keeps no bytes and counts what the same calls write; only it counts bytes it
// is not given, and it counts a name the writer would refuse.
TEST(BinaryIO, ACountingWriterCountsWhatTheWriterWrites)
{
    std::vector<std::uint8_t> buffer;
    TBinaryWriter writer(buffer);
    // Built without a buffer, the writer counts. Running both through one loop guarantees that
    // they get the same calls.
    TBinaryWriter counter;
    for (TBinaryWriter* w : {&writer, &counter}) {
        w->WriteString("ORV2");
        w->WriteU8(1);
        w->WriteU16(2);
        w->WriteU32(3);
        w->WriteI32(-4);
        w->WriteBytes(Bytes({1, 2, 3}));
        w->WriteName("Zo\xC5\x82w");
    }
    EXPECT_FALSE(writer.Counting());
    EXPECT_TRUE(counter.Counting());
    EXPECT_EQ(counter.Size(), buffer.size());
    EXPECT_EQ(writer.Size(), buffer.size());

    counter.CountBytes(1000);
    counter.WriteName(std::string(0x10000, 'x'));
    // The long name adds its two length bytes and all 0x10000 characters, although WriteName on a
    // real buffer throws for it.
    EXPECT_EQ(counter.Size(), buffer.size() + 1000 + 2 + 0x10000);
    EXPECT_THROW(writer.CountBytes(1), EInvalidOperation);
    EXPECT_EQ(writer.Size(), buffer.size());
}

TEST(BinaryIO, ReadFileBytesChecksTheSizeFirst)
{
    test::TTestFolder folder;
    test::WriteFile(folder / "ten.bin", "0123456789");
    test::WriteFile(folder / "empty.bin", "");
    std::filesystem::create_directories(folder / "sub");

    EXPECT_EQ(ReadFileBytes(folder / "ten.bin", 10).size(), 10u);
    // Read into one buffer: moving it into a larger one on the way would hold a file of a
    // gigabyte twice.
    EXPECT_LE(ReadFileBytes(folder / "ten.bin", 1000).capacity(), 11u);
    EXPECT_TRUE(ReadFileBytes(folder / "empty.bin", 0).empty());
    EXPECT_THROW(ReadFileBytes(folder / "ten.bin", 9), EReadError);
    EXPECT_THROW(ReadFileBytes(folder / "missing.bin", 100), EFOpenError);
    // A directory exists but cannot be read as a file, so it fails like a missing one.
    EXPECT_THROW(ReadFileBytes(folder / "sub", 100), EFOpenError);
    EXPECT_NE(test::MessageOf<EFOpenError>([&] { ReadFileBytes(folder / "missing.bin", 100); }).find("missing.bin"),
              std::string::npos);
}

} // namespace
} // namespace orvik
