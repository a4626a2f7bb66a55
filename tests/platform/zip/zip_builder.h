// Writes ZIP archives byte by byte for the reader's tests and benchmark, and records where each record went
// so that a test can damage one field. Layouts: src/platform/zip/zip_format.h.
#ifndef QUILLARK_TESTS_PLATFORM_ZIP_ZIP_BUILDER_H_
#define QUILLARK_TESTS_PLATFORM_ZIP_ZIP_BUILDER_H_

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/coding.h"
#include "platform/zip/zip_format.h"

namespace quillark::zip::testing {

// One entry as BuildZip writes it. The CRC and the uncompressed size always come from `data`, so
// an explicit `stored` can hold bytes that disagree with them, with `method`, or with each other.
struct ZipEntrySpec {
  std::string name;  // the bytes stored as the name
  std::string data;  // the uncompressed content
  uint16_t method = kMethodDeflate;
  uint16_t flags = 0;
  std::optional<std::string> stored = {};  // the bytes stored, when not `data` as `method` packs it
};

struct ZipOptions {
  std::string comment;
  bool zip64 = false;  // sizes and offsets in zip64 extra fields, with zip64 end record and locator
};

// Where the builder put each record.
struct ZipLayout {
  std::string bytes;
  std::vector<size_t> local;    // local header of each entry
  std::vector<size_t> data;     // first data byte of each entry
  std::vector<size_t> central;  // central directory header of each entry
  size_t directory = 0;         // start of the central directory
  size_t end = 0;               // end record
};

// Compresses at level 6 into a raw Deflate stream, the form ZIP entries store: negative window
// bits mean no zlib header and no Adler-32 trailer. The output is sized by deflateBound, so one
// deflate call with Z_FINISH is expected to reach Z_STREAM_END; any other result throws after the
// stream is ended.
inline std::string RawDeflate(const std::string& data) {
  z_stream zs{};
  if (deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string out(deflateBound(&zs, data.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  // total_out trims the bound-sized buffer down to the bytes actually produced.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

// crc32(0, nullptr, 0) yields zlib's initial value, so this is the CRC-32 of the whole string in
// one pass; an empty string gives that initial value.
inline uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()),
                                     static_cast<uInt>(data.size())));
}

// Low 32 bits first, then high, which is the 8-byte little-endian form the zip64 fields use.
inline void PutFixed64LE(std::string* dst, uint64_t v) {
  PutFixed32LE(dst, static_cast<uint32_t>(v));
  PutFixed32LE(dst, static_cast<uint32_t>(v >> 32));
}

// These overwrite bytes in place and never grow the string, so `at` plus the field width must lie
// within `bytes`. Tests use them with ZipLayout offsets to damage a single field.
inline void SetFixed16LE(std::string& bytes, size_t at, uint16_t v) {
  EncodeFixed16LE(reinterpret_cast<uint8_t*>(&bytes[at]), v);
}
inline void SetFixed32LE(std::string& bytes, size_t at, uint32_t v) {
  EncodeFixed32LE(reinterpret_cast<uint8_t*>(&bytes[at]), v);
}
inline uint32_t GetFixed32LE(const std::string& bytes, size_t at) {
  return DecodeFixed32LE(reinterpret_cast<const uint8_t*>(&bytes[at]));
}

inline ZipLayout BuildZip(const std::vector<ZipEntrySpec>& entries, const ZipOptions& options = {}) {
  ZipLayout z;
  std::string& b = z.bytes;
  std::string directory;
  for (const ZipEntrySpec& e : entries) {
    // An explicit `stored` wins. Otherwise Deflate entries are compressed, and every other method
    // value stores `data` unchanged.
    const std::string stored = e.stored                     ? *e.stored
                               : e.method == kMethodDeflate ? RawDeflate(e.data)
                                                            : e.data;
    const uint32_t crc = Crc32(e.data);
    // Taken before the local header is appended, because this is the offset the central header or
    // its zip64 extra field records.
    const uint64_t offset = b.size();
    z.local.push_back(b.size());
    PutFixed32LE(&b, kLocalHeaderSignature);
    PutFixed16LE(&b, 20);  // version needed
    PutFixed16LE(&b, e.flags);
    PutFixed16LE(&b, e.method);
    PutFixed16LE(&b, 0);     // time
    PutFixed16LE(&b, 0x21);  // date: 1980-01-01
    PutFixed32LE(&b, crc);
    // The local header's extra length is always zero, zip64 mode included, so these 32-bit casts
    // are its only sizes. Each entry's data therefore starts 30 bytes plus the name after its
    // local header.
    PutFixed32LE(&b, static_cast<uint32_t>(stored.size()));
    PutFixed32LE(&b, static_cast<uint32_t>(e.data.size()));
    PutFixed16LE(&b, static_cast<uint16_t>(e.name.size()));
    PutFixed16LE(&b, 0);
    b += e.name;
    z.data.push_back(b.size());
    b += stored;

    // In zip64 mode the extra field is 4 bytes of id and length plus 24 bytes of values. They come
    // in the order uncompressed size, compressed size, local header offset, matching the three
    // central fields set to kFull32 below.
    std::string extra;
    if (options.zip64) {
      PutFixed16LE(&extra, kZip64ExtraId);
      PutFixed16LE(&extra, 24);
      PutFixed64LE(&extra, e.data.size());
      PutFixed64LE(&extra, stored.size());
      PutFixed64LE(&extra, offset);
    }
    PutFixed32LE(&directory, kCentralHeaderSignature);
    PutFixed16LE(&directory, 0x031E);  // made by: Unix, 3.0
    // Version needed is 45 when zip64 fields are used and 20 otherwise.
    PutFixed16LE(&directory, options.zip64 ? 45 : 20);
    PutFixed16LE(&directory, e.flags);
    PutFixed16LE(&directory, e.method);
    PutFixed16LE(&directory, 0);
    PutFixed16LE(&directory, 0x21);
    PutFixed32LE(&directory, crc);
    PutFixed32LE(&directory, options.zip64 ? kFull32 : static_cast<uint32_t>(stored.size()));
    PutFixed32LE(&directory, options.zip64 ? kFull32 : static_cast<uint32_t>(e.data.size()));
    PutFixed16LE(&directory, static_cast<uint16_t>(e.name.size()));
    PutFixed16LE(&directory, static_cast<uint16_t>(extra.size()));
    PutFixed16LE(&directory, 0);  // comment
    PutFixed16LE(&directory, 0);  // disk
    PutFixed16LE(&directory, 0);  // internal attributes
    PutFixed32LE(&directory, 0);  // external attributes
    PutFixed32LE(&directory, options.zip64 ? kFull32 : static_cast<uint32_t>(offset));
    directory += e.name;
    directory += extra;
  }
  // The directory is built in its own string, so its header offsets are worked out afterwards.
  // Each header is kCentralHeaderSize (the 46 fixed bytes written above) plus the name, plus 28
  // bytes of extra field with zip64. For example, a first entry "a.txt" puts the second header at
  // directory + kCentralHeaderSize + 5.
  z.directory = b.size();
  size_t at = z.directory;
  for (size_t i = 0; i < entries.size(); ++i) {
    z.central.push_back(at);
    at += kCentralHeaderSize + entries[i].name.size() + (options.zip64 ? 4 + 24 : 0);
  }
  b += directory;

  // The zip64 end record and its locator go between the directory and the classic end record, so
  // z.end lies after both of them.
  if (options.zip64) {
    const uint64_t record = b.size();
    PutFixed32LE(&b, kZip64EndRecordSignature);
    // The size field leaves out the record's own signature and this size field, 12 bytes in all.
    PutFixed64LE(&b, kZip64EndRecordSize - 12);
    PutFixed16LE(&b, 45);
    PutFixed16LE(&b, 45);
    PutFixed32LE(&b, 0);
    PutFixed32LE(&b, 0);
    PutFixed64LE(&b, entries.size());
    PutFixed64LE(&b, entries.size());
    PutFixed64LE(&b, directory.size());
    PutFixed64LE(&b, z.directory);
    PutFixed32LE(&b, kZip64LocatorSignature);
    PutFixed32LE(&b, 0);
    PutFixed64LE(&b, record);
    // Total number of disks: one.
    PutFixed32LE(&b, 1);
  }
  // With zip64 the classic record's counts, directory size and offset become kFull16 and kFull32,
  // which sends the reader to the zip64 record. The comment is the last thing written, so any
  // bytes a test appends follow it.
  z.end = b.size();
  PutFixed32LE(&b, kEndRecordSignature);
  PutFixed16LE(&b, 0);
  PutFixed16LE(&b, 0);
  PutFixed16LE(&b, options.zip64 ? kFull16 : static_cast<uint16_t>(entries.size()));
  PutFixed16LE(&b, options.zip64 ? kFull16 : static_cast<uint16_t>(entries.size()));
  PutFixed32LE(&b, options.zip64 ? kFull32 : static_cast<uint32_t>(directory.size()));
  PutFixed32LE(&b, options.zip64 ? kFull32 : static_cast<uint32_t>(z.directory));
  PutFixed16LE(&b, static_cast<uint16_t>(options.comment.size()));
  b += options.comment;
  return z;
}

}  // namespace quillark::zip::testing

#endif  // QUILLARK_TESTS_PLATFORM_ZIP_ZIP_BUILDER_H_
