// FLTK reads its options from preference files and writes them back on the way: ~/.fltk/fltk.org/fltk.prefs,
// and /etc/fltk/... when run by root; its file chooser keeps its own settings file beside them. The installer
// keeps no settings and must leave nothing behind in the user's home, so these stay in memory.
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_

namespace quillark::fltk {

// Gives FLTK its built-in option defaults without reading a preference file, and the file chooser settings
// that live in memory only. REQUIRES: called before any FLTK option is read (before the display is opened or
// a widget made); later calls change nothing.
void KeepFltkSettingsInMemory();

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_
