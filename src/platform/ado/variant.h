// Field values of the database components: Null or a value with its type, as the engine reads and writes them.
#ifndef QUILLARK_PLATFORM_ADO_VARIANT_H_
#define QUILLARK_PLATFORM_ADO_VARIANT_H_

#include <string>

#include "jet/value.h"

namespace quillark {

using Variant = jet::Value;

inline bool VarIsNull(const Variant& v) { return v.is_null(); }

// A value as text: Null as empty text, integers as decimal digits ("-" before a negative one), Yes/No as
// "True" or "False", text as it is; floating values in their shortest exact form.
std::string VarToStr(const Variant& v);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_VARIANT_H_
