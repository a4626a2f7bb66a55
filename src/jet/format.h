// Layout constants of the Jet 4 file format, shared by the reader and the writer. Constants only: offsets,
// sizes, magic numbers, flags and codes, each under the structure it belongs to, with the FORMAT.md section
// that describes it. Everything here is stored on disk and must never change.
//
// All multi-byte integers are little-endian, except index keys and the row pointers inside index entries,
// which are big-endian (FORMAT.md 10.4, 11).
//
// New constants go at the end of the section they belong to.
#ifndef QUILLARK_JET_FORMAT_H_
#define QUILLARK_JET_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace quillark::jet {

// ---------------------------------------------------------------------------------------------------------
// Pages and row pointers (FORMAT.md 1, 2)

inline constexpr size_t kPageSize = 4096;
inline constexpr uint64_t kMaxFileSize = uint64_t{1} << 31;  // 2 GiB, the engine's limit

// First byte of every page.
enum class PageType : uint8_t {
  kHeader = 0x00,     // page 0 only
  kData = 0x01,       // rows, usage-map rows, long values, the global free-page map
  kTdef = 0x02,       // table definition, first and continuation pages
  kIndexNode = 0x03,  // index intermediate page
  kIndexLeaf = 0x04,  // index leaf page
  kUsageMap = 0x05,   // bitmap page of a reference usage map
};
inline constexpr size_t kPageTypeOffset = 0x00;
inline constexpr size_t kPageMarkerOffset = 0x01;
inline constexpr uint8_t kPageMarker = 0x01;  // second byte of every page, page 0 included

// Fixed pages.
inline constexpr uint32_t kHeaderPage = 0;
inline constexpr uint32_t kGlobalUsageMapPage = 1;
inline constexpr uint32_t kMSysObjectsTdefPage = 2;

// A row pointer is (page << 8) | row, stored little-endian in tables and usage-map references and as a
// 3-byte big-endian page number plus a row byte inside index entries.
inline constexpr uint32_t kRowPointerRowMask = 0xFF;
inline constexpr unsigned kRowPointerPageShift = 8;
inline constexpr size_t kRowPointerSize = 4;
inline constexpr uint32_t RowPointerPage(uint32_t row_pointer) { return row_pointer >> kRowPointerPageShift; }
inline constexpr uint32_t RowPointerRow(uint32_t row_pointer) { return row_pointer & kRowPointerRowMask; }
inline constexpr uint32_t MakeRowPointer(uint32_t page, uint32_t row) {
  return (page << kRowPointerPageShift) | (row & kRowPointerRowMask);
}

// Limits (FORMAT.md 1).
inline constexpr size_t kMaxColumns = 255;
inline constexpr size_t kMaxIndexes = 32;
inline constexpr size_t kMaxIndexColumns = 10;
inline constexpr size_t kMaxNameLength = 64;  // characters of a table, column or index name
inline constexpr size_t kMaxRowsPerPage = 255;
inline constexpr size_t kMaxRowSize = 4060;

// Text in structures: UCS-2 little-endian after a 16-bit byte length, no terminator.
inline constexpr size_t kNameLengthSize = 2;

// ---------------------------------------------------------------------------------------------------------
// Page 0: the database header (FORMAT.md 3)
//
//   0x00  1    page type 0x00
//   0x01  3    unknown (01 00 00)
//   0x04  16   format name, ASCII, NUL-terminated: "Standard Jet DB"
//   0x14  1    file format version (0x01 = Jet 4)
//   0x15  3    unknown (zero)
//   0x18  128  masked region, XOR-ed with an RC4 key stream (offsets below are of the decoded page):
//   0x18  4      unknown constant 0x00000100
//   0x1C  4      unknown constant 0x00000101
//   0x20  16     TDEF pages of the four system tables (2, 3, 4, 5)
//   0x30  12     zero
//   0x3C  2      code page (1252)
//   0x3E  4      database key: non-zero means RC4-encrypted pages
//   0x42  40     database password, UCS-2, XOR-ed with the creation-date mask
//   0x6A  4      engine build that created the file (unknown meaning; 9756 in adox_jet4.mdb)
//   0x6E  2      default sort order LCID (1033)
//   0x70  1      unknown (zero)
//   0x71  1      sort-order version (0 = General)
//   0x72  8      creation date-time, double
//   0x7A  30     zero
//   0x98  4      unknown, not masked (1620)
//   0x9C  4      ASCII version string "4.0", not masked
//   0xE00 512  commit-byte table, 256 two-byte slots

inline constexpr size_t kHeaderFormatNameOffset = 0x04;
inline constexpr size_t kHeaderFormatNameSize = 16;
inline constexpr char kJetFormatName[] = "Standard Jet DB";
inline constexpr char kAceFormatName[] = "Standard ACE DB";
inline constexpr size_t kHeaderVersionOffset = 0x14;
inline constexpr uint8_t kVersionJet3 = 0x00;
inline constexpr uint8_t kVersionJet4 = 0x01;  // higher values are ACE (2007 and later)

inline constexpr size_t kHeaderMaskOffset = 0x18;
inline constexpr size_t kHeaderMaskSize = 128;
inline constexpr uint8_t kHeaderMaskRc4Key[4] = {0xC7, 0xDA, 0x39, 0x6B};

inline constexpr size_t kHeaderConstant1Offset = 0x18;
inline constexpr uint32_t kHeaderConstant1 = 0x00000100;  // not understood; in every file seen
inline constexpr size_t kHeaderConstant2Offset = 0x1C;
inline constexpr uint32_t kHeaderConstant2 = 0x00000101;  // not understood; in every file seen
inline constexpr size_t kHeaderSystemTdefsOffset = 0x20;  // 4 page numbers
inline constexpr size_t kHeaderCodePageOffset = 0x3C;
inline constexpr uint16_t kDefaultCodePage = 1252;
inline constexpr size_t kHeaderDatabaseKeyOffset = 0x3E;
inline constexpr size_t kHeaderPasswordOffset = 0x42;
inline constexpr size_t kHeaderPasswordSize = 40;  // 20 UCS-2 characters
inline constexpr size_t kPasswordMaskSize = 4;     // creation date's integer part, little-endian, repeated
inline constexpr size_t kHeaderEngineBuildOffset = 0x6A;
inline constexpr uint32_t kAdoxEngineBuild = 9756;  // copied from adox_jet4.mdb; meaning inferred
inline constexpr size_t kHeaderSortOrderOffset = 0x6E;
inline constexpr uint16_t kSortOrderGeneral = 1033;
inline constexpr size_t kHeaderSortVersionOffset = 0x71;
inline constexpr size_t kHeaderCreationDateOffset = 0x72;
inline constexpr size_t kHeaderUnknown98Offset = 0x98;
inline constexpr uint32_t kHeaderUnknown98 = 1620;  // not understood; in every Jet 4 fixture
inline constexpr size_t kHeaderVersionStringOffset = 0x9C;
inline constexpr char kHeaderVersionString[] = "4.0";

inline constexpr size_t kCommitTableOffset = 0xE00;
inline constexpr size_t kCommitSlotCount = 256;
inline constexpr size_t kCommitSlotSize = 2;
// A new file holds 01 01 in slot 0 and 00 01 in every other slot (FORMAT.md 3.4).
inline constexpr uint8_t kCommitSlot0[2] = {0x01, 0x01};
inline constexpr uint8_t kCommitSlotOther[2] = {0x00, 0x01};

// ---------------------------------------------------------------------------------------------------------
// Data pages (FORMAT.md 4)
//
//   0x00  1    page type 0x01
//   0x01  1    0x01
//   0x02  2    free space in bytes
//   0x04  4    owner: TDEF page of the table, 0 for usage-map pages, "LVAL" for long values, 1 on page 1
//   0x08  4    unknown, zero
//   0x0C  2    number of row slots N
//   0x0E  2×N  row offset table; row i spans [start(i), start(i-1)) with start(-1) = 4096

inline constexpr size_t kDataPageFreeSpaceOffset = 0x02;
inline constexpr size_t kDataPageOwnerOffset = 0x04;
inline constexpr size_t kDataPageUnknownOffset = 0x08;
inline constexpr size_t kDataPageRowCountOffset = 0x0C;
inline constexpr size_t kDataPageRowTableOffset = 0x0E;
inline constexpr size_t kDataPageHeaderSize = kDataPageRowTableOffset;  // 1 + 1 + 2 + 4 + 4 + 2
inline constexpr size_t kRowOffsetEntrySize = 2;
inline constexpr size_t kDataPageEmptyFreeSpace = kPageSize - kDataPageHeaderSize;  // 4082

inline constexpr uint16_t kRowOffsetMask = 0x1FFF;
inline constexpr uint16_t kRowDeletedFlag = 0x8000;   // skip the row; the slot keeps its number
inline constexpr uint16_t kRowOverflowFlag = 0x4000;  // the row's first 4 bytes point to where it lives

inline constexpr uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL" read little-endian
inline constexpr uint32_t kUsageMapOwner = 0;
inline constexpr uint32_t kGlobalUsageMapOwner = 1;

// ---------------------------------------------------------------------------------------------------------
// Rows (FORMAT.md 5)
//
//   2          column count C (max_cols when written)
//   ...        fixed area: fixed column c at 2 + fixed_offset(c)
//   ...        variable data, then optional padding
//   2          eod: end of the variable data              } only when the table
//   2×V        variable-column offsets, reverse order      } has variable columns
//   2          number of variable columns V                }
//   ceil(C/8)  null mask, bit n = column number n, 1 = present (Yes/No: 1 = Yes)

inline constexpr size_t kRowColumnCountSize = 2;
inline constexpr size_t kRowFixedAreaOffset = kRowColumnCountSize;
inline constexpr size_t kRowEodSize = 2;
inline constexpr size_t kRowVarOffsetSize = 2;
inline constexpr size_t kRowVarCountSize = 2;
inline constexpr size_t NullMaskSize(size_t column_count) { return (column_count + 7) / 8; }

// ---------------------------------------------------------------------------------------------------------
// Column types and value encodings (FORMAT.md 6). Codes stored in column descriptors.

enum class ColumnType : uint8_t {
  kBoolean = 0x01,   // Yes/No: the null-mask bit, no bytes
  kByte = 0x02,      // 1 byte unsigned
  kInteger = 0x03,   // 2 bytes signed
  kLong = 0x04,      // 4 bytes signed (also AutoNumber)
  kCurrency = 0x05,  // 8 bytes signed, value × 10000
  kSingle = 0x06,    // 4-byte IEEE float
  kDouble = 0x07,    // 8-byte IEEE double
  kDateTime = 0x08,  // 8-byte double, days since 1899-12-30
  kBinary = 0x09,    // variable, raw bytes, at most 255
  kText = 0x0A,      // variable, UCS-2 or compressed, length = 2 × characters
  kOle = 0x0B,       // long value, bytes
  kMemo = 0x0C,      // long value, text
  kGuid = 0x0F,      // Replication ID, 16 bytes
  kNumeric = 0x10,   // Decimal, 17 bytes
};

inline constexpr size_t kBooleanSize = 1;  // descriptor length of a Yes/No column (it takes no row bytes)
inline constexpr size_t kByteSize = 1;
inline constexpr size_t kIntegerSize = 2;
inline constexpr size_t kLongSize = 4;
inline constexpr size_t kCurrencySize = 8;
inline constexpr size_t kSingleSize = 4;
inline constexpr size_t kDoubleSize = 8;
inline constexpr size_t kDateTimeSize = 8;
inline constexpr size_t kGuidSize = 16;
inline constexpr size_t kNumericSize = 1 + 16;  // sign byte + 16-byte magnitude
inline constexpr size_t kMaxTextBytes = 510;    // Text(255)
inline constexpr size_t kMaxBinaryBytes = 255;
inline constexpr int64_t kCurrencyScale = 10000;

// Text compression (FORMAT.md 6.3): a value starting with FF FE alternates between one-byte characters and
// UCS-2 pairs, starting with one-byte characters; a 00 byte switches mode.
inline constexpr uint8_t kCompressedTextMarker[2] = {0xFF, 0xFE};
inline constexpr uint8_t kCompressedTextModeSwitch = 0x00;
inline constexpr size_t kMaxCompressedTextChars = 1024;  // a writer compresses only up to this length

// ---------------------------------------------------------------------------------------------------------
// Long values, Memo and OLE (FORMAT.md 7). The row holds a 12-byte header:
//
//   0  4  length in the low 30 bits; the top two bits give the storage form
//   4  4  row pointer (forms 0x40 and 0x00)
//   8  4  unknown, zero
// Inline values follow the header in the row. A chain row starts with the row pointer of the next piece.

inline constexpr size_t kLongValueLengthOffset = 0;
inline constexpr size_t kLongValuePointerOffset = 4;
inline constexpr size_t kLongValueUnknownOffset = 8;
inline constexpr size_t kLongValueHeaderSize = 12;
inline constexpr uint32_t kLongValueLengthMask = 0x3FFFFFFF;
inline constexpr uint32_t kLongValueFormMask = 0xC0000000;
inline constexpr uint32_t kLongValueInline = 0x80000000;
inline constexpr uint32_t kLongValueSingleRow = 0x40000000;
inline constexpr uint32_t kLongValueChain = 0x00000000;
inline constexpr size_t kLongValueChainPointerSize = 4;
inline constexpr size_t kMaxInlineLongValue = 64;       // longer values go to LVAL pages
inline constexpr size_t kMaxSingleRowLongValue = 4076;  // longer values are chained

// ---------------------------------------------------------------------------------------------------------
// Table definition (TDEF) pages (FORMAT.md 8). Offsets from the start of the first TDEF page.
//
//   0x00  1   page type 0x02
//   0x01  1   0x01
//   0x02  2   free space on this page
//   0x04  4   next TDEF page, 0 if none
//   0x08  4   tdef_len: length of the definition, continuation headers excluded
//   0x0C  4   1625
//   0x10  4   number of rows
//   0x14  4   AutoNumber: last value handed out
//   0x18  4   AutoNumber increment
//   0x1C  4   complex-column counter (ACE only)
//   0x20  8   unused
//   0x28  1   table type: 'N' user, 'S' system
//   0x29  2   max_cols: highest column number + 1 ever used
//   0x2B  2   num_var: variable-index slots ever used
//   0x2D  2   num_cols: columns now
//   0x2F  4   num_idx: logical indexes
//   0x33  4   num_ridx: real indexes
//   0x37  4   row pointer to the owned-pages usage map
//   0x3B  4   row pointer to the free-space usage map
//   0x3F      body: num_ridx × 12 counters, num_cols × 25 column descriptors, num_cols names,
//             num_ridx × 52 real-index descriptors, num_idx × 28 logical-index descriptors, num_idx names,
//             10 bytes per Memo/OLE column, FF FF
// A continuation page has an 8-byte header (02 01, free space, next page) and carries the next
// 4096 − 8 bytes of the definition.

inline constexpr size_t kTdefFreeSpaceOffset = 0x02;
inline constexpr size_t kTdefNextPageOffset = 0x04;
inline constexpr size_t kTdefLengthOffset = 0x08;
inline constexpr size_t kTdefMagicOffset = 0x0C;
inline constexpr uint32_t kTdefMagic = 1625;
inline constexpr size_t kTdefRowCountOffset = 0x10;
inline constexpr size_t kTdefAutoNumberOffset = 0x14;
inline constexpr size_t kTdefAutoNumberIncrementOffset = 0x18;
inline constexpr size_t kTdefComplexColumnsOffset = 0x1C;
inline constexpr size_t kTdefUnusedOffset = 0x20;
inline constexpr size_t kTdefTableTypeOffset = 0x28;
inline constexpr uint8_t kTableTypeUser = 0x4E;    // 'N'
inline constexpr uint8_t kTableTypeSystem = 0x53;  // 'S'
inline constexpr size_t kTdefMaxColumnsOffset = 0x29;
inline constexpr size_t kTdefVarColumnsOffset = 0x2B;
inline constexpr size_t kTdefColumnCountOffset = 0x2D;
inline constexpr size_t kTdefIndexCountOffset = 0x2F;
inline constexpr size_t kTdefRealIndexCountOffset = 0x33;
inline constexpr size_t kTdefOwnedMapOffset = 0x37;
inline constexpr size_t kTdefFreeMapOffset = 0x3B;
inline constexpr size_t kTdefBodyOffset = 0x3F;
inline constexpr size_t kTdefContinuationHeaderSize = 8;  // 02 01, free space (2), next page (4)
inline constexpr size_t kTdefContinuationPayload = kPageSize - kTdefContinuationHeaderSize;
inline constexpr uint16_t kTdefTerminator = 0xFFFF;  // ends the long-value map list
inline constexpr size_t kTdefTerminatorSize = 2;
// Free space of a one-page definition: 4096 − tdef_len − 8, not below 0.
inline constexpr size_t kTdefReserve = 8;

// Real-index counters, 12 bytes each (FORMAT.md 8.2).
inline constexpr size_t kRealIndexCounterSize = 12;
inline constexpr size_t kRealIndexCounterEntriesOffset = 0;   // entries (Access), 0 in ADOX system tables
inline constexpr size_t kRealIndexCounterDistinctOffset = 4;  // distinct keys

// Column descriptor, 25 bytes (FORMAT.md 8.3).
//
//   0   1  type code
//   1   4  1625
//   5   2  column number (null-mask bit)
//   7   2  variable index
//   9   2  column number again (0 in system tables)
//   11  2  Text/Memo: sort-order LCID; Decimal: precision (11), scale (12)
//   13  1  zero
//   14  1  Text/Memo: sort-order version
//   15  1  flags
//   16  1  extra flags: 0x01 = Unicode compression
//   17  4  zero
//   21  2  fixed offset (fixed columns)
//   23  2  length
inline constexpr size_t kColumnDescriptorSize = 25;
inline constexpr size_t kColumnTypeOffset = 0;
inline constexpr size_t kColumnMagicOffset = 1;
inline constexpr size_t kColumnNumberOffset = 5;
inline constexpr size_t kColumnVarIndexOffset = 7;
inline constexpr size_t kColumnNumber2Offset = 9;
inline constexpr size_t kColumnSortOrderOffset = 11;
inline constexpr size_t kColumnPrecisionOffset = 11;
inline constexpr size_t kColumnScaleOffset = 12;
inline constexpr size_t kColumnSortVersionOffset = 14;
inline constexpr size_t kColumnFlagsOffset = 15;
inline constexpr size_t kColumnExtraFlagsOffset = 16;
inline constexpr size_t kColumnFixedOffsetOffset = 21;
inline constexpr size_t kColumnLengthOffset = 23;

inline constexpr uint8_t kColumnFlagFixed = 0x01;
inline constexpr uint8_t kColumnFlagUpdatable = 0x02;
inline constexpr uint8_t kColumnFlagAutoNumber = 0x04;
inline constexpr uint8_t kColumnFlagSystem = 0x10;     // every column of the system tables; meaning unknown
inline constexpr uint8_t kColumnFlagUnknown20 = 0x20;  // MSysObjects.Owner and MSysACEs.SID; meaning unknown
inline constexpr uint8_t kColumnFlagAutoGuid = 0x40;
inline constexpr uint8_t kColumnFlagHyperlink = 0x80;
inline constexpr uint8_t kColumnExtraFlagCompressed = 0x01;

// Real-index descriptor, 52 bytes (FORMAT.md 8.5).
//
//   0   4     1923
//   4   10×3  key columns: column number (2, FF FF = unused) + order (1: 0x01 ascending, 0x00 descending)
//   34  4     row pointer to the index's usage map
//   38  4     root page
//   42  4     unknown (write 0)
//   46  1     index flags
//   47  5     zero
inline constexpr size_t kRealIndexDescriptorSize = 52;
inline constexpr size_t kRealIndexMagicOffset = 0;
inline constexpr uint32_t kRealIndexMagic = 1923;
inline constexpr size_t kRealIndexColumnsOffset = 4;
inline constexpr size_t kRealIndexColumnSlotSize = 3;
inline constexpr uint16_t kRealIndexUnusedColumn = 0xFFFF;
inline constexpr uint8_t kIndexOrderAscending = 0x01;
inline constexpr uint8_t kIndexOrderDescending = 0x00;
inline constexpr size_t kRealIndexUsageMapOffset = 34;
inline constexpr size_t kRealIndexRootPageOffset = 38;
inline constexpr size_t kRealIndexUnknownOffset = 42;
inline constexpr size_t kRealIndexFlagsOffset = 46;

inline constexpr uint8_t kIndexFlagUnique = 0x01;
inline constexpr uint8_t kIndexFlagIgnoreNulls = 0x02;
inline constexpr uint8_t kIndexFlagRequired = 0x08;
inline constexpr uint8_t kIndexFlagJet4 = 0x80;  // set on every index written by Jet 4
inline constexpr uint8_t kIndexFlagsPrimaryKey =
    kIndexFlagJet4 | kIndexFlagRequired | kIndexFlagUnique;  // 0x89

// Logical-index descriptor, 28 bytes (FORMAT.md 8.6).
//
//   0   4  1625
//   4   4  logical index number
//   8   4  real index number
//   12  1  foreign key: 1 primary side, 2 foreign side
//   13  4  foreign key: index number in the other table (−1 when none)
//   17  4  foreign key: TDEF page of the other table
//   21  1  cascade update (04 on non-FK indexes, as Access writes)
//   22  1  cascade delete (04 on non-FK indexes)
//   23  1  index type: 0x01 primary key, 0x02 foreign key, 0x00 other
//   24  4  zero
inline constexpr size_t kLogicalIndexDescriptorSize = 28;
inline constexpr size_t kLogicalIndexMagicOffset = 0;
inline constexpr size_t kLogicalIndexNumberOffset = 4;
inline constexpr size_t kLogicalIndexRealIndexOffset = 8;
inline constexpr size_t kLogicalIndexRelTypeOffset = 12;
inline constexpr size_t kLogicalIndexRelIndexOffset = 13;
inline constexpr size_t kLogicalIndexRelTablePageOffset = 17;
inline constexpr size_t kLogicalIndexCascadeUpdateOffset = 21;
inline constexpr size_t kLogicalIndexCascadeDeleteOffset = 22;
inline constexpr size_t kLogicalIndexTypeOffset = 23;
inline constexpr uint8_t kLogicalIndexNonFkCascade = 0x04;  // what Access writes on non-FK indexes
inline constexpr uint8_t kIndexTypeOther = 0x00;
inline constexpr uint8_t kIndexTypePrimaryKey = 0x01;
inline constexpr uint8_t kIndexTypeForeignKey = 0x02;
inline constexpr uint32_t kNoRelatedIndex = 0xFFFFFFFF;

// Long-value usage-map list, 10 bytes per Memo/OLE column, then FF FF (FORMAT.md 8.7).
//
//   0  2  column number
//   2  4  row pointer of the column's owned-pages map
//   6  4  row pointer of the column's free-space map
inline constexpr size_t kLongValueMapEntrySize = 10;
inline constexpr size_t kLongValueMapColumnOffset = 0;
inline constexpr size_t kLongValueMapOwnedOffset = 2;
inline constexpr size_t kLongValueMapFreeOffset = 6;

// ---------------------------------------------------------------------------------------------------------
// Usage maps (FORMAT.md 9). A usage map is a row on a data page; its first byte gives the type.
//
// Type 0, inline:                       Type 1, reference:
//   0  1  0x00                             0  1    0x01
//   1  4  first page covered (start)      1  4×n  page numbers of type-0x05 bitmap pages (0 = none);
//   5  n  bitmap, bit i = page start + i          pointer k covers pages k × 32736 .. (k+1) × 32736 − 1
// A bitmap page of a reference map: 05 01 00 00, then the bitmap from offset 4.

inline constexpr uint8_t kUsageMapInline = 0x00;
inline constexpr uint8_t kUsageMapReference = 0x01;
inline constexpr size_t kUsageMapTypeOffset = 0;
inline constexpr size_t kUsageMapStartOffset = 1;
inline constexpr size_t kUsageMapBitmapOffset = 5;      // inline maps
inline constexpr size_t kUsageMapReferencesOffset = 1;  // reference maps
inline constexpr size_t kUsageMapInlineRowSize = 69;    // what Access writes for a new map
inline constexpr size_t kUsageMapInlineBitmapSize = kUsageMapInlineRowSize - kUsageMapBitmapOffset;  // 64
inline constexpr size_t kUsageMapBitmapPageBitmapOffset = 4;  // on a type-0x05 page
inline constexpr size_t kUsageMapPagesPerBitmapPage =
    (kPageSize - kUsageMapBitmapPageBitmapOffset) * 8;  // 32736
// What Access writes for a reference map: 0x01 and 17 pointers, 17 × 32736 pages, more than 2 GiB.
inline constexpr size_t kUsageMapReferenceCount = 17;
inline constexpr size_t kUsageMapReferenceRowSize =
    kUsageMapReferencesOffset + kUsageMapReferenceCount * kRowPointerSize;  // 69
static_assert(kUsageMapReferenceCount * kUsageMapPagesPerBitmapPage * kPageSize >= kMaxFileSize);

// Rows of the global free-page map on page 1 (a set bit means the page is free, FORMAT.md 9.3).
inline constexpr uint32_t kGlobalUsageMapRow = 0;
inline constexpr uint32_t kGlobalUsageMapSecondRow = 1;  // always zero; meaning unknown

// ---------------------------------------------------------------------------------------------------------
// Index pages (FORMAT.md 10)
//
//   0x00   1    0x04 leaf / 0x03 node
//   0x01   1    0x01
//   0x02   2    free space: 4096 − 0x1E0 − bytes of entries stored
//   0x04   4    TDEF page of the table
//   0x08   4    unknown, zero
//   0x0C   4    previous page at this level
//   0x10   4    next page at this level
//   0x14   4    tail page (node pages: the right-most child)
//   0x18   2    length of the shared entry prefix
//   0x1A   1    tree level, 0 on leaves
//   0x1B   453  entry-end bitmap over the entry area
//   0x1E0       entries: leaf = key + page (3, big-endian) + row (1); node = child's last entry + child page
//               (4, big-endian)

inline constexpr size_t kIndexFreeSpaceOffset = 0x02;
inline constexpr size_t kIndexOwnerOffset = 0x04;
inline constexpr size_t kIndexUnknownOffset = 0x08;
inline constexpr size_t kIndexPrevPageOffset = 0x0C;
inline constexpr size_t kIndexNextPageOffset = 0x10;
inline constexpr size_t kIndexTailPageOffset = 0x14;
inline constexpr size_t kIndexPrefixLengthOffset = 0x18;
inline constexpr size_t kIndexLevelOffset = 0x1A;
inline constexpr size_t kIndexBitmapOffset = 0x1B;
inline constexpr size_t kIndexBitmapSize = 453;
inline constexpr size_t kIndexEntriesOffset = 0x1E0;
inline constexpr size_t kIndexEntryAreaSize = kPageSize - kIndexEntriesOffset;  // 3616
inline constexpr size_t kIndexEntryRowPointerSize = 3 + 1;                      // page big-endian + row
inline constexpr size_t kIndexEntryChildPageSize = 4;                           // big-endian

// ---------------------------------------------------------------------------------------------------------
// Index keys (FORMAT.md 11)

inline constexpr uint8_t kKeyFlagAscending = 0x7F;
inline constexpr uint8_t kKeyFlagDescending = 0x80;
inline constexpr uint8_t kKeyFlagNullAscending = 0x00;
inline constexpr uint8_t kKeyFlagNullDescending = 0xFF;
inline constexpr uint8_t kKeySignFlip = 0x80;  // XOR-ed into the first byte of integer keys
inline constexpr uint8_t kKeyTextEnd[2] = {0x01, 0x00};
inline constexpr uint8_t kKeyBooleanYes = 0x00;  // ascending; descending inverts
inline constexpr uint8_t kKeyBooleanNo = 0xFF;
inline constexpr size_t kMaxKeyTextChars = 255;

// ---------------------------------------------------------------------------------------------------------
// System tables (FORMAT.md 12)

inline constexpr char kMSysObjects[] = "MSysObjects";
inline constexpr char kMSysACEs[] = "MSysACEs";
inline constexpr char kMSysQueries[] = "MSysQueries";
inline constexpr char kMSysRelationships[] = "MSysRelationships";
inline constexpr char kSystemTablePrefix[] = "MSys";

// MSysObjects column names.
inline constexpr char kObjectsId[] = "Id";
inline constexpr char kObjectsParentId[] = "ParentId";
inline constexpr char kObjectsName[] = "Name";
inline constexpr char kObjectsType[] = "Type";
inline constexpr char kObjectsDateCreate[] = "DateCreate";
inline constexpr char kObjectsDateUpdate[] = "DateUpdate";
inline constexpr char kObjectsOwner[] = "Owner";
inline constexpr char kObjectsFlags[] = "Flags";

// MSysObjects.Type.
inline constexpr int16_t kObjectTypeTable = 1;
inline constexpr int16_t kObjectTypeDatabase = 2;
inline constexpr int16_t kObjectTypeContainer = 3;
inline constexpr int16_t kObjectTypeLinkedOdbc = 4;
inline constexpr int16_t kObjectTypeQuery = 5;
inline constexpr int16_t kObjectTypeLinked = 6;
inline constexpr int16_t kObjectTypeRelationship = 8;

// MSysObjects.Id and ParentId of the containers.
inline constexpr uint32_t kTopContainerId = 0x0F000000;
inline constexpr uint32_t kTablesContainerId = 0x0F000001;
inline constexpr uint32_t kDatabasesContainerId = 0x0F000002;
inline constexpr uint32_t kRelationshipsContainerId = 0x0F000003;
inline constexpr uint32_t kMSysDbId = 0x10000000;

// MSysObjects.Flags: readers that list user tables skip rows with either bit.
inline constexpr uint32_t kObjectFlagSystem = 0x80000000;
inline constexpr uint32_t kObjectFlagSystem2 = 0x00000002;
inline constexpr uint32_t kObjectFlagHidden = 0x00000008;
inline constexpr uint32_t kObjectFlagsSystemMask = kObjectFlagSystem | kObjectFlagSystem2;

// MSysACEs column names.
inline constexpr char kAcesObjectId[] = "ObjectId";
inline constexpr char kAcesSid[] = "SID";
inline constexpr char kAcesAcm[] = "ACM";
inline constexpr char kAcesInheritable[] = "FInheritable";

}  // namespace quillark::jet

#endif  // QUILLARK_JET_FORMAT_H_
