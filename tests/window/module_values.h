// The module-level values start zeroed in a run of the program. Tests build many windows in one process, so a
// fixture that starts "a new run" puts them back first.
#ifndef QUILLARK_TESTS_WINDOW_MODULE_VALUES_H_
#define QUILLARK_TESTS_WINDOW_MODULE_VALUES_H_

#include "window/main.h"

namespace quillark {

inline void ResetModuleValues() {
  Form1 = nullptr;
  pack = destination = false;
  sourceZip.clear();
  filePackageZip.clear();
  fileModelsZip.clear();
  fileMaterialsZip.clear();
  packageName.clear();
  log_level = 0;
}

}  // namespace quillark

#endif  // QUILLARK_TESTS_WINDOW_MODULE_VALUES_H_
