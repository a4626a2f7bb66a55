// FLTK reads its options from preference files and writes them back on the way: ~/.fltk/fltk.org/fltk.prefs,
// and /etc/fltk/... when run by root. The installer keeps no settings and must leave nothing behind in the
// user's home, so they stay in memory. (FLTK's file chooser, which keeps a settings file of its own, is not
// used: the folder dialog is ours.)
#ifndef QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_
#define QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_

namespace quillark::fltk {

// Gives FLTK its built-in option defaults without reading a preference file. REQUIRES: called before any FLTK
// option is read (before the display is opened or a widget made); later calls change nothing.
void KeepFltkSettingsInMemory();

}  // namespace quillark::fltk

#endif  // QUILLARK_PLATFORM_FLTK_FLTK_SETTINGS_H_
