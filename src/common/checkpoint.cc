/*
 * Keeps one process-wide handler in a file-local pointer; Checkpoint forwards each name to it only
 * when one is set.
 */
#include "common/checkpoint.h"

namespace quillark {
namespace {

CheckpointHandler handler_ = nullptr;

}  // namespace

void SetCheckpointHandler(CheckpointHandler handler) { handler_ = handler; }

void Checkpoint(std::string_view name) {
  if (handler_ != nullptr) handler_(name);
}

}  // namespace quillark
