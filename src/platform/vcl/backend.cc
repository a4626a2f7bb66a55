#include "platform/vcl/backend.h"

#include "platform/vcl/fake_backend.h"

namespace quillark {

namespace {

Backend* current = nullptr;

}  // namespace

void SetBackend(Backend* backend) { current = backend; }

Backend& GetBackend() {
  if (current != nullptr) return *current;
  // Components built before any backend is chosen (and tests that do not care) talk to this one. Never
  // destroyed, for the same reason as the list of live forms: a form alive at exit stops its timer here.
  static auto* silent = new FakeBackend;
  return *silent;
}

TColor ColorToRGB(TColor color) {
  if ((static_cast<uint32_t>(color) & 0xFF000000u) != 0xFF000000u) return color;
  switch (static_cast<uint32_t>(color) & 0xFFu) {
    case 0x05:  // window background
      return clWhite;
    case 0x08:  // window text
      return clBlack;
    case 0x0F:  // button face
      return 0xF0F0F0;
    default:
      return clBlack;
  }
}

}  // namespace quillark
