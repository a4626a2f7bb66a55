// The add-on database's schema and its creation through the catalogue objects.
#include "addon_db/schema.h"

#include <exception>

#include "platform/ado/connection_string.h"
#include "platform/sys/sysutils.h"
#include "window/main.h"

namespace quillark {

// The name, ADO type and defined size of each column, in the order createTableProducent appends
// them.
const std::array<AddonColumn, 9> kInfoProducentColumns = {{
    {"Producent", adVarWChar, 50},
    {"Nazwa", adVarWChar, 50},
    {"Ulica", adVarWChar, 50},
    {"Miasto", adVarWChar, 50},
    {"kod", adVarWChar, 10},
    {"Tel", adVarWChar, 50},
    {"Fax", adVarWChar, 50},
    {"e_mail", adVarWChar, 50},
    {"osoba", adVarWChar, 50},
}};

// ID must stay first: createTableDodatki takes front() as the primary-key column and appends the
// rest from index 1.
const std::array<AddonColumn, 27> kDodatkiColumns = {{
    {"ID", adInteger, kNoSize},
    {"Producent", adVarWChar, 30},
    {"Grupa", adVarWChar, 30},
    {"Typ", adVarWChar, 30},
    {"Nazwa", adVarWChar, 100},
    {"JPG", adVarWChar, 30},
    {"Kod_Producenta", adVarWChar, 30},
    {"Dodatek_wst", adBoolean, 0},
    {"Kod_Wstawiania", adVarWChar, 3},
    {"Kolor", adVarWChar, 30},
    {"DWG", adVarWChar, 30},
    {"Wysokosc", adVarWChar, 10},
    {"Opis_Produktu", adVarWChar, 255},
    {"Kod_Dodatku1", adVarWChar, 30},
    {"Kod_Dodatku2", adVarWChar, 30},
    {"Kod_Dodatku3", adVarWChar, 30},
    {"Kod_Dodatku4", adVarWChar, 30},
    {"Opis_Koloru", adVarWChar, 255},
    {"cena", adVarWChar, 50},
    {"vat", adVarWChar, 50},
    {"marza", adVarWChar, 50},
    {"upust", adVarWChar, 50},
    {"kolorystyka", adVarWChar, 50},
    {"wymiar X", adVarWChar, 50},
    {"wymiar Y", adVarWChar, 50},
    {"wymiar Z", adVarWChar, 50},
    {"typ_standardowy", adVarWChar, 250},
}};

namespace {

// Shared by the catalogue's create string and by AddonConnectionString, so both name the same
// provider.
constexpr const char* kProvider = "Provider=Microsoft.Jet.OLEDB.4.0;";

}  // namespace

std::string AddonConnectionString(const std::string& path) {
  return std::string(kProvider) + "Data Source=" + QuoteConnectionValue(path) +
         ";Mode=ReadWrite|Share Deny None;Persist Security Info=False;";
}

// The column is tied to mdbBase, so mdbBase must already hold the catalogue when this is called.
// MDBCreate sets it before appending any table.
OleVariant TForm1::createCol(const std::string& Name, int32_t Typ, int32_t Size) {
  OleVariant col = CreateOleObject("ADOX.Column");
  AdoxColumn& c = col.As<AdoxColumn>();
  c.SetParentCatalog(mdbBase);
  c.SetName(Name);
  c.SetType(Typ);
  c.SetDefinedSize(Size);
  return col;
}

// Every column comes from createCol, in the order of kInfoProducentColumns.
OleVariant TForm1::createTableProducent() {
  OleVariant tbl = CreateOleObject("ADOX.Table");
  AdoxTable& t = tbl.As<AdoxTable>();
  t.SetName("info_producent");
  for (const AddonColumn& c : kInfoProducentColumns) t.Columns().Append(createCol(c.name, c.type, c.size));
  return tbl;
}

OleVariant TForm1::createTableDodatki() {
  OleVariant tbl = CreateOleObject("ADOX.Table");
  AdoxTable& t = tbl.As<AdoxTable>();
  t.SetName("Dodatki");

  // ID is made here rather than by createCol: it gets no defined size.
  const AddonColumn& id = kDodatkiColumns.front();
  OleVariant col = CreateOleObject("ADOX.Column");
  AdoxColumn& c = col.As<AdoxColumn>();
  c.SetParentCatalog(mdbBase);
  c.SetName(id.name);
  c.SetType(id.type);
  t.Columns().Append(col);

  // A primary key named "Primary" over the ID column alone, attached to the table before its other
  // columns are appended.
  OleVariant key = CreateOleObject("ADOX.Key");
  AdoxKey& k = key.As<AdoxKey>();
  k.SetName("Primary");
  k.SetType(adKeyPrimary);
  k.Columns().Append(id.name);
  t.Keys().Append(key);

  // The loop starts at 1 because ID, entry 0, has already been added with its key.
  for (size_t i = 1; i < kDodatkiColumns.size(); ++i) {
    const AddonColumn& d = kDodatkiColumns[i];
    t.Columns().Append(createCol(d.name, d.type, d.size));
  }
  return tbl;
}

// Builds a new, empty add-on database at Name with both tables. It returns true only when every
// step succeeded. An existing file is deleted first; a failed delete is only logged, and creation
// is still attempted.
bool TForm1::MDBCreate(const std::string& Name) {
  bool result = false;
  if (FileExists(Name)) {
    info(2, "Znaleniono istniejący plik z dazą danych.");
    if (DeleteFile(Name)) {
      info(2, "Usunięto istniejący plik z dazą danych.");
    } else {
      info(1, "Błąd kasowania istniejącego pliku z dazą danych.");
    }
  }
  try {
    info(2, "Tworzenie pliku bazy danych.");
    // Assigned before any table is built, because createCol reads mdbBase for each column's parent
    // catalogue.
    mdbBase = CreateOleObject("ADOX.Catalog");
    AdoxCatalog& catalog = mdbBase.As<AdoxCatalog>();
    // The path is quoted (unlike a plain join) so that a ";" or a quote in it cannot change the string.
    catalog.Create(std::string(kProvider) + "Jet OLEDB:Engine Type=5;Data Source=" + QuoteConnectionValue(Name));
    // The connection is opened on the file that was just created, with the same string any later
    // open of it uses.
    catalog.SetActiveConnection(AddonConnectionString(Name));
    info(2, "Tworzenie tabeli `info_roducent`");
    catalog.Tables().Append(createTableProducent());
    info(2, "Tworzenie tabeli `Dodatki`");
    catalog.Tables().Append(createTableDodatki());
    info(2, "Utworzono pustą bazę danych.");
    result = true;
  } catch (const std::exception& e) {
    // Any failure in creation or in building a table ends here. The file is removed when it
    // exists, and false is returned.
    info(1, std::string("[Błąd tworzenia bazy danych MDB.] ") + e.what());
    if (FileExists(Name)) {
      // The catalogue holds the file open; let go of it before the file goes.
      mdbBase = OleVariant::Null();
      if (DeleteFile(Name)) {
        info(1, "Usunięto błędnie utworzony plik z dazą danych.");
      } else {
        info(1, "Błąd kasowania błędnie utworzonego pliku z bazą danych.");
      }
    }
  }
  // The catalogue is released on the success path too, so the file is not held open after return.
  mdbBase = OleVariant::Null();
  return result;
}

}  // namespace quillark
