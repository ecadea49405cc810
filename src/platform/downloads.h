// Fetching a file from a web address (libcurl). A download is written to a
// temporary file beside the target and renamed over it only when the whole
// transfer succeeded: the server answered 2xx and, where it named a length,
// sent exactly that many bytes. A failed or cut-off transfer leaves no file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zarn::platform {

struct DownloadResult {
  bool ok = false;
  long status = 0;        // the HTTP status, 0 when no answer came
  int64_t bytes = 0;      // bytes received
  std::string error;      // why it failed, for the log
};

// progress(received, expected): expected is -1 while unknown; a false
// answer stops the transfer (a failure).
using DownloadProgress = std::function<bool(int64_t received, int64_t expected)>;

// Only http and https addresses are fetched; redirects are followed within
// those two. Tests may use the loopback address.
DownloadResult DownloadToFile(const std::string& url, const std::string& target,
                              const DownloadProgress& progress = nullptr);

// Whether the address starts with http:// or https://.
bool IsWebAddress(const std::string& url);

}  // namespace zarn::platform
