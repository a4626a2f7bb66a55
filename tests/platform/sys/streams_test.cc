/*
 * Checks TFileStream and TStreamReader through Windows-style paths that the SysTest sandbox maps
 * onto its C: and D: folders. The tests cover block copies, reads, writes and seeks, how an open
 * fails, and UTF-8 decoding with one signature skipped. Each error is expected to carry the path
 * as it was given.
 */
#include "platform/sys/streams.h"

#include <gtest/gtest.h>

#include "common/error.h"
#include "sys_fixture.h"

namespace quillark {
namespace {

using StreamsTest = SysTest;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  // The i / 251 term shifts the sequence every 251 bytes, so that a block copied from the wrong
  // place shows. For example, byte 0 is 0, but byte 256 is (1792 + 1) mod 256 = 1.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

TEST_F(StreamsTest, CopyFromCopiesExactlyCountInBlocks) {
  const std::string data = Pattern(10000);
  MakeFile("c/src.bin", data);
  // Counts around the block size cross one, several and a partial last block.
  for (int64_t count : {0, 1, 255, 256, 257, 1000, 9000}) {
    // The source is reopened on each pass, so every copy starts at offset 1000 again.
    TFileStream in("C:\\src.bin", fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(in.Size(), 10000);
    EXPECT_EQ(in.Seek(1000, soBeginning), 1000);
    {
      // The inner scope closes out before its content is read back; fmCreate also empties the
      // previous pass's file.
      TFileStream out("C:\\dst.bin", fmCreate);
      // Copying 1000 bytes with blocks of 256 takes three full blocks and one of 232.
      EXPECT_EQ(out.CopyFrom(in, count, 256), count);
    }
    EXPECT_EQ(Content("c/dst.bin"), data.substr(1000, count)) << count;
    EXPECT_EQ(in.Position(), 1000 + count);
  }
  // fmCreate replaces an existing file with an empty one.
  { TFileStream out("C:\\DST.BIN", fmCreate); }
  // The upper-case name must resolve to the same host file, dst.bin.
  EXPECT_EQ(std::filesystem::file_size(root_ / "c/dst.bin"), 0u);
}

TEST_F(StreamsTest, ShortSourceRaisesNamingIt) {
  MakeFile("c/src.bin", Pattern(100));
  TFileStream in("C:\\src.bin", fmOpenRead);
  in.Seek(90, soBeginning);
  TFileStream out("C:\\dst.bin", fmCreate);
  try {
    // From offset 90 of 100 bytes only 10 remain, so a copy of 20 must fail, and the message
    // reports the shortfall.
    out.CopyFrom(in, 20, 8);
    ADD_FAILURE() << "short copy accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::kIo);
    EXPECT_STREQ(e.what(), "C:\\src.bin: ended 10 bytes short of a copy of 20");
  }
}

TEST_F(StreamsTest, OpenFailuresRaiseNamingTheFile) {
  MakeDir("c/folder");
  struct Case {
    const char* path;
    uint16_t mode;
    ErrorKind kind;
  } cases[] = {
      {"C:\\missing.bin", fmOpenRead, ErrorKind::kIo},
      {"C:\\folder", fmOpenRead, ErrorKind::kIo},
      {"C:\\no\\such\\x.bin", fmCreate, ErrorKind::kIo},
      {"Q:\\x.bin", fmOpenRead, ErrorKind::kNotFound},
  };
  // An unknown drive letter raises kNotFound, while the other failures raise kIo.
  for (const Case& c : cases) {
    try {
      TFileStream s(c.path, c.mode);
      ADD_FAILURE() << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.path;
      EXPECT_EQ(std::string(e.what()).rfind(std::string(c.path) + ": cannot", 0), 0u) << e.what();
    }
  }
}

TEST_F(StreamsTest, WriteAndReadBack) {
  {
    TFileStream out("C:\\a.bin", fmCreate);
    out.Write("hello world", 11);
    EXPECT_EQ(out.Size(), 11);
  }
  TFileStream in("C:\\a.bin", fmOpenRead);
  char buf[16];
  // 11 bytes minus 5 gives position 6.
  EXPECT_EQ(in.Seek(-5, soEnd), 6);
  EXPECT_EQ(in.Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  // At the end a read returns 0 instead of raising.
  EXPECT_EQ(in.Read(buf, sizeof buf), 0);
  EXPECT_THROW(in.Seek(-1, soBeginning), Error);
}

TEST_F(StreamsTest, Utf8ReaderSkipsOneSignatureAndRefusesBadBytes) {
  struct Case {
    std::string bytes;
    std::optional<std::string> text;
  } cases[] = {
      {"      12345", "      12345"},
      {"\xEF\xBB\xBF" "Zażółć", "Zażółć"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF" "x", "\xEF\xBB\xBF" "x"},  // only one signature is taken off
      {"", ""},
      {"\xEF\xBB", std::nullopt},                            // a cut signature is bad text
      {"abc\xFF", std::nullopt},
      {"\xC5", std::nullopt},
  };
  // A one-byte buffer makes sure sequences split across reads still decode.
  for (int buffer : {1, 4096}) {
    for (const Case& c : cases) {
      MakeFile("c/t.txt", c.bytes);
      // Each case is decoded with two buffer sizes, so a byte sequence split across reads is
      // tested too.
      TStreamReader reader("C:\\t.txt", TEncoding::UTF8(), false, buffer);
      if (c.text) {
        EXPECT_EQ(reader.ReadToEnd(), *c.text);
      } else {
        try {
          reader.ReadToEnd();
          ADD_FAILURE() << "accepted bad text";
        } catch (const Error& e) {
          EXPECT_EQ(e.kind(), ErrorKind::kCorrupt);
          EXPECT_STREQ(e.what(), "C:\\t.txt: text is not valid UTF-8");
        }
      }
    }
  }
  // A missing file raises when the reader is constructed, before any read.
  EXPECT_THROW(TStreamReader("C:\\none.txt", TEncoding::UTF8()), Error);
}

}  // namespace
}  // namespace quillark
