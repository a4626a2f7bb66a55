// The catalogue objects that describe and create a database: a catalogue, tables, columns and keys, created by
// class name ("ADOX.Catalog", "ADOX.Table", "ADOX.Column", "ADOX.Key") and held in an automation variant that
// may also hold Null. A variant shares its object; the object goes when the last variant holding it lets go.
//
// Only what creating a Jet 4 database with Long Integer, Yes/No and Text columns and a one-column primary key
// needs is here; the catalogue writes each table into the file when it is appended.
#ifndef QUILLARK_PLATFORM_ADO_ADOX_H_
#define QUILLARK_PLATFORM_ADO_ADOX_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/error.h"

namespace quillark {

// Published ADO codes.
inline constexpr int32_t adInteger = 3;     // data type: 32-bit signed integer
inline constexpr int32_t adBoolean = 11;    // data type: Yes/No
inline constexpr int32_t adVarWChar = 202;  // data type: Unicode text of at most DefinedSize characters
inline constexpr int32_t adKeyPrimary = 1;  // key type: primary key

class SharedDatabase;

// An automation object.
class OleObject {
 public:
  virtual ~OleObject() = default;
  virtual const char* ClassName() const = 0;
};

// Empty (never assigned), Null, or a reference to an automation object.
class OleVariant {
 public:
  OleVariant() = default;
  explicit OleVariant(std::shared_ptr<OleObject> object) : state_(kObject), object_(std::move(object)) {}
  static OleVariant Null() {
    OleVariant v;
    v.state_ = kNull;
    return v;
  }

  bool IsEmpty() const { return state_ == kEmpty; }
  bool IsNull() const { return state_ == kNull; }
  bool IsObject() const { return state_ == kObject; }

  // The object as the class T. Throws Error(kInvalidArgument) when the variant holds no object of that class.
  template <class T>
  T& As() const {
    T* p = dynamic_cast<T*>(object_.get());
    if (!p) {
      throw MakeError(ErrorKind::kInvalidArgument, "automation variant",
                      std::string("holds no ") + T::kClassName + " object");
    }
    return *p;
  }

 private:
  enum State { kEmpty, kNull, kObject };
  State state_ = kEmpty;
  std::shared_ptr<OleObject> object_;
};

// A new object of the named class. Throws Error(kInvalidArgument) for a class name it does not know.
OleVariant CreateOleObject(const std::string& class_name);

class AdoxColumn : public OleObject {
 public:
  static constexpr const char* kClassName = "ADOX.Column";
  const char* ClassName() const override { return kClassName; }

  const OleVariant& ParentCatalog() const { return parent_catalog_; }
  void SetParentCatalog(const OleVariant& catalog) { parent_catalog_ = catalog; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int32_t Type() const { return type_; }
  void SetType(int32_t type) { type_ = type; }
  int32_t DefinedSize() const { return defined_size_; }
  void SetDefinedSize(int32_t size) { defined_size_ = size; }

 private:
  OleVariant parent_catalog_;
  std::string name_;
  int32_t type_ = adVarWChar;
  int32_t defined_size_ = 0;
};

// The column names of a key.
class AdoxKeyColumns {
 public:
  void Append(const std::string& column_name) { names_.push_back(column_name); }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::vector<std::string> names_;
};

class AdoxKey : public OleObject {
 public:
  static constexpr const char* kClassName = "ADOX.Key";
  const char* ClassName() const override { return kClassName; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  int32_t Type() const { return type_; }
  void SetType(int32_t type) { type_ = type; }
  AdoxKeyColumns& Columns() { return columns_; }

 private:
  std::string name_;
  int32_t type_ = adKeyPrimary;
  AdoxKeyColumns columns_;
};

// A list of objects of one class, as a table's Columns or Keys.
template <class T>
class AdoxCollection {
 public:
  // Throws Error(kInvalidArgument) when `item` holds no object of the class.
  void Append(const OleVariant& item) {
    item.As<T>();
    items_.push_back(item);
  }
  const std::vector<OleVariant>& items() const { return items_; }

 private:
  std::vector<OleVariant> items_;
};

class AdoxTable : public OleObject {
 public:
  static constexpr const char* kClassName = "ADOX.Table";
  const char* ClassName() const override { return kClassName; }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  AdoxCollection<AdoxColumn>& Columns() { return columns_; }
  AdoxCollection<AdoxKey>& Keys() { return keys_; }

 private:
  std::string name_;
  AdoxCollection<AdoxColumn> columns_;
  AdoxCollection<AdoxKey> keys_;
};

class AdoxCatalog;

// The tables of a catalogue; appending one writes it into the catalogue's database.
class AdoxTables {
 public:
  explicit AdoxTables(AdoxCatalog* catalog) : catalog_(catalog) {}
  // Writes the table, its columns and its key into the file. Throws Error naming the file, table and column:
  // kInvalidArgument when the catalogue is not connected or the engine refuses the definition (a text size
  // outside 1-255, a name taken), kUnsupported for a data type or key this layer does not write.
  void Append(const OleVariant& table);

 private:
  AdoxCatalog* catalog_;
};

class AdoxCatalog : public OleObject {
 public:
  static constexpr const char* kClassName = "ADOX.Catalog";
  const char* ClassName() const override { return kClassName; }

  AdoxCatalog() : tables_(this) {}
  ~AdoxCatalog() override;

  // Creates a new, empty database file as the creation string says (CreateJet) and connects the catalogue to
  // it. Throws as CreateJet.
  void Create(const std::string& creation_string);
  // Connects the catalogue to the database the connection string names (ConnectJet), letting go of the one it
  // held. Throws as ConnectJet.
  void SetActiveConnection(const std::string& connection_string);
  AdoxTables& Tables() { return tables_; }

  // The connected database, or null.
  SharedDatabase* database() const { return db_.get(); }

 private:
  std::shared_ptr<SharedDatabase> db_;
  AdoxTables tables_;
};

// For tests: when set, called with the table's name before Tables.Append writes a table; it may throw, as the
// engine does when it refuses a definition. Pass an empty function to remove it.
void SetTableAppendHookForTesting(std::function<void(const std::string& table)> hook);

}  // namespace quillark

#endif  // QUILLARK_PLATFORM_ADO_ADOX_H_
