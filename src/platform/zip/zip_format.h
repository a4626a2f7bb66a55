// Record signatures and layouts of the ZIP format, as far as a reader of the central directory needs them.
// All numbers are little-endian. An archive is read from its end:
//
//   [local header, name, extra, data] ...  [central directory header, name, extra, comment] ...
//   [zip64 end record] [zip64 end locator]  end record  comment  (bytes after the archive, tolerated)
//
// The end record is looked for within the last kEndSearchSize bytes of the file.
//
// End record (kEndRecordSize bytes):
//   0x00  4  signature 50 4B 05 06
//   0x04  2  number of this disk
//   0x06  2  disk where the central directory starts
//   0x08  2  entries on this disk
//   0x0A  2  entries in total                      (FFFF: see the zip64 end record)
//   0x0C  4  size of the central directory         (FFFFFFFF: see the zip64 end record)
//   0x10  4  offset of the central directory       (FFFFFFFF: see the zip64 end record)
//   0x14  2  comment length; the comment follows
//
// Zip64 end locator (kZip64LocatorSize bytes), directly before the end record:
//   0x00  4  signature 50 4B 06 07
//   0x04  4  disk of the zip64 end record
//   0x08  8  offset of the zip64 end record
//   0x10  4  number of disks
//
// Zip64 end record (at least kZip64EndRecordSize bytes):
//   0x00  4  signature 50 4B 06 06
//   0x04  8  size of the rest of the record
//   0x0C  2  version made by
//   0x0E  2  version needed
//   0x10  4  number of this disk
//   0x14  4  disk where the central directory starts
//   0x18  8  entries on this disk
//   0x20  8  entries in total
//   0x28  8  size of the central directory
//   0x30  8  offset of the central directory
//
// Central directory header (kCentralHeaderSize bytes, then name, extra field, comment):
//   0x00  4  signature 50 4B 01 02
//   0x04  2  version made by
//   0x06  2  version needed
//   0x08  2  flags (bit 0 encrypted, bit 3 sizes in a data descriptor, bit 11 name in UTF-8)
//   0x0A  2  compression method (0 stored, 8 Deflate)
//   0x0C  2  time
//   0x0E  2  date
//   0x10  4  CRC-32 of the uncompressed data
//   0x14  4  compressed size                       (FFFFFFFF: in the zip64 extra field)
//   0x18  4  uncompressed size                     (FFFFFFFF: in the zip64 extra field)
//   0x1C  2  name length
//   0x1E  2  extra field length
//   0x20  2  comment length
//   0x22  2  disk where the entry starts           (FFFF: in the zip64 extra field)
//   0x24  2  internal attributes
//   0x26  4  external attributes
//   0x2A  4  offset of the local header            (FFFFFFFF: in the zip64 extra field)
//
// Local header (kLocalHeaderSize bytes, then name, extra field, data). Only the lengths of name and extra
// field are taken from it; sizes and CRC come from the central directory, which is also right when bit 3 put
// them in a data descriptor after the data.
//   0x00  4  signature 50 4B 03 04
//   0x04  2  version needed
//   0x06  2  flags
//   0x08  2  compression method
//   0x0A  2  time
//   0x0C  2  date
//   0x0E  4  CRC-32
//   0x12  4  compressed size
//   0x16  4  uncompressed size
//   0x1A  2  name length
//   0x1C  2  extra field length
//
// Extra field: blocks of (2 id, 2 size, data). The zip64 block (id 0001) holds, in this order, only those of
// uncompressed size (8), compressed size (8), local header offset (8) and disk (4) whose central field is
// full.
#ifndef QUILLARK_PLATFORM_ZIP_ZIP_FORMAT_H_
#define QUILLARK_PLATFORM_ZIP_ZIP_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quillark::zip {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

// End record.
constexpr size_t kEndDisk = 0x04;
constexpr size_t kEndDirectoryDisk = 0x06;
constexpr size_t kEndEntriesOnDisk = 0x08;
constexpr size_t kEndEntries = 0x0A;
constexpr size_t kEndDirectorySize = 0x0C;
constexpr size_t kEndDirectoryOffset = 0x10;
constexpr size_t kEndCommentLength = 0x14;
constexpr size_t kEndRecordSize = 4 + 2 + 2 + 2 + 2 + 4 + 4 + 2;  // 22
constexpr size_t kMaxCommentLength = 0xFFFF;
// How far from the end of a file its end record is looked for: a record with the longest comment. Readers
// agree on this window, so an archive with more than a comment's length of bytes after it is no archive.
constexpr size_t kEndSearchSize = kEndRecordSize + kMaxCommentLength;  // 65,557

// Zip64 end locator.
constexpr size_t kLocatorRecordDisk = 0x04;
constexpr size_t kLocatorRecordOffset = 0x08;
constexpr size_t kLocatorDisks = 0x10;
constexpr size_t kZip64LocatorSize = 4 + 4 + 8 + 4;  // 20

// Zip64 end record.
constexpr size_t kZip64EndDisk = 0x10;
constexpr size_t kZip64EndDirectoryDisk = 0x14;
constexpr size_t kZip64EndEntriesOnDisk = 0x18;
constexpr size_t kZip64EndEntries = 0x20;
constexpr size_t kZip64EndDirectorySize = 0x28;
constexpr size_t kZip64EndDirectoryOffset = 0x30;
constexpr size_t kZip64EndRecordSize = 4 + 8 + 2 + 2 + 4 + 4 + 8 + 8 + 8 + 8;  // 56

// Central directory header.
constexpr size_t kCentralFlags = 0x08;
constexpr size_t kCentralMethod = 0x0A;
constexpr size_t kCentralCrc = 0x10;
constexpr size_t kCentralCompressedSize = 0x14;
constexpr size_t kCentralUncompressedSize = 0x18;
constexpr size_t kCentralNameLength = 0x1C;
constexpr size_t kCentralExtraLength = 0x1E;
constexpr size_t kCentralCommentLength = 0x20;
constexpr size_t kCentralDisk = 0x22;
constexpr size_t kCentralLocalHeaderOffset = 0x2A;
constexpr size_t kCentralHeaderSize =
    4 + 2 + 2 + 2 + 2 + 2 + 2 + 4 + 4 + 4 + 2 + 2 + 2 + 2 + 2 + 4 + 4;  // 46

// Local header.
constexpr size_t kLocalNameLength = 0x1A;
constexpr size_t kLocalExtraLength = 0x1C;
constexpr size_t kLocalHeaderSize = 4 + 2 + 2 + 2 + 2 + 2 + 4 + 4 + 4 + 2 + 2;  // 30

// Extra field.
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr size_t kExtraBlockHeaderSize = 2 + 2;

// Flags and methods.
constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagUtf8Name = 1 << 11;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;

// A field that is full in its 16- or 32-bit form says "look in the zip64 record".
constexpr uint16_t kFull16 = 0xFFFF;
constexpr uint32_t kFull32 = 0xFFFFFFFF;

}  // namespace quillark::zip

#endif  // QUILLARK_PLATFORM_ZIP_ZIP_FORMAT_H_
