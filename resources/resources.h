// The window's own pictures, compiled into the program: the eight button pictures (bnInstallNormal,
// bnInstallHover, bnInstallActive, bnInstallDisable and the same four of bnClose), the error picture
// MasterError and the window icon "icon". Each is a PNG file with an alpha channel; scripts/make_resources.sh
// draws them.
#ifndef QUILLARK_RESOURCES_RESOURCES_H_
#define QUILLARK_RESOURCES_RESOURCES_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace quillark {

// The bytes of the picture of that name; empty for a name that is not one of ours.
std::span<const uint8_t> Resource(std::string_view name);

}  // namespace quillark

#endif  // QUILLARK_RESOURCES_RESOURCES_H_
