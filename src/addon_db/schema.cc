#include "window/main.h"

namespace quillark {

OleVariant TForm1::createCol(const std::string& /*Name*/, int32_t /*Typ*/, int32_t /*Size*/) { return {}; }
OleVariant TForm1::createTableDodatki() { return {}; }
OleVariant TForm1::createTableProducent() { return {}; }
bool TForm1::MDBCreate(const std::string& /*Name*/) { return false; }

}  // namespace quillark
