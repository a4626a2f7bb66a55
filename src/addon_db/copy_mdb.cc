// The merge driver: builds the destination add-on database from the package's database and the previous one.
#include <exception>

#include "addon_db/merge.h"
#include "addon_db/schema.h"
#include "platform/sys/sysutils.h"
#include "window/main.h"

namespace quillark {

namespace {

// Brings back a pair that an earlier successful call destroyed, so that a second call cannot reach a missing
// component.
void EnsurePair(TForm1& form, std::unique_ptr<TADOConnection>& connection, const char* connection_name,
                std::unique_ptr<TADOTable>& table, const char* table_name) {
  if (!connection) {
    connection = std::make_unique<TADOConnection>(&form, connection_name);
    connection->SetLoginPrompt(false);
  }
  if (!table) table = std::make_unique<TADOTable>(&form, table_name);
}

void Connect(TADOConnection& connection, const std::string& data_source) {
  connection.SetConnectionString(data_source);
  connection.SetLoginPrompt(false);
  connection.SetConnected(true);
}

}  // namespace

bool TForm1::CopyMdb(const std::string& nw, const std::string& od, const std::string& dn) {
  bool result = false;
  if (!FileExists(dn)) {
    info(2, "Brak pliku docelowego. Tworzymy nowy.");
    if (!MDBCreate(dn)) {
      info(1, "Błąd tworzenia pliku docelowego: " + dn);
      return false;
    }
  }
  if (!FileExists(nw)) {
    info(1, "Brak pliku: " + nw);
    return false;
  }
  info(2, "Znaleniono oba istniejące pliki z dazą danych.");

  EnsurePair(*this, DNconnection, "DNconnection", DNTable, "DNTable");
  EnsurePair(*this, ODConnection, "ODConnection", ODTable, "ODTable");
  EnsurePair(*this, NWconnection, "NWconnection", NWTable, "NWTable");
  CopyMdbValues& v = copyMdbValues();
  v = CopyMdbValues{};
  v.od = od;
  try {
    info(2, "Tworzymy połączenie do " + dn);
    v.DNDataSource = AddonConnectionString(dn);
    Connect(*DNconnection, v.DNDataSource);
    if (FileExists(od)) {
      info(2, "Tworzymy połączenie do " + od);
      v.ODDataSource = AddonConnectionString(od);
      Connect(*ODConnection, v.ODDataSource);
    }
    info(2, "Tworzymy połączenie do " + nw);
    v.NWDataSource = AddonConnectionString(nw);
    Connect(*NWconnection, v.NWDataSource);

    mergeInfoProducent();
    mergeDodatki();
    info(2, "Poprawnie przeniesiono dane.");

    DNconnection->SetConnected(false);
    NWconnection->SetConnected(false);
    DNTable.reset();
    NWTable.reset();
    DNconnection.reset();
    NWconnection.reset();
    // Closed in any case, so the file is let go even if it vanished during the merge.
    ODTable->Close();
    ODConnection->SetConnected(false);
    if (FileExists(od)) {
      ODTable.reset();
      ODConnection.reset();
    }
    result = true;
  } catch (const std::exception& e) {
    info(1, e.what());
    for (TADOTable* t : {DNTable.get(), NWTable.get(), ODTable.get()}) {
      if (t) t->Close();
    }
    for (TADOConnection* c : {DNconnection.get(), NWconnection.get(), ODConnection.get()}) {
      if (c) c->SetConnected(false);
    }
    if (FileExists(dn)) DeleteFile(dn);
  }
  return result;
}

}  // namespace quillark
