/*
 * Downloads a web address into a file through libcurl. The data goes to a temporary file next to
 * the target, with a Transfer on the stack linking the curl callbacks to the calling function.
 * Only a complete, successful transfer is renamed to the target; after a failed one the temporary
 * file is removed.
 */
#include "platform/downloads.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <mutex>

namespace zarn::platform {

namespace {

struct Transfer {
  std::FILE* file = nullptr;
  int64_t received = 0;
  bool writeFailed = false;
  const DownloadProgress* progress = nullptr;
};

// libcurl treats a returned count other than the one it passed as a write error and ends the
// transfer, so returning 0 stops it on a short write.
size_t WriteBlock(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (std::fwrite(data, 1, n, t->file) != n) {
    t->writeFailed = true;
    return 0;
  }
  t->received += int64_t(n);
  return n;
}

int Progress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->progress == nullptr || !*t->progress) return 0;
  // A nonzero return makes libcurl abort, so a callback answering false cancels the download.
  // libcurl reports an unknown total as 0, which is handed on as -1.
  return (*t->progress)(int64_t(now), total > 0 ? int64_t(total) : -1) ? 0 : 1;
}

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool IsWebAddress(const std::string& url) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It is case-sensitive.
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

DownloadResult DownloadToFile(const std::string& url, const std::string& target,
                              const DownloadProgress& progress) {
  DownloadResult result;
  if (!IsWebAddress(url)) {
    result.error = "not a web address";
    return result;
  }
  GlobalInit();
  const std::string temp = target + ".part";
  Transfer t;
  t.progress = &progress;
  t.file = std::fopen(temp.c_str(), "wb");
  if (t.file == nullptr) {
    result.error = "cannot create " + temp;
    return result;
  }
  CURL* curl = curl_easy_init();
  CURLcode code = CURLE_FAILED_INIT;
  if (curl != nullptr) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so the protocol limit has to cover their targets as well as the
    // first address.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    // A stalled server does not hold the program: under 10 bytes a second
    // for 30 seconds ends the transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 10L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // libcurl leaves progress reports off by default; without this the Progress callback would not
    // run.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_off_t expected = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    // A length the server did not announce stays -1 and skips the size comparison. With 1000 bytes
    // announced and 900 received, the result is a failure.
    result.ok = code == CURLE_OK && !t.writeFailed && result.status >= 200 &&
                result.status < 300 && (expected < 0 || expected == t.received);
    if (code != CURLE_OK) result.error = curl_easy_strerror(code);
    curl_easy_cleanup(curl);
  }
  result.bytes = t.received;
  // Buffered bytes may reach the disk only here, so a full disk can show up this late. Both calls
  // come before the rename, so that an incompletely written file doesn't replace the target.
  if (std::fflush(t.file) != 0) result.ok = false;
  if (std::fclose(t.file) != 0) result.ok = false;
  std::error_code ec;
  if (result.ok) {
    std::filesystem::rename(temp, target, ec);
    if (ec) {
      result.ok = false;
      result.error = "cannot rename to " + target;
    }
  }
  if (!result.ok) {
    std::filesystem::remove(temp, ec);
    if (result.error.empty()) result.error = "HTTP " + std::to_string(result.status);
  }
  return result;
}

}  // namespace zarn::platform
