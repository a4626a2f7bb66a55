// Named points on the install road at which the test build of the program can stop itself, so that its
// end-to-end tests cut the road there with SIGKILL, as a crash or a power cut would, at a known step and
// without guessing at timings. The shipped program sets no handler; a point then costs one test of a pointer.
#ifndef QUILLARK_COMMON_CHECKPOINT_H_
#define QUILLARK_COMMON_CHECKPOINT_H_

#include <string_view>

namespace quillark {

// The points, in the order of the road. Each may be met many times in one run.
inline constexpr std::string_view kCheckpointMovedAside = "moved aside";      // now dodatki_old.mdb
inline constexpr std::string_view kCheckpointPartWritten = "part written";    // an entry's file, not renamed
inline constexpr std::string_view kCheckpointPackageAside = "package aside";  // now dodatki_new.mdb
inline constexpr std::string_view kCheckpointRowMerged = "row merged";        // one row inserted
inline constexpr std::string_view kCheckpointMerged = "merged";               // CopyMdb has returned
inline constexpr std::string_view kCheckpointModelsClosed = "models closed";  // its closing steps are done

using CheckpointHandler = void (*)(std::string_view name);

// Sets the handler that every point calls from then on; nullptr removes it.
void SetCheckpointHandler(CheckpointHandler handler);
// Calls the handler, when one is set, with `name`.
void Checkpoint(std::string_view name);

}  // namespace quillark

#endif  // QUILLARK_COMMON_CHECKPOINT_H_
