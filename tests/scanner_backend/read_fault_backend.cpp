// A scanner backend for the tests of zarn-scan, loaded by SANE's backend
// loader as "zarnfault" (dll.conf names it, LD_LIBRARY_PATH leads to it):
// one grey device of 16 by 4 pixels whose read hands over the first row
// and then fails with an I/O error. SANE's own test backend can fail a read
// too, but it feeds its reads from a thread that its cancel stops
// asynchronously; stopped inside malloc, that thread locks up the scanner
// program now and then. Here everything happens in the caller's thread, so
// a failed scan ends the same way every time.
#include <sane/sane.h>

#include <cstring>

namespace {

constexpr SANE_Int kWidth = 16;
constexpr SANE_Int kRows = 4;

SANE_Device gDevice = {"fault", "Zarn", "read fault", "test scanner"};
const SANE_Device* gDevices[] = {&gDevice, nullptr};
int gHandle = 0;
bool gScanning = false;
SANE_Int gRowsSent = 0;

}  // namespace

extern "C" {

SANE_Status sane_zarnfault_init(SANE_Int* version, SANE_Auth_Callback) {
  if (version) *version = SANE_VERSION_CODE(1, 0, 0);
  return SANE_STATUS_GOOD;
}

void sane_zarnfault_exit() {}

SANE_Status sane_zarnfault_get_devices(const SANE_Device*** list, SANE_Bool) {
  *list = gDevices;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_zarnfault_open(SANE_String_Const name, SANE_Handle* h) {
  if (name[0] != '\0' && std::strcmp(name, gDevice.name) != 0) return SANE_STATUS_INVAL;
  *h = &gHandle;
  return SANE_STATUS_GOOD;
}

void sane_zarnfault_close(SANE_Handle) { gScanning = false; }

const SANE_Option_Descriptor* sane_zarnfault_get_option_descriptor(SANE_Handle, SANE_Int) {
  return nullptr;
}

SANE_Status sane_zarnfault_control_option(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) {
  return SANE_STATUS_INVAL;
}

SANE_Status sane_zarnfault_get_parameters(SANE_Handle, SANE_Parameters* p) {
  *p = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, kWidth, kWidth, kRows, 8};
  return SANE_STATUS_GOOD;
}

SANE_Status sane_zarnfault_start(SANE_Handle) {
  gScanning = true;
  gRowsSent = 0;
  return SANE_STATUS_GOOD;
}

SANE_Status sane_zarnfault_read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) {
  *length = 0;
  if (!gScanning) return SANE_STATUS_CANCELLED;
  if (gRowsSent > 0 || max < kWidth) return SANE_STATUS_IO_ERROR;
  std::memset(data, 0, size_t(kWidth));
  *length = kWidth;
  ++gRowsSent;
  return SANE_STATUS_GOOD;
}

void sane_zarnfault_cancel(SANE_Handle) { gScanning = false; }

}  // extern "C"
