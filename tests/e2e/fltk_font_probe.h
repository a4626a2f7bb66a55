// What the test build tells about the fonts the real window draws with.
#ifndef QUILLARK_TESTS_E2E_FLTK_FONT_PROBE_H_
#define QUILLARK_TESTS_E2E_FLTK_FONT_PROBE_H_

#include <string>

#include "platform/vcl/vcl_types.h"

namespace quillark::e2e {

// The width in pixels, rounded up, that the FLTK layer gives `text` in `font`.
int TextWidth(const TFont& font, const std::string& text);

}  // namespace quillark::e2e

#endif  // QUILLARK_TESTS_E2E_FLTK_FONT_PROBE_H_
