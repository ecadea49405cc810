// The Modified Huffman code tables of one-dimensional fax coding: for each
// colour the terminating codes (runs 0 to 63), the make-up codes (64 to
// 1728) and the extended make-up codes (1792 to 2560) shared by both colours.
#pragma once

#include <cstdint>
#include <span>

namespace zarn {

struct TFaxCode {
  uint16_t run;
  const char* bits;  // the code, most significant bit first
};

std::span<const TFaxCode> WhiteFaxCodes();
std::span<const TFaxCode> BlackFaxCodes();

}  // namespace zarn
