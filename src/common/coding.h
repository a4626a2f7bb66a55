// Fixed-width integers in the byte orders of our file formats. Jet 4 and ZIP are little-endian; Jet's index
// keys and the row pointers inside index entries are big-endian, so every helper names its byte order.
// None of them checks bounds: the caller has checked that the bytes are there.
#ifndef QUILLARK_COMMON_CODING_H_
#define QUILLARK_COMMON_CODING_H_

#include <cstdint>
#include <string>

namespace quillark {

inline uint16_t DecodeFixed16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t DecodeFixed24LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
}

inline uint32_t DecodeFixed32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t DecodeFixed64LE(const uint8_t* p) {
  return static_cast<uint64_t>(DecodeFixed32LE(p)) | (static_cast<uint64_t>(DecodeFixed32LE(p + 4)) << 32);
}

inline uint32_t DecodeFixed24BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | static_cast<uint32_t>(p[2]);
}

inline uint32_t DecodeFixed32BE(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

inline void EncodeFixed16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void EncodeFixed24LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

inline void EncodeFixed32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline void EncodeFixed64LE(uint8_t* p, uint64_t v) {
  EncodeFixed32LE(p, static_cast<uint32_t>(v));
  EncodeFixed32LE(p + 4, static_cast<uint32_t>(v >> 32));
}

inline void EncodeFixed24BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 16);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v);
}

inline void EncodeFixed32BE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Appending forms, for builders that grow a std::string of bytes.
inline void PutFixed16LE(std::string* dst, uint16_t v) {
  uint8_t b[2];
  EncodeFixed16LE(b, v);
  dst->append(reinterpret_cast<const char*>(b), sizeof b);
}

inline void PutFixed32LE(std::string* dst, uint32_t v) {
  uint8_t b[4];
  EncodeFixed32LE(b, v);
  dst->append(reinterpret_cast<const char*>(b), sizeof b);
}

}  // namespace quillark

#endif  // QUILLARK_COMMON_CODING_H_
