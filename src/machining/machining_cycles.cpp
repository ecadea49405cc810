#include "machining/machining_cycles.h"

#include "machining/property_store.h"

namespace zarn {

namespace {

// The values after the keyword when the record's line begins with it.
bool TakeKeyword(const TPropertyBuffer& buffer, const char* keyword, std::string& values) {
  values.clear();
  if (buffer.Line.rfind(keyword, 0) != 0) return false;
  FindPropertyValues(buffer, keyword, values);
  return true;
}

}  // namespace

void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth) {
  kind = kKindNone;
  first = second = third = fourth = 0;
  const int32_t n = ObjectNumberFromZ(z);
  if (n <= 0) return;
  TPropertyBuffer buffer;
  ReadPropertyRecord(n, buffer);
  std::string values;
  if (TakeKeyword(buffer, "TASCHE", values)) {
    kind = kKindPocket;
    return;
  }
  if (TakeKeyword(buffer, "BOHRUN", values)) {
    kind = kKindDrill;
    first = TakeReal(values);
    return;
  }
  if (TakeKeyword(buffer, "SPIRBO", values)) {
    kind = kKindSpiralDrill;
    first = TakeReal(values);
    second = TakeReal(values);
    third = TakeReal(values);
    return;
  }
  if (TakeKeyword(buffer, "SENKUN", values)) {
    kind = kKindCountersink;
    first = TakeReal(values);
    second = TakeReal(values);
    third = TakeReal(values);
    fourth = TakeReal(values);
  }
}

}  // namespace zarn
