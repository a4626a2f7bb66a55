/*
 * Resolves Jet connection and creation strings to an open jet::Database, shared per file within
 * the process. ParseTarget checks the provider, maps the data source to a host path and reads the
 * access mode. ConnectJet first looks the file up in a registry of weak pointers keyed by
 * canonical path, and opens the file only when no holder is left. CreateJet always makes a new
 * file and registers it. AnnotateError rewrites engine errors so that they name the data source
 * the user wrote.
 */
#include "platform/ado/jet_provider.h"

#include <filesystem>
#include <map>

#include "platform/ado/connection_string.h"
#include "platform/sys/win_path.h"

namespace quillark {

namespace {

constexpr const char* kContext = "connection string";

std::string AsciiLower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string Strip(const std::string& s) {
  // Only spaces and tabs are removed here, unlike the blanks the connection-string parser removes.
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Open databases by canonical host path. Entries expire with their last holder.
std::map<std::string, std::weak_ptr<SharedDatabase>>& Registry() {
  static std::map<std::string, std::weak_ptr<SharedDatabase>> registry;
  return registry;
}

std::string CanonicalKey(const std::string& host) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::canonical(host, ec);
  // std::filesystem::canonical fails for a path that does not exist, so such a path is keyed
  // exactly as given.
  return ec ? host : p.string();
}

std::shared_ptr<SharedDatabase> Register(jet::Database db, const std::string& data_source,
                                         const std::string& host) {
  auto shared = std::make_shared<SharedDatabase>(std::move(db), data_source, host);
  auto& registry = Registry();
  // Entries whose last holder has gone are purged on each registration, so the map does not keep
  // growing with closed files.
  std::erase_if(registry, [](const auto& entry) { return entry.second.expired(); });
  // Replaces any entry for the same file. The key is computed after the engine has opened or
  // created the file, so canonical can resolve it.
  registry[CanonicalKey(host)] = shared;
  return shared;
}

struct Target {
  std::string data_source;  // as written
  std::string host;
  jet::OpenMode mode = jet::OpenMode::kReadWrite;
};

// "ReadWrite|Share Deny None": the access part decides read-only or read-write; the sharing part is what
// every handle of this process does anyway.
jet::OpenMode ParseMode(const std::string& mode) {
  bool read = false, write = false;
  size_t start = 0;
  // Using <= lets the text after the last "|" count as a token. Empty tokens, as from "" or a
  // trailing "|", are ignored.
  while (start <= mode.size()) {
    size_t bar = mode.find('|', start);
    if (bar == std::string::npos) bar = mode.size();
    const std::string token = AsciiLower(Strip(mode.substr(start, bar - start)));
    if (token == "read") {
      read = true;
    } else if (token == "write" || token == "readwrite") {
      write = true;
    } else if (token != "share deny none" && token != "share deny read" && token != "share deny write" &&
               token != "share exclusive" && !token.empty()) {
      throw MakeError(ErrorKind::kInvalidArgument, kContext, "unknown Mode \"" + mode + "\"");
    }
    start = bar + 1;
  }
  // Example: "Read|Share Deny None" gives kReadOnly. "Read|Write" and "ReadWrite" give kReadWrite.
  // A mode that names neither access defaults to kReadWrite.
  return (read && !write) ? jet::OpenMode::kReadOnly : jet::OpenMode::kReadWrite;
}

Target ParseTarget(const ConnectionString& cs) {
  const std::optional<std::string> provider = cs.Get("Provider");
  if (!provider) throw MakeError(ErrorKind::kInvalidArgument, kContext, "no Provider given");
  if (AsciiLower(*provider) != AsciiLower(kJetProvider)) {
    throw MakeError(ErrorKind::kInvalidArgument, kContext, "unknown provider \"" + *provider + "\"");
  }
  Target t;
  const std::optional<std::string> source = cs.Get("Data Source");
  if (!source || source->empty()) throw MakeError(ErrorKind::kInvalidArgument, kContext, "no Data Source given");
  t.data_source = *source;
  std::optional<std::string> host = HostPath(*source);
  if (!host) throw MakeError(ErrorKind::kNotFound, *source, "the path lies on no known drive");
  t.host = *host;
  if (std::optional<std::string> mode = cs.Get("Mode")) t.mode = ParseMode(*mode);
  return t;
}

Error AnnotateError(const Error& e, const std::string& host, const std::string& data_source) {
  const std::string what = e.what();
  // With host path H, a message that starts with H has H replaced by the data source. A message
  // that already starts with the data source is kept as it is. Any other message gets the data
  // source as its context.
  if (!host.empty() && what.rfind(host, 0) == 0) return Error(e.kind(), data_source + what.substr(host.size()));
  if (what.rfind(data_source, 0) == 0) return e;
  return MakeError(e.kind(), data_source, what);
}

}  // namespace

Error SharedDatabase::Annotate(const Error& e) const { return AnnotateError(e, host_path_, data_source_); }

std::shared_ptr<SharedDatabase> ConnectJet(const std::string& connection_string) {
  const Target t = ParseTarget(ConnectionString::Parse(connection_string));
  auto& registry = Registry();
  auto it = registry.find(CanonicalKey(t.host));
  if (it != registry.end()) {
    if (std::shared_ptr<SharedDatabase> shared = it->second.lock()) {
      // A file shared read-only cannot serve a read-write request. A read-only request, however,
      // accepts a writable shared database.
      if (t.mode == jet::OpenMode::kReadWrite && !shared->writable()) {
        throw MakeError(ErrorKind::kInvalidArgument, t.data_source, "already open read-only in this program");
      }
      return shared;
    }
  }
  try {
    return Register(jet::Database::Open(t.host, t.mode), t.data_source, t.host);
  } catch (const Error& e) {
    throw AnnotateError(e, t.host, t.data_source);
  }
}

std::shared_ptr<SharedDatabase> CreateJet(const std::string& creation_string) {
  const ConnectionString cs = ConnectionString::Parse(creation_string);
  if (std::optional<std::string> engine = cs.Get("Jet OLEDB:Engine Type")) {
    // Compared as text after stripping, so only exactly "5" passes. The check runs before
    // ParseTarget, so it is reported even when the provider is also wrong.
    if (Strip(*engine) != std::to_string(kJetEngineType4)) {
      throw MakeError(ErrorKind::kUnsupported, kContext,
                      "engine type " + *engine + " is not supported (only " + std::to_string(kJetEngineType4) +
                          ", the Jet 4 format)");
    }
  }
  const Target t = ParseTarget(cs);
  try {
    return Register(jet::Database::Create(t.host), t.data_source, t.host);
  } catch (const Error& e) {
    throw AnnotateError(e, t.host, t.data_source);
  }
}

}  // namespace quillark
