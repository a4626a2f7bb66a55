// The window object: its components as the form resource lays them out, the log, the creation handler, the
// centring and the Close handler. The module-level values the other operations share live here too.
#include "window/main.h"

#include <array>
#include <string_view>

#include "platform/picture/png_image.h"
#include "platform/sys/sysutils.h"
#include "resources/resources.h"

namespace quillark {

TForm1* Form1 = nullptr;
bool pack = false;
bool destination = false;
std::string sourceZip;
std::string filePackageZip;
std::string fileModelsZip;
std::string fileMaterialsZip;
std::string packageName;
int32_t log_level = 0;

namespace {

// First parameters (lowered) that turn on debug mode; compared as a whole.
constexpr std::array<std::string_view, 4> kDebugSwitches = {"/d", "/debug", "d", "debug"};

// The filled colour the resource gives the gauge; FormCreate replaces it, so it is never seen.
constexpr TColor kResourceGaugeColor = 0x0050B0;  // dark orange
constexpr TColor kGaugeColor = 0x1D94F7;          // red 247, green 148, blue 29

// The picture of that name compiled into the program, as the form resource carries it.
void LoadResourcePicture(TImage& picture) {
  TPngImage png;
  png.LoadFromBytes(Resource(picture.Name()), picture.Name());
  picture.Picture().Assign(png);
}

void PlaceButtonPicture(TImage& picture, int left, TCursor cursor) {
  picture.SetBounds(left, 527, 151, 50);
  picture.SetAnchors(akRight | akBottom);
  picture.SetVisible(false);
  picture.SetCursor(cursor);
}

}  // namespace

TForm1::TForm1()
    : TForm("Form1"),
      Edit1(this, "Edit1"),
      StaticText1(this, "StaticText1"),
      infoBox(this, "infoBox"),
      InfoLabel(this, "InfoLabel"),
      BG(this, "BG"),
      ActivityIndicator(this, "ActivityIndicator"),
      Timer1(this, "Timer1"),
      bnCloseDisable(this, "bnCloseDisable"),
      bnCloseActive(this, "bnCloseActive"),
      bnCloseHover(this, "bnCloseHover"),
      bnCloseNormal(this, "bnCloseNormal"),
      bnInstallActive(this, "bnInstallActive"),
      bnInstallDisable(this, "bnInstallDisable"),
      bnInstallHover(this, "bnInstallHover"),
      bnInstallNormal(this, "bnInstallNormal"),
      gauge(this, "gauge"),
      NWconnection(std::make_unique<TADOConnection>(this, "NWconnection")),
      NWTable(std::make_unique<TADOTable>(this, "NWTable")),
      DNconnection(std::make_unique<TADOConnection>(this, "DNconnection")),
      DNTable(std::make_unique<TADOTable>(this, "DNTable")),
      ODConnection(std::make_unique<TADOConnection>(this, "ODConnection")),
      ODTable(std::make_unique<TADOTable>(this, "ODTable")),
      MasterError(this, "MasterError") {
  // The window: no frame, white see-through until start-up makes it opaque.
  SetBorderStyle(bsNone);
  SetClientWidth(1040);
  SetClientHeight(585);
  SetColor(clWindow);
  SetTransparentColorValue(clWhite);
  SetTransparentColor(true);
  SetCaption("Instalator bibliotek CAD");

  Edit1.SetBounds(105, 408, 383, 19);
  Edit1.SetAnchors(akLeft | akRight | akBottom);
  Edit1.SetVisible(false);
  Edit1.SetTextHint("Miejsce instalacji oprogramowania CAD");
  Edit1.SetText("C:\\Program Files\\CadFenwright v. 2.0\\");  // the resource's sample, before OnChange is bound

  StaticText1.SetBounds(105, 391, 230, 17);
  StaticText1.SetAnchors(akLeft | akBottom);
  StaticText1.SetVisible(false);
  StaticText1.SetCaption("Miejsce instalacji pakietu, zmień jeśli konieczne.");
  StaticText1.SetColor(clWhite);

  infoBox.SetBounds(397, 63, 635, 87);
  infoBox.SetAnchors(akLeft | akTop | akRight);
  infoBox.SetVisible(false);
  infoBox.SetReadOnly(true);
  infoBox.SetScrollBars(ssVertical);
  infoBox.SetTabStop(false);

  InfoLabel.SetBounds(105, 367, 52, 15);
  InfoLabel.SetAnchors(akLeft | akBottom);
  InfoLabel.SetCaption("InfoLabel");
  InfoLabel.SetTransparent(true);
  InfoLabel.Font().Color = clRed;
  InfoLabel.Font().Bold = true;
  InfoLabel.Font().Height = 12;

  BG.SetBounds(0, 0, 1035, 580);
  BG.SetAnchors(kAnchorsAll);
  BG.SetVisible(false);
  BG.SetStretch(true);
  BG.SetTransparent(true);
  BG.SetEnabled(false);  // clicks reach the window

  ActivityIndicator.SetBounds(503, 228, 64, 64);
  ActivityIndicator.SetAnchors(0);
  ActivityIndicator.SetIndicatorSize(aisXLarge);
  ActivityIndicator.SetAnimate(true);

  PlaceButtonPicture(bnCloseDisable, 874, crNo);
  PlaceButtonPicture(bnCloseActive, 874, crDefault);
  PlaceButtonPicture(bnCloseHover, 874, crHandPoint);
  PlaceButtonPicture(bnCloseNormal, 874, crHandPoint);
  PlaceButtonPicture(bnInstallActive, 698, crDefault);
  PlaceButtonPicture(bnInstallDisable, 698, crNo);
  PlaceButtonPicture(bnInstallHover, 698, crHandPoint);
  PlaceButtonPicture(bnInstallNormal, 698, crHandPoint);

  gauge.SetBounds(-5, 354, 1040, 34);
  gauge.SetAnchors(akLeft | akTop);
  gauge.SetMinValue(0);
  gauge.SetMaxValue(100);
  gauge.SetProgress(0);
  gauge.SetBorder(false);
  gauge.SetBackColor(clWindow);
  gauge.SetForeColor(kResourceGaugeColor);

  for (TADOConnection* c : {NWconnection.get(), DNconnection.get(), ODConnection.get()}) c->SetLoginPrompt(false);

  MasterError.SetBounds(5, 32, 441, 457);
  MasterError.SetAnchors(kAnchorsAll);
  MasterError.SetVisible(false);
  MasterError.SetCenter(true);
  MasterError.SetProportional(true);
  MasterError.SetEnabled(false);

  for (TImage* picture : {&bnCloseDisable, &bnCloseActive, &bnCloseHover, &bnCloseNormal, &bnInstallActive,
                          &bnInstallDisable, &bnInstallHover, &bnInstallNormal, &MasterError}) {
    LoadResourcePicture(*picture);
  }

  // Stacking, bottom to top, as the resource creates them; the controls with windows of their own lie above.
  for (TControl* c : std::initializer_list<TControl*>{
           &BG, &bnCloseDisable, &bnCloseActive, &bnCloseHover, &bnCloseNormal, &bnInstallActive, &bnInstallDisable,
           &bnInstallHover, &bnInstallNormal, &MasterError, &gauge, &InfoLabel, &Edit1, &StaticText1, &infoBox,
           &ActivityIndicator}) {
    InsertControl(*c);
  }

  // Event bindings.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  Edit1.OnChange = [this](TObject* s) { CheckEdit(s); };
  Edit1.OnClick = [this](TObject* s) { Edit1Click(s); };
  bnCloseNormal.OnClick = [this](TObject* s) { CloseClick(s); };
  bnCloseNormal.OnMouseEnter = [this](TObject* s) { bnCloseEnter(s); };
  bnCloseHover.OnClick = [this](TObject* s) { CloseClick(s); };
  bnCloseHover.OnMouseLeave = [this](TObject* s) { bnCloseLeave(s); };
  bnInstallNormal.OnMouseEnter = [this](TObject* s) { bnInstallEnter(s); };
  bnInstallHover.OnClick = [this](TObject* s) { ButtonInstallClick(s); };
  bnInstallHover.OnMouseLeave = [this](TObject* s) { bnInstallLeave(s); };
  // Interval 1000 ms and enabled are the timer's defaults; binding the handler starts it.
  Timer1.SetOnTimer([this](TObject* s) { Timer1Timer(s); });
}

void TForm1::info(int32_t lvl, const std::string& txt) {
  if (lvl > log_level) return;
  if (lvl == 1) InfoLabel.SetCaption(txt);
  infoBox.Lines().Add(txt);
}

void TForm1::FormCreate(TObject* /*Sender*/) {
  log_level = 1;
  if (ParamCount() >= 1) {
    std::string cs = LowerCase(ParamStr(1));
    for (std::string_view s : kDebugSwitches) {
      if (cs == s) {
        log_level = 2;
        info(2, "Ustawiono parametr DEBUG");
        break;
      }
    }
  }
  if (log_level >= 2) infoBox.Show();
  pack = false;
  destination = false;
  strFolder = "C:\\";
  Edit1.SetText(strFolder);  // a change: CheckEdit runs here, before the work folder exists
  tmpDir = GetCurrentDir() + "\\" + "tmp" + "\\";
  // A failure shows later, when start-up writes into the folder.
  if (!DirectoryExists(tmpDir)) CreateDir(tmpDir);
  gauge.SetForeColor(kGaugeColor);
  gauge.Hide();
  InfoLabel.SetCaption("");
  picCover = "cover.jpg";
  picInstall = "install.jpg";
  picFinish = "finish.jpg";
  info(2, "Inicjalizacja.");
  info(2, "Screen [" + IntToStr(Screen->Width()) + " x " + IntToStr(Screen->Height()) + " ]");
  CenterForm();
  Timer1.SetEnabled(true);
}

void TForm1::CenterForm() {
  // C++ integer division truncates toward zero, as the centring requires (-3 / 2 is -1).
  SetLeft((Screen->Width() - Width()) / 2);
  SetTop((Screen->Height() - Height()) / 2);
  info(2, "Centrujemy  [ " + IntToStr(Left()) + " - " + IntToStr(Top()) + " ]");
}

void TForm1::CloseClick(TObject* /*Sender*/) {
  if (log_level != 2 && DirectoryExists(tmpDir) && !FileExists(tmpDir + "NODELETE")) {
    for (const std::string& name : {picCover, picInstall, picFinish}) {
      if (FileExists(tmpDir + name)) DeleteFile(tmpDir + name);
    }
    info(2, "Usunięto pliki okładek.");
    sourceZip = tmpDir + filePackageZip;
    if (FileExists(sourceZip)) DeleteFile(sourceZip);
    info(2, "Usunięto plik pakietu. [" + filePackageZip + "]");
    if (TDirectory::IsEmpty(tmpDir)) {
      TDirectory::Delete(tmpDir);
      info(2, "Usunięto podkatalog tymczasowy.");
    }
  }
  Close();
}

}  // namespace quillark
