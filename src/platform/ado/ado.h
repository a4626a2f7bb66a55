// Database components of the window: a connection to a Jet database, a table opened by name, and the
// automation variant that holds a catalogue object or Null. Placeholders for now; the database layer fills them.
#ifndef QUILLARK_PLATFORM_ADO_ADO_H_
#define QUILLARK_PLATFORM_ADO_ADO_H_

#include <memory>
#include <string>

#include "platform/vcl/control.h"

namespace quillark {

// A variant that holds a reference to an automation object, or Null.
class OleVariant {
 public:
  OleVariant() = default;
  bool IsNull() const { return object_ == nullptr; }
  void Clear() { object_.reset(); }

 private:
  std::shared_ptr<void> object_;
};

class TADOConnection : public TComponent {
 public:
  TADOConnection(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

  bool LoginPrompt() const { return login_prompt_; }
  void SetLoginPrompt(bool v) { login_prompt_ = v; }

 private:
  bool login_prompt_ = true;
};

class TADOTable : public TComponent {
 public:
  TADOTable(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}
};

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_ADO_H_
