// The database file as an array of 4096-byte pages (FORMAT.md 1), read through a small page cache.
//
// The file is opened shared: no lock is taken, so other programs may open it at the same time, as the
// engine's shared mode allows. Writes go straight to the file (write-through) and replace the cached copy,
// so every later read sees them.
#ifndef QUILLARK_JET_PAGE_FILE_H_
#define QUILLARK_JET_PAGE_FILE_H_

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>

#include "jet/format.h"

namespace quillark::jet {

enum class OpenMode { kReadOnly, kReadWrite };

using Page = std::array<uint8_t, kPageSize>;
// A page stays valid as long as the reference is held, even after the cache dropped or replaced it.
using PageRef = std::shared_ptr<const Page>;

class PageFile {
 public:
  // Opens an existing database file. Throws quillark::Error: kNotFound when there is no such file, kIo when
  // it cannot be opened, kCorrupt when it is empty, not a whole number of pages or larger than 2 GiB.
  static std::unique_ptr<PageFile> Open(const std::string& path, OpenMode mode);
  // Creates a new, empty file for writing; fails (kIo) when the file exists already.
  static std::unique_ptr<PageFile> Create(const std::string& path);

  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile();  // closes the file

  const std::string& path() const { return path_; }
  uint32_t page_count() const { return page_count_; }
  bool writable() const { return mode_ == OpenMode::kReadWrite; }

  // Returns page `number`. Throws kCorrupt when the page lies past the end of the file, kIo on a read error.
  PageRef ReadPage(uint32_t number) const;

  // Overwrites page `number` (< page_count()). REQUIRES: bytes.size() == kPageSize. Throws kInvalidArgument
  // when the file is open read-only, kIo on a write error.
  void WritePage(uint32_t number, std::span<const uint8_t> bytes);
  // Adds a page at the end of the file and returns its number. Same requirements and errors as WritePage.
  uint32_t AppendPage(std::span<const uint8_t> bytes);
  // Flushes written pages to the disk (fsync). Throws kIo.
  void Sync();

  // The cache holds this many pages (4 KiB each).
  static constexpr size_t kCachePages = 1024;

 private:
  PageFile(std::string path, int fd, OpenMode mode, uint32_t page_count);
  void Store(uint32_t number, std::shared_ptr<Page> page) const;
  void CheckWritable(std::span<const uint8_t> bytes) const;
  void WriteAt(uint32_t number, std::span<const uint8_t> bytes);

  std::string path_;
  int fd_;
  OpenMode mode_;
  uint32_t page_count_;

  // Least recently used first; the map points into the list.
  struct Entry {
    uint32_t number;
    std::shared_ptr<Page> page;
  };
  mutable std::list<Entry> lru_;
  mutable std::unordered_map<uint32_t, std::list<Entry>::iterator> cache_;
};

}  // namespace quillark::jet

#endif  // QUILLARK_JET_PAGE_FILE_H_
