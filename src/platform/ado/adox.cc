/*
 * Turns catalogue objects into engine calls. CreateOleObject makes the objects by class name.
 * AdoxTables::Append converts a table, with its columns and keys, into a jet::TableSpec and asks
 * the catalogue's connected database to create it. The catalogue must be connected through Create
 * or SetActiveConnection before any table is appended. Engine errors come back with the file's
 * data source in front.
 */
#include "platform/ado/adox.h"

#include "jet/database.h"
#include "platform/ado/jet_provider.h"

namespace quillark {

namespace {

// The hook is a function-local static, so it exists before any test sets it; an empty function
// means there is no hook.
std::function<void(const std::string&)>& TableAppendHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

jet::ColumnSpec ToColumnSpec(const AdoxColumn& c, const std::string& context) {
  jet::ColumnSpec spec;
  spec.name = c.Name();
  switch (c.Type()) {
    case adInteger:
      spec.type = jet::ColumnType::kLong;
      break;
    case adBoolean:
      spec.type = jet::ColumnType::kBoolean;
      break;
    case adVarWChar:
      spec.type = jet::ColumnType::kText;
      // The size is checked here so that the message names the column. The default DefinedSize of
      // 0 is rejected, so every text column needs its size set.
      if (c.DefinedSize() < 1 || c.DefinedSize() > 255) {
        throw MakeError(ErrorKind::kInvalidArgument, context + ", column " + c.Name(),
                        "text size " + std::to_string(c.DefinedSize()) + " outside 1-255");
      }
      spec.size = static_cast<uint16_t>(c.DefinedSize());
      break;
    default:
      throw MakeError(ErrorKind::kUnsupported, context + ", column " + c.Name(),
                      "data type " + std::to_string(c.Type()) + " is not supported");
  }
  return spec;
}

}  // namespace

OleVariant CreateOleObject(const std::string& class_name) {
  if (class_name == AdoxCatalog::kClassName) return OleVariant(std::make_shared<AdoxCatalog>());
  if (class_name == AdoxTable::kClassName) return OleVariant(std::make_shared<AdoxTable>());
  if (class_name == AdoxColumn::kClassName) return OleVariant(std::make_shared<AdoxColumn>());
  if (class_name == AdoxKey::kClassName) return OleVariant(std::make_shared<AdoxKey>());
  throw MakeError(ErrorKind::kInvalidArgument, "CreateOleObject", "unknown class \"" + class_name + "\"");
}

void SetTableAppendHookForTesting(std::function<void(const std::string& table)> hook) {
  TableAppendHook() = std::move(hook);
}

AdoxCatalog::~AdoxCatalog() = default;

void AdoxCatalog::Create(const std::string& creation_string) { db_ = CreateJet(creation_string); }

void AdoxCatalog::SetActiveConnection(const std::string& connection_string) {
  db_ = ConnectJet(connection_string);
}

void AdoxTables::Append(const OleVariant& item) {
  AdoxTable& table = item.As<AdoxTable>();
  const std::string context = "table " + table.Name();
  SharedDatabase* db = catalog_->database();
  // This is thrown outside the try block because there is no database whose name could be put in
  // front of the message.
  if (!db) throw MakeError(ErrorKind::kInvalidArgument, context, "the catalogue is not connected to a database");
  try {
    jet::TableSpec spec;
    spec.name = table.Name();
    for (const OleVariant& c : table.Columns().items()) spec.columns.push_back(ToColumnSpec(c.As<AdoxColumn>(), context));
    for (const OleVariant& k : table.Keys().items()) {
      AdoxKey& key = k.As<AdoxKey>();
      if (key.Type() != adKeyPrimary) {
        throw MakeError(ErrorKind::kUnsupported, context + ", key " + key.Name(),
                        "key type " + std::to_string(key.Type()) + " is not supported");
      }
      // Rejects a key over zero columns or over several columns. Also rejects a second primary key
      // once the first has filled spec.primary_key.
      if (key.Columns().names().size() != 1 || spec.primary_key) {
        throw MakeError(ErrorKind::kUnsupported, context + ", key " + key.Name(),
                        "only one primary key over one column is supported");
      }
      spec.primary_key = jet::PrimaryKeySpec{key.Name(), key.Columns().names().front()};
    }
    // Runs after the whole definition has been checked and before the engine writes, so a throwing
    // hook is annotated the same way as an engine refusal.
    if (TableAppendHook()) TableAppendHook()(table.Name());
    db->db().CreateTable(spec);
  } catch (const Error& e) {
    throw db->Annotate(e);
  }
}

}  // namespace quillark
