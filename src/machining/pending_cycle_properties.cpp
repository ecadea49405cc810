/*
 * Looks up the property line of the object named by a contour's Z tag and turns a machining cycle
 * found there into a kind and up to four values.
 */
#include "machining/pending_cycle_properties.h"

#include <string>

#include "machining/property_store.h"

namespace zarn {

void ReadCycleProperties(float z, int16_t& kind, double& first, double& second, double& third,
                         double& fourth) {
  kind = 0;
  first = second = third = fourth = 0.0;
  const int32_t n = ObjectNumberFromZ(z);
  if (n <= 0) return;
  TPropertyBuffer record;
  ReadPropertyRecord(n, record);
  struct Cycle {
    const char* keyword;
    int16_t kind;
    int values;
  };
  static constexpr Cycle kCycles[] = {
      {"TASCHE", -996, 0}, {"BOHRUN", -999, 1}, {"SPIRBO", -998, 3}, {"SENKUN", -997, 4}};
  for (const Cycle& c : kCycles) {
    std::string values;
    FindPropertyValues(record, c.keyword, values);
    if (record.Line.rfind(c.keyword, 0) != 0) continue;
    kind = c.kind;
    double* out[4] = {&first, &second, &third, &fourth};
    // The values are taken from the front in order: "BOHRUN 2.5" gives kind -999 and first 2.5,
    // and the other three stay 0.
    for (int i = 0; i < c.values; ++i) *out[i] = TakeReal(values);
    return;
  }
}

}  // namespace zarn
