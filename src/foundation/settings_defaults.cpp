/*
 * Builds the factory-default byte image of each numbered settings section and hands it to the
 * settings file. Most builders create a zeroed SectionImage of the section's fixed size, write the
 * non-zero fields at literal byte offsets and give the buffer away through Take; sections 7 and 15
 * instead copy whole records filled by shared initialisers. DefaultSectionImage picks the builder
 * by number, WriteDefaultSection stores the result, and WriteDefaultSettings does so for the
 * complete set. Some builders read the globals WorkArea, WorkFolder and ProgramFolder, so these
 * must hold their values before an image is built. The offsets are the stored format: moving one
 * changes how existing data lines up.
 */
#include "foundation/settings_defaults.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "foundation/folders.h"
#include "foundation/platform_helpers.h"
#include "foundation/record_defaults.h"
#include "foundation/settings_file.h"
#include "ui/element_drawing.h"

namespace zarn {

namespace {

// Names with umlauts and accents carry their DOS code-page bytes (0x99 Ö,
// 0x94 ö, 0x82 é); the literals are split after each escape so that the
// next letter is not read as a hex digit.
constexpr std::array<const char*, kDialectCount> kNames = {
    /*   0 */ "DIN / ISO", "HEIDENHAIN DIN/ISO", "K\x99" "RNER",
    /*   3 */ "EBERLE", "BOSTOMATIC", "Kuhlmann FDIN",
    /*   6 */ "DECKEL Dialog11", "ANDRONIC", "HEIDENHAIN Cont12",
    /*   9 */ "isel-Zwischenformat", "DIGMA-PC", "MAHO-PHILIPS 432",
    /*  12 */ "ALLEN BRADLEY", "MOVTEC", "HECKERT",
    /*  15 */ "BENCHMAN 4000", "M\x82" "canum\x82" "ric", "WABECO",
    /*  18 */ "Proteo FAGOR 8050M", "DIGMA PC HSM4", "Eckelmann (RQ)",
    /*  21 */ "VENTURE", "HEIDENHAIN Dialog", "Walter-Seibu",
    /*  24 */ "FANUC O-MD", "MultiCam", "MaxNC",
    /*  27 */ "ROTEX / Mitsubishi", "Mazak Bearbeitungsz.", "K\x99" "BLER CNC bis 1990",
    /*  30 */ "FIDIA no TOOL", "Cobalm IDEA Plus", "Mazak Drehm.Mark 1-3",
    /*  33 */ "FIDIA", "Siemens 8M", "Siemens 8M Unterprog.",
    /*  36 */ "Siemens 840D-LANG", "BES-Grav", "FANUC O-MA Drahterod.",
    /*  39 */ "Eckelmann MAchsen(RQ)", "R\x94" "ders RMS6 Gravur", "AutoGrav",
    /*  42 */ "FANUC / HITACHI SEIKI", "FADAL VMC4020HT", "KUKA Roboter",
    /*  45 */ "FlexiCAM", "MICROGRAV V4", "HEIDENH.DIALOG TNC407",
    /*  48 */ "KOSY - MAX Computer", "BOSCH CC220", "CHARLYROBOT GPilote",
    /*  51 */ "Siemens 810", "SELCA ISPER", "MAHO MH600",
    /*  54 */ "HEID.Dial. HermleC800", "Eckelmann-NCMind", "isel-Knotenpkt.MM2000",
    /*  57 */ "MACH 2/3/4 Mitsubishi", "WinPC-NC / PC-NC", "Eckelmann PASO",
    /*  60 */ "Mazak M2 UP", "Kitamura Mycenter-5x", "FAGOR LNC500 Ks.Morel",
    /*  63 */ "Andronic/8V Mikromat", "Siemens 840D-Unterpr.", "MACH 8 - Mitsubishi",
    /*  66 */ "Eckelmann FLEXICAM C.", "Philips 3000", "Heidenh.Dial. iTNC530",
    /*  69 */ "Heidenh.Dial. TNC426", "Heidenh.Dial. TNC150", "Heidenh.Dial. TNC155",
    /*  72 */ "Siemens 840D-Standard", "Heid.Dia.T426 Auto.WW", "Spinner PD Umfang840D",
    /*  75 */ "Spinner PD Stirn 840D", "BEAMICON", "ANDRONIC KM2060",
    /*  78 */ "K\x99" "RNER (Bohrzyklen)", "S&H CNC", "Xenetech Grav",
    /*  81 */ "Multicam G41/42", "Step Four", "Portatec-S840D",
    /*  84 */ "OKUMA OSP-U100M", "RQ HAAS", "Mach3",
    /*  87 */ "DECKEL FP3NC", "Portatec Eckelmann EC", "Mazak Mazatrol U-Prog",
    /*  90 */ "FANUC Ser.31i Mod.A5", "Eckelm.PASO ECCPU 502", "PNC1 / Sicom 3000",
    /*  93 */ "HEIDENHAIN TNC320 o.Z", "PowerCut", "VicCam",
    /*  96 */ "AXYZ", "Maho MH600-432", "DECKEL Dialog4 (86)",
    /*  99 */ "Heidenh.iTNC530-DMU50", "WinPC-NC Drehmaschine", "Eckelm.ExC66 Nutzentr",
    /* 102 */ "SpinnerPD UmfFanuc18i", "SpinnerPD StiFanuc18i", "Cosign",
    /* 105 */ "Heidenh.Dial.TNC426_1", "isel-Zwi-Spec.COOLANT", "WinPC-NC Spec.Snnnn=Z",
    /* 108 */ "Eckelm. MAchsen(Paso)", "Eckelm. 3Achsen(Paso)", "cncGraF (Dorvane)",
    /* 111 */ "Mach3 Spec.Snnnn=Z", "cncGraF / EAS Spez.", "Cyborg",
    /* 114 */ "Heidenh.Dialog TNC415", "KinetiC-NC", "Haas VF-2YT",
    /* 117 */ "KinetiC-NC Spec.Snnnn", "BZT Ethernet Box", "FANUC ARIX",
};

// Runs at compile time. Each escape such as \x99 counts as one byte, so the measured size is the
// stored size. It also catches a table with too few names: the missing entries would be null
// pointers, and building a string_view from one is not allowed in a constant expression.
constexpr bool NamesFitTheirSlots() {
  for (const char* name : kNames)
    if (std::string_view(name).size() > size_t(kDialectNameLength)) return false;
  return true;
}
static_assert(NamesFitTheirSlots(), "a dialect name is longer than its slot");

}  // namespace

// Copies only the pointers; the literals live for the whole run. The source is constexpr, so this
// array is filled before any dynamic initialiser runs and may be read from one.
const std::array<const char*, kDialectCount> kDialectNames = kNames;

namespace {

// The default image of one section under construction. Offsets are those
// of the tables; a field outside the section is a table mistake, which the
// assertion shows in debug builds and the bounds check keeps harmless.
class SectionImage {
 public:
  // The size comes from the section table and every byte starts at zero. The builders rely on
  // this: an offset they do not mention is a zero number, an empty string or a gap. The section
  // number must be a valid index of kSectionSizes, as it is not checked here.
  explicit SectionImage(int16_t section) : bytes_(kSectionSizes[size_t(section)], 0) {}

  void Byte(size_t at, uint8_t v) { Put(at, &v, 1); }
  // Low byte first, whatever the machine's own order. Going through uint16_t keeps the shift well
  // defined for negative values: 1006 is 0x03EE and is stored as EE 03, while -1 becomes FF FF.
  void Word(size_t at, int16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(uint16_t(v) >> 8)};
    Put(at, b, 2);
  }
  // Four bytes, low byte first: 9600 is 0x2580 and is stored as 80 25 00 00. The offset need not
  // be a multiple of four, since the value goes through a byte buffer.
  void Long(size_t at, int32_t v) {
    uint8_t b[4];
    StoreUInt32LE(b, uint32_t(v));
    Put(at, b, 4);
  }
  void Float(size_t at, float v) {
    uint8_t b[4];
    StoreFloatLE(b, v);
    Put(at, b, 4);
  }
  // A length byte and the characters, in a field of capacity + 1 bytes; a
  // longer text is cut to the capacity.
  void String(size_t at, size_t capacity, std::string_view text) {
    // The length has to fit the single byte in front of the text, so no caller may pass a capacity
    // above 255. Example: "PLT" at 23 with capacity 15 puts 3 in byte 23 and the letters in 24 to
    // 26; bytes 27 to 38 stay zero and the next field starts at 39.
    const size_t n = std::min(text.size(), capacity);
    Byte(at, uint8_t(n));
    Put(at + 1, text.data(), n);
  }
  // Writes neighbouring single-byte fields in one go; letters and small numbers may be mixed, and
  // a zero in the list holds the place of a field that stays zero.
  void Bytes(size_t at, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) Byte(at++, v);
  }
  // Writes 18 bytes field by field, each corner as an Op byte and two floats, so that any padding
  // inside TBoxRec stays out of the image. A box at 26 ends with byte 43.
  void Box(size_t at, const TBoxRec& box) {
    Byte(at, box.Min.Op);
    Float(at + 1, box.Min.X);
    Float(at + 5, box.Min.Y);
    Byte(at + 9, box.Max.Op);
    Float(at + 10, box.Max.X);
    Float(at + 14, box.Max.Y);
  }
  // Copies the bytes [from, from + n) to `to`.
  void Repeat(size_t from, size_t n, size_t to) {
    // The source lies in the same buffer and Put uses memcpy, so the two ranges must not overlap.
    // A source range outside the section is skipped; the target range is checked by Put.
    if (from + n <= bytes_.size()) Put(to, bytes_.data() + from, n);
  }

  // Call this last. The buffer is moved out, which leaves the image empty, and any later write
  // would fail the bounds check.
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  // Every setter ends here. A field is written whole or not at all: in a release build one that
  // would cross the end of the section is dropped, never shortened.
  void Put(size_t at, const void* data, size_t n) {
    assert(at + n <= bytes_.size());
    if (at + n > bytes_.size()) return;
    std::memcpy(bytes_.data() + at, data, n);
  }
  std::vector<uint8_t> bytes_;
};

// The folder values of the defaults. Folders end in a path separator.
std::string CurrentFolder() { return ExpandPath(""); }

// A folder path as a string of capacity 255 filling the section.
std::vector<uint8_t> FolderSection(int16_t section, const std::string& folder) {
  SectionImage s(section);
  // A capacity of 255 is the most a length byte can express, and with that byte the field takes
  // 256 bytes. A longer path is cut at its end.
  s.String(0, 255, folder);
  return s.Take();
}

// Fields are packed without alignment, for instance floats at 19, 23 and 27 behind the single byte
// at 18. Gaps such as 0 to 3 and 32 to 55 are left at the zero the image starts with.
std::vector<uint8_t> Section0() {
  SectionImage s(0);
  s.Float(4, 1.0f);
  s.Word(8, 3);
  s.Float(10, 0.5f);
  s.Float(14, 1.0f);
  s.Byte(18, 2);
  s.Float(19, 0.1f);
  s.Float(23, 0.1f);
  s.Float(27, 0.01f);
  s.Byte(31, 5);
  s.Byte(56, 2);
  s.Float(61, 1.0f);
  s.Word(65, 2);
  s.Float(67, 30.0f);
  s.Float(71, 90.0f);
  s.Float(75, 2.0f);
  s.Word(79, 3);
  s.Float(81, 1.0f);
  s.Float(85, 0.1f);
  s.Float(89, 0.001f);
  s.Byte(93, 'N');
  s.Byte(94, 'J');
  s.Long(95, 16000);
  s.Long(99, 8000);
  s.Byte(103, 8);
  s.Byte(104, 12);
  s.Byte(106, 6);
  s.Byte(107, 1);
  s.Float(108, 0.01f);
  s.Float(112, 0.5f);
  s.Byte(116, 1);
  s.Float(125, 1.0f);
  s.Float(129, 0.2f);
  s.Word(134, 1);
  s.Word(136, 1);
  s.Byte(138, 2);
  s.Float(139, 10.0f);
  s.Float(143, 10.0f);
  s.Byte(147, 2);
  s.Byte(148, 2);
  s.Word(149, 4);
  return s.Take();
}

// Help lines: 55 X and 55 Y positions, all free; show and snap off.
std::vector<uint8_t> HelpLinesSection(int16_t section) {
  SectionImage s(section);
  // The 110 floats fill bytes 0 to 439. X and Y positions share one start value, so a single loop
  // serves both, and the switches behind them are off because those bytes are never written.
  for (size_t i = 0; i < 110; ++i) s.Float(4 * i, -10000.0f);
  return s.Take();
}

std::vector<uint8_t> Section2() {
  SectionImage s(2);
  s.Byte(0, 2);
  s.Long(1, 9600);
  s.Byte(5, 'N');
  s.Byte(6, 2);
  s.Byte(7, 8);
  s.Byte(8, 2);
  s.Float(10, 0.025f);
  s.Float(14, 38.1f);
  s.Byte(22, 32);
  s.String(23, 15, "PLT");
  s.Byte(39, 'J');
  s.Byte(40, 'J');
  s.Byte(41, 'J');
  s.Byte(42, 'N');
  s.Word(45, 11);
  s.Word(47, 11);
  s.Byte(49, 1);
  s.Byte(50, 'J');
  s.Byte(51, 'N');
  s.Word(52, -999);
  // The length byte and 127 characters take bytes 54 to 181, so the next field can start at 182.
  // Widening the text field would push it into that word.
  s.String(54, 127, "Roland EGX-350");
  s.Word(182, 1);
  s.Word(192, 1);
  // Sixteen pen records of 39 bytes.
  for (size_t k = 0; k < 16; ++k) {
    // Record 0 starts at 194 and record 15 at 194 + 585 = 779, so the block ends with byte 817.
    // Inside each record bytes 17 to 20, 37 and 38 are not set and stay zero.
    const size_t r = 194 + 39 * k;
    s.Float(r + 0, 1.0f);
    s.Float(r + 4, 1.0f);
    s.Word(r + 8, 1);
    s.Word(r + 10, 1);
    s.Float(r + 12, 15.0f);
    s.Byte(r + 16, 1);
    s.Word(r + 21, 3000);
    s.Float(r + 23, 50.0f);
    s.Word(r + 27, 100);
    s.Word(r + 29, 5000);
    s.Float(r + 31, 0.5f);
    s.Byte(r + 35, 1);
    s.Byte(r + 36, 1);
  }
  s.Float(827, 15.0f);
  s.Float(840, 15.0f);
  s.Byte(844, 'N');
  s.Byte(845, 'N');
  return s.Take();
}

std::vector<uint8_t> Section3() {
  SectionImage s(3);
  s.Byte(8, 26);   // arc step factor
  s.Byte(9, 10);   // curve quality
  s.Word(11, 5);   // picture brightness
  s.Byte(13, 2);   // sound mode
  // The work area (0, 0)-(100, 100) at 14 and its margins at 32.
  s.Float(24, 100.0f);
  // Both boxes use the 18-byte layout of SectionImage::Box. For the one at 14 the Min corner takes
  // 14 to 22 and stays zero, byte 23 is Max.Op, and Max.X and Max.Y lie at 24 and 28. The same
  // corner values are assigned to WorkArea in WriteDefaultSettings; change them together, or
  // sections 5, 24 and 33 will be computed from another area than the one stored here.
  s.Float(28, 100.0f);
  s.Byte(32, 7);
  s.Float(33, 10.0f);
  s.Float(37, 11.0f);
  s.Float(42, 10.0f);
  s.Float(46, 9.0f);
  s.Word(50, 1006);  // palette code
  s.Byte(52, 2);
  s.Word(58, -1);    // snap to the current layer
  s.Word(60, 32);    // layer count
  s.Byte(62, 1);
  s.Byte(63, 2);     // layout mode
  s.Byte(64, 'J');
  s.Byte(65, 'N');
  s.Byte(66, 'N');
  s.Byte(67, 'N');
  s.Byte(72, 'J');
  s.Word(73, 1);
  s.Word(75, 1024);
  s.Word(77, 768);
  s.Word(79, 50);
  s.Byte(82, 1);
  s.Byte(83, 1);
  s.Byte(84, 1);
  s.Byte(85, 1);
  s.Byte(86, 1);
  s.Byte(87, 1);
  s.Word(88, 15);    // relief drawing layer
  s.Byte(90, 1);
  s.Byte(91, 'L');
  s.Float(92, 10.0f);
  s.Float(96, 10.0f);
  s.Word(100, 10);
  s.Byte(102, 1);
  s.Word(103, 1);
  s.Byte(105, 2);
  s.Word(106, 1);
  s.Word(116, 2);
  s.Word(120, 9);
  return s.Take();
}

std::vector<uint8_t> Section4() {
  SectionImage s(4);
  s.Float(0, 15.0f);
  s.Bytes(4, {'A', 'A', 'A', 'M', 122});
  s.Float(17, 100.0f);
  s.Byte(25, 'O');
  s.Float(26, 50.0f);
  s.Float(30, 180.0f);
  s.Byte(38, 'A');
  s.Float(39, 10.0f);
  s.Float(43, 8.0f);
  s.Byte(51, 1);
  s.Byte(52, 'J');
  s.Float(53, 5.0f);
  s.Float(57, 5.0f);
  s.Byte(65, 1);
  s.Byte(66, 'N');
  s.Float(67, 1.0f);
  s.Float(71, 3.5f);
  s.Byte(79, 1);
  s.Byte(80, 'N');
  s.Float(85, 3.5f);
  s.Byte(93, 1);
  s.Byte(94, 'N');
  s.Float(99, 3.5f);
  s.Byte(107, 1);
  s.Byte(108, 'N');
  s.Float(109, 10.0f);
  s.Byte(113, 'N');
  s.Byte(114, 'H');
  s.Long(115, 1);
  s.Long(119, 1);
  s.Float(130, 4.999f);
  // The name has exactly 12 characters and fills its field: length at 134, text in 135 to 146,
  // next float at 147. A longer name would lose its last letters.
  s.String(134, 12, "G1500010.ZZE");
  s.Float(147, 10.999f);
  s.String(151, 12, "G1500010.HZE");
  s.String(164, 12, "G1500010.HZE");
  s.Float(185, 3.25f);
  s.Float(189, 2.0f);
  s.Float(193, 86.8f);
  return s.Take();
}

// The values that follow from the work area are fractions of its size.
std::vector<uint8_t> Section5() {
  // Only the width of the work area counts here, also for values that may apply to Y. With the
  // default area of 0 to 100 the fractions are 50, 25, about 16.67 and about 33.33. WorkArea must
  // be set before this runs, otherwise the image follows whatever area is current.
  const float size = WorkArea.Max.X - WorkArea.Min.X;
  const float half = size / 2.0f;
  const float quarter = size / 4.0f;
  const float sixth = size / 6.0f;
  const float third = size / 3.0f;
  const float halfPi = 1.5707964f;
  SectionImage s(5);
  s.Float(0, 0.5f);
  s.Float(8, 2.0f);
  s.Float(17, 0.1f);
  s.Float(21, 0.1f);
  s.Byte(25, 'W');
  // The area itself is stored as well, in bytes 26 to 43, so that it matches the fractions
  // computed from it above.
  s.Box(26, WorkArea);
  s.Byte(44, 'H');
  s.Float(45, 0.5f);
  s.Float(49, 1.0f);
  s.Float(53, 5.0f);
  s.Byte(57, 'N');
  s.Float(58, 50.0f);
  s.Float(62, 50.0f);
  s.Float(70, 50.0f);
  s.Float(74, 1.0f);
  s.Float(82, 1.0f);
  s.Byte(86, 'N');
  s.Float(87, 30.0f);
  s.Float(91, 30.0f);
  s.Float(95, 30.0f);
  s.Float(99, -30.0f);
  s.Float(103, 9999.0f);
  s.Word(115, 1);
  s.Bytes(117, {1, 1, 2, 1});
  s.Float(121, 10000.0f);
  s.Word(125, 1);
  s.Word(127, 1);
  s.Word(129, 2);
  // A 48-byte record and 51 copies of it behind it.
  s.Float(133 + 17, 100.0f);
  s.Float(133 + 22, 100.0f);
  s.Float(133 + 26, 100.0f);
  // Runs after the first record is complete, as it copies the bytes as they are at that moment.
  // The first copy goes to 181 = 133 + 48 and the last to 181 + 2400 = 2581, which ends just
  // before the float at 2629. Source and target never overlap because the stride equals the record
  // size.
  for (size_t k = 0; k <= 50; ++k) s.Repeat(133, 48, 181 + 48 * k);
  s.Float(2629, half);
  s.Float(2633, quarter);
  s.Float(2637, half);
  s.Byte(2641, 1);
  s.Byte(2642, 1);
  s.Float(2643, half);
  s.Float(2647, half);
  s.Float(2651, quarter);
  s.Float(2655, quarter);
  s.Float(2659, half);
  s.Float(2663, half);
  s.Float(2667, half);
  s.Float(2671, half);
  s.Float(2675, quarter);
  s.Float(2679, half);
  s.Float(2683, half);
  s.Float(2687, half);
  s.Float(2691, quarter);
  s.Float(2695, sixth);
  s.Float(2699, half);
  s.Float(2703, third);
  s.Byte(2707, 1);
  s.Byte(2709, 1);
  s.Float(2711, half);
  s.Float(2715, half);
  s.Float(2724, 1.0f);
  s.Float(2728, 5.0f);
  s.Float(2732, 30.0f);
  s.Float(2736, 2.3094013f);
  s.Float(2740, 10.0f);
  s.Float(2744, 5.0f);
  s.Float(2748, 2.0f);
  s.Float(2752, 8.0f);
  s.Float(2768, 0.1f);
  s.Byte(2772, 'J');
  s.Float(2774, 0.5f);
  s.Float(2779, halfPi);
  s.Float(2783, -halfPi);
  s.Float(2787, halfPi);
  s.Float(2791, -halfPi);
  s.Float(2803, 1.0f);
  s.Word(2807, 1);
  s.Word(2809, 1);
  s.Float(2815, 100.0f);
  s.Float(2819, 1.0f);
  s.Float(2823, halfPi);
  s.Float(2827, -halfPi);
  s.Float(2831, halfPi);
  s.Float(2835, -halfPi);
  s.Word(2843, 1);
  return s.Take();
}

std::vector<uint8_t> Section6() {
  SectionImage s(6);
  s.Float(0, 1.0f);
  s.Float(4, 1.0f);
  s.Float(8, 1.0f);
  return s.Take();
}

std::vector<uint8_t> Section7() {
  TCorrectionSettingsRec rec;
  // Clears padding and any field the initialiser does not set; without this, stray stack bytes
  // could reach the settings file and differ from run to run.
  std::memset(&rec, 0, sizeof rec);
  InitCorrectionSettings(rec);
  const auto* p = reinterpret_cast<const uint8_t*>(&rec);
  // The image is the record exactly as it lies in memory, so its size is sizeof rec and not an
  // entry of kSectionSizes. Any change to the members or packing of TCorrectionSettingsRec
  // therefore changes the stored format.
  return std::vector<uint8_t>(p, p + sizeof rec);
}

std::vector<uint8_t> Section8() {
  SectionImage s(8);
  s.Long(0, 1);
  s.Long(4, 1);
  s.Long(8, 300);
  s.Byte(12, 1);
  s.Byte(14, 'N');
  s.Long(15, 100);
  s.Long(19, 6);
  s.Long(23, 6);
  s.Long(27, 6);
  return s.Take();
}

// The NC output and hand-off set-up.
std::vector<uint8_t> Section14() {
  SectionImage s(14);
  s.Float(20, 10.0f);  // clearance height
  s.Float(24, 10.0f);  // feed of the isel format, m/min
  s.Float(28, 1.0f);   // rotary scale
  s.Byte(36, 1);       // coolant on
  s.Word(39, 10);      // replacement-tool step
  s.Word(41, 4);       // block numbering
  s.Long(43, 999999);
  // The name is appended directly, so ProgramFolder has to be set beforehand and end in a
  // separator. The text is cut from the end: "Default.TAP" has 11 characters, so a folder longer
  // than 244 would cost part of the file name.
  s.String(304, 255, ProgramFolder + "Default.TAP");
  // 560, 816, 1072, 1328 and 1840 name outside programs (Editask, GPilote,
  // REMOTE, WinPC-NC, the laser program): empty until the user picks one.
  // 1584 (the KinetiC-NC data file) and 2110 start in the working folder.
  s.String(1584, 255, WorkFolder);
  s.Word(2096, 16);
  s.Word(2098, 0);     // automatic-export target
  s.Word(2100, 1);     // program number
  s.Byte(2102, 1);
  s.Byte(2103, 2);
  s.Word(2106, 1);
  s.Byte(2108, 1);
  s.Byte(2109, 1);
  s.String(2110, 255, WorkFolder);
  s.String(2366, 3, "TXT");
  s.String(2370, 16, "G90 G40 G17");
  s.String(2387, 16, "%");
  // The stride of 22 bytes holds a length byte and at most 21 characters. Only the real dialects
  // get a name; the slot behind them keeps a zero length byte and so reads as an empty string.
  for (size_t n = 0; n < size_t(kDialectCount); ++n) {
    std::string name = kDialectNames[n];
    // Pads with spaces, so each stored name has the full length and its length byte is the same in
    // all rows. It never cuts a name, because the static assertion on kNames has ruled out longer
    // ones.
    name.resize(size_t(kDialectNameLength), ' ');
    s.String(size_t(kDialectNameTableOffset) + 22 * n, size_t(kDialectNameLength), name);
  }
  // One parameter record per slot, the empty slot 120 included.
  for (int n = 0; n < kDialectSlots; ++n) {
    // The product is formed in int and only then widened; n is never negative, so the conversion
    // is harmless to the value.
    const size_t r = size_t(kDialectParamOffset + kDialectParamSize * n);
    uint8_t toolChange = 1;
    // n is the index into kNames, here and in the conditions below. Inserting or reordering a name
    // means renumbering these cases, or the settings will land on the wrong dialect. Dialects not
    // listed keep the value 1.
    switch (n) {
      case 0: case 2: case 3: case 4: case 8: case 9: case 14: case 17: case 40: case 44:
      case 48: case 49: case 50: case 51: case 52: case 56: case 60: case 78: case 79:
      case 80: case 87: case 98: case 106: case 120:
        toolChange = 3;
        break;
      case 5:
        toolChange = 2;
        break;
      default:
        break;
    }
    // Starting values for the common case; the conditions below replace them for a few dialects.
    // The comma expressions belong wholly to their if. Record 39 thus begins 1, 4, 3, 1, 1, record
    // 109 begins 1, 4, 3, 0, 1, and record 60, which also has an entry in the switch, begins 3, 1,
    // 4, 0, 1.
    uint8_t axis = 1, wrapped = 2, locked = 0;
    if (n == 8) axis = 3;
    if (n == 39 || n == 108) axis = 4, wrapped = 3, locked = 1;
    if (n == 109) axis = 4, wrapped = 3;
    if (n == 60) wrapped = 4;
    s.Bytes(r, {toolChange, axis, wrapped, locked, 1});
    s.Float(r + 5, 1.0f);
    s.Float(r + 9, 1.0f);
    s.Float(r + 13, 1.0f);
    s.Long(r + 17, 0);
    // Ends the fields set in a record: 5 single bytes, 3 floats, a long and these 4 bytes make 25
    // in all, at r to r + 24.
    s.Bytes(r + 21, {0, 0, 1, 2});
  }
  // These bytes are zero already. Writing them still passes through the bounds check, so a debug
  // build confirms that the section reaches at least byte 8095.
  s.Long(8091, 0);
  s.Byte(8095, 0);
  return s.Take();
}

// The tool table: tool i in the colour of layer i, as on the white
// background whatever scheme is active while the defaults are written.
std::vector<uint8_t> Section15() {
  std::vector<uint8_t> out;
  // Only a capacity to avoid regrowth. The size of the image is 200 times sizeof(TToolRec), so the
  // record layout decides the stored format here.
  out.reserve(kSectionSizes[15]);
  for (int i = 0; i < 200; ++i) {
    TToolRec tool;
    // Cleared for each tool before InitToolRec, because the raw bytes are copied out below,
    // padding included.
    std::memset(&tool, 0, sizeof tool);
    InitToolRec(tool, uint16_t(SchemeFreeLayerColour(int16_t(i))));
    const auto* p = reinterpret_cast<const uint8_t*>(&tool);
    out.insert(out.end(), p, p + sizeof tool);
  }
  return out;
}

std::vector<uint8_t> Section16() {
  SectionImage s(16);
  s.Float(12, 10.0f);
  s.Float(16, 10.0f);
  s.Float(24, 1.0f);
  s.Float(28, 1.0f);
  s.Float(32, 3.0f);
  s.Float(36, 10.0f);
  return s.Take();
}

std::vector<uint8_t> Section17() {
  SectionImage s(17);
  // Nine entries of 3 bytes, a byte and a word each, from 18 to 44. The next field follows
  // directly at 45, so a tenth entry would overwrite it.
  for (size_t at = 18; at <= 42; at += 3) {
    s.Byte(at, 51);
    s.Word(at + 1, -1);
  }
  s.Bytes(45, {51, 'Z', 'S', 'E'});
  return s.Take();
}

// From byte 2 on the fields come in blocks 54 bytes apart, at 2, 56, 110 and 164, each with one
// byte followed by floats. Floats left out, such as the one at 123, are zero.
std::vector<uint8_t> Section18() {
  SectionImage s(18);
  s.Byte(0, 1);
  s.Byte(2, 2);
  s.Float(3, 1.0f);
  s.Float(7, 0.75f);
  s.Float(11, -0.25f);
  s.Byte(56, 2);
  s.Float(57, 2.0f);
  s.Float(61, 1.4f);
  s.Float(65, -0.6f);
  s.Byte(110, 4);
  s.Float(111, 1.0f);
  s.Float(115, 0.5f);
  s.Float(119, -0.25f);
  s.Float(127, -0.25f);
  s.Byte(164, 4);
  s.Float(165, 2.1f);
  s.Float(169, 1.0f);
  s.Float(173, -0.5f);
  s.Float(177, 0.1f);
  s.Float(181, -0.5f);
  return s.Take();
}

// Every byte of the section is 1. The round brackets matter: they ask for that many copies of 1,
// while braces would be read as a list of two byte values.
std::vector<uint8_t> Section19() { return std::vector<uint8_t>(kSectionSizes[19], 1); }

std::vector<uint8_t> Section21() {
  SectionImage s(21);
  s.String(0, 3, "TXT");
  s.Word(4, -1);
  s.Byte(6, 'J');
  s.Byte(7, 'L');
  s.Float(8, 300.0f);
  s.Float(12, 300.0f);
  s.Float(16, 10.0f);
  s.Float(20, 10.0f);
  s.Byte(24, 1);
  s.Byte(281, 4);
  s.Byte(282, 1);
  s.Byte(284, 1);
  s.Word(285, 3006);
  s.Word(287, 3008);
  s.Word(289, 3026);
  s.Word(291, 3107);
  s.Word(293, 3106);
  s.Word(295, 3193);
  s.Word(297, 3006);
  // WorkFolder must already end in a separator, as the subfolder is appended directly. The field
  // takes bytes 299 to 554, and the five bytes after it begin at 555.
  s.String(299, 255, WorkFolder + "PROJECT/");
  s.Bytes(555, {1, 1, 1, 1, 1});
  return s.Take();
}

std::vector<uint8_t> Section22() {
  SectionImage s(22);
  s.Byte(0, 2);
  s.Byte(1, 'J');
  s.Word(3, 500);
  s.Float(5, 1.0f);
  s.String(11, 255, "AUSGABE.TXT");
  s.Word(267, 1);
  s.Float(271, 10.0f);
  s.Float(275, 6.0f);
  s.Word(279, 6);
  s.Word(281, 6400);
  s.Float(283, 60000.0f);
  s.Float(287, 5000.0f);
  s.Bytes(291, {'N', 'N', 'J'});
  s.Float(294, 1.0f);
  s.Byte(298, 'N');
  s.Float(299, 0.005f);
  s.Float(303, 480.0f);
  s.Float(307, 300.0f);
  s.Float(311, 60.0f);
  s.Float(315, 360.0f);
  s.Float(319, 0.01f);
  s.Float(323, 0.01f);
  s.Float(327, 0.01f);
  s.Float(331, 0.01f);
  s.Byte(335, 'J');
  s.Byte(344, 'J');
  s.Float(361, 1.0f);
  s.Bytes(365, {'X', 'Y', 'Z', 'A', 1});
  s.Long(370, 9600);
  s.Bytes(374, {'E', 1, 7, 1});
  s.String(379, 15, "111111111111111");
  s.Byte(395, 3);
  s.Byte(396, 'J');
  s.Float(397, 50.0f);
  s.Float(401, 0.1f);
  s.Float(405, 1.0f);
  s.Byte(409, 'N');
  s.Float(422, 2.0f);
  s.Byte(426, 'N');
  s.Word(427, 1);
  s.Word(429, 1);
  s.Word(431, 1);
  s.Word(433, 1);
  s.Float(459, 1.0f);
  // There are 98 records of 24 bytes from 463 on, and only the last float of each is not zero. For
  // k = 97 the record starts at 2791 and its float takes 2811 to 2814, right before the byte at
  // 2815.
  for (size_t k = 0; k < 98; ++k) s.Float(463 + 24 * k + 20, 1.0f);
  s.Byte(2815, 'K');
  s.Byte(2816, 'R');
  s.Float(2833, 1.0f);
  s.Float(2849, 90.0f);
  s.Byte(2853, 1);
  for (size_t k = 0; k < 20; ++k) {
    // Twenty records of 52 bytes: the last one starts at 2854 + 988 = 3842 and ends with byte
    // 3893, directly before the field at 3894. Of each record only bytes 8 to 13 are set.
    const size_t r = 2854 + 52 * k;
    s.Float(r + 8, 1.5f);
    s.Byte(r + 12, 'N');
    s.Byte(r + 13, 'N');
  }
  s.Byte(3894, 'N');
  s.Word(3903, 1);
  s.Word(3905, 1);
  s.Byte(3910, 'N');
  s.Byte(3913, 'J');
  s.Byte(3914, 'N');
  s.Byte(3915, 'J');
  s.Float(3916, 20.0f);
  s.Float(3920, 40.0f);
  s.Bytes(3924, {1, 'N', 'N', 'J'});
  s.Float(3928, 1.0f);
  s.Bytes(3932, {'N', 'J', 'N', 'N'});
  s.Float(3936, 0.5f);
  s.Byte(3940, 'N');
  s.Byte(3941, 'N');
  s.Float(3942, 1000.0f);
  s.Float(4010, 30.0f);
  s.Float(4026, 150.0f);
  s.Float(4042, -90.0f);
  s.Float(4058, 100.0f);
  s.Byte(4074, 'J');
  return s.Take();
}

std::vector<uint8_t> Section23() {
  SectionImage s(23);
  s.Float(0, 50000.0f);
  s.Float(4, 0.001f);
  s.Float(8, 4.0f);
  s.Float(12, 0.05f);
  s.Byte(16, 1);
  s.Float(17, 50.0f);
  s.Float(21, 0.1f);
  s.Bytes(25, {1, 'J', 'J'});
  return s.Take();
}

// The hatch parameters: the box as left, right, top, bottom edges.
std::vector<uint8_t> Section24() {
  SectionImage s(24);
  s.Float(0, WorkArea.Min.X);
  s.Float(4, WorkArea.Max.X);
  // The top edge comes before the bottom one, so the Y values are stored in the reverse order of a
  // box and SectionImage::Box cannot be used. The default area gives 0, 100, 100, 0.
  s.Float(8, WorkArea.Max.Y);
  s.Float(12, WorkArea.Min.Y);
  s.Float(16, 1.0f);
  s.Float(20, 0.5f);
  s.Byte(28, 1);
  s.Byte(32, 'J');
  s.Byte(33, 4);
  return s.Take();
}

// Three relief milling passes of 29 bytes.
std::vector<uint8_t> Section25() {
  SectionImage s(25);
  for (size_t k = 0; k < 3; ++k) {
    const size_t r = 29 * k;
    s.Word(r + 0, -1);
    s.Bytes(r + 2, {2, 'R', 'A'});
    s.Long(r + 5, 50);
    s.Word(r + 9, 1);
    s.Bytes(r + 11, {'J', 'N', 'J'});
    s.Float(r + 18, 5.0f);
    s.Byte(r + 22, 'N');
    s.Float(r + 23, 0.5f);
    // The one difference between the passes: only the second, k = 1, has this byte set. The three
    // records together take 87 bytes.
    s.Byte(r + 27, k == 1 ? 1 : 0);
    s.Byte(r + 28, 1);
  }
  return s.Take();
}

std::vector<uint8_t> Section27() {
  SectionImage s(27);
  s.Float(0, 0.05f);
  s.Float(4, 45.0f);
  s.Float(8, 32.0f);
  s.Word(12, 1);
  s.Float(18, 0.5f);
  s.Float(22, 0.1f);
  s.Float(284, 1.0f);
  s.Float(288, 1.0f);
  s.Byte(292, 'N');
  s.Byte(293, 'N');
  s.Word(294, 1);
  s.Word(296, 1006);
  s.Float(302, 0.3f);
  s.Float(317, 150.0f);
  s.Float(321, 2.0f);
  s.Float(325, 10.0f);
  s.Float(329, 80.0f);
  s.Word(343, 5);
  s.Float(345, 45.0f);
  s.Float(351, 1.0f);
  s.Float(355, 0.01f);
  s.Float(359, 1.0f);
  return s.Take();
}

std::vector<uint8_t> Section28() {
  SectionImage s(28);
  // The text field fills bytes 0 to 255, whatever the length of the name, so the three bytes below
  // start at 256.
  s.String(0, 255, "#Rad003.000");
  s.Bytes(256, {5, 1, 3});
  s.Float(259, 0.2f);
  s.Float(263, 10.0f);
  s.Float(271, 0.05f);
  s.Float(275, 0.0390625f);
  s.Float(279, 1.0f);
  s.Float(283, 1.0f);
  return s.Take();
}

std::vector<uint8_t> Section29() {
  SectionImage s(29);
  s.Byte(0, 'J');
  s.Byte(1, 'J');
  s.Float(2, 100.0f);
  s.Float(6, 100.0f);
  s.Byte(10, 'J');
  s.Float(11, 100.0f);
  s.Float(15, 100.0f);
  return s.Take();
}

std::vector<uint8_t> Section30() {
  SectionImage s(30);
  s.Word(2, 1);
  s.Word(4, 2);
  s.Float(10, 0.5f);
  s.Float(14, 0.1f);
  s.Float(18, 0.5f);
  return s.Take();
}

std::vector<uint8_t> Section31() {
  SectionImage s(31);
  s.Word(0, 4);
  s.Float(2, 360.0f);
  s.Byte(6, 'N');
  return s.Take();
}

std::vector<uint8_t> Section32() {
  SectionImage s(32);
  s.Word(6, 1);
  s.Word(8, 1);
  s.Word(10, 1);
  s.Word(12, 1);
  s.Float(18, 20.0f);
  s.Float(22, 20.0f);
  s.Word(26, 16);
  s.Byte(28, 'N');
  s.Float(29, 50.0f);
  s.Bytes(37, {1, 1, 1});
  s.Word(40, 1);
  s.Byte(46, 'J');
  s.Word(64, 1);
  s.Float(66, 0.05f);
  s.Byte(70, 1);
  return s.Take();
}

// Serial signs: the sign size and the template line follow the work area.
std::vector<uint8_t> Section33() {
  SectionImage s(33);
  // A quarter of the width and a fifth of the height: the default area of 100 by 100 gives 25 by
  // 20. WorkArea must be set before this runs.
  s.Float(0, (WorkArea.Max.X - WorkArea.Min.X) / 4.0f);
  s.Float(4, (WorkArea.Max.Y - WorkArea.Min.Y) / 5.0f);
  s.Float(9, 10.0f);
  s.Float(13, 11.0f);
  s.Float(18, 10.0f);
  s.Float(22, 9.0f);
  s.Word(26, 20);
  s.Word(36, 3);
  // Starts at the left edge and at the largest Y, which is (0, 100) for the default area.
  s.Float(44, WorkArea.Min.X);
  s.Float(48, WorkArea.Max.Y);
  s.String(52, 12, "G1500010.ZZE");
  s.Byte(65, 'K');
  s.Float(66, 4.0f);
  s.Byte(70, 'V');
  s.Float(71, 1.0f);
  s.Float(83, 2.5f);
  s.Byte(87, 154);
  s.Byte(96, 'P');
  s.Float(97, 15.0f);
  s.Byte(204, 179);
  s.Byte(205, 126);
  return s.Take();
}

std::vector<uint8_t> Section35() {
  SectionImage s(35);
  s.Float(0, 0.5f);
  s.Float(4, 5.0f);
  s.Float(8, 90.0f);
  s.Float(12, 3.2f);
  s.Float(16, 0.5f);
  s.Float(24, 100.0f);
  s.Float(32, 20.0f);
  s.Byte(36, 1);
  s.Word(37, 1);
  s.Float(39, 100.0f);
  s.Word(43, 1);
  s.Float(47, 90.0f);
  s.Float(51, 3.0f);
  s.Float(55, 0.2f);
  s.Float(59, 1.0f);
  s.Float(63, 1.0f);
  s.Float(67, 10.0f);
  s.Float(71, 1.5f);
  s.Float(75, 50.0f);
  s.Float(79, 20.0f);
  s.Byte(83, 'J');
  s.Byte(84, 'J');
  return s.Take();
}

std::vector<uint8_t> Section36() {
  SectionImage s(36);
  s.Float(0, 0.15f);
  s.Float(4, 0.1f);
  s.Byte(8, 1);
  s.Byte(9, 'D');
  return s.Take();
}

std::vector<uint8_t> Section38() {
  std::vector<uint8_t> out(kSectionSizes[38], 0);
  // The span has a fixed length of 160 and does not check the vector behind it, so
  // kSectionSizes[38] must be at least 160. Bytes after the font record stay zero.
  InitFontRecord(std::span<uint8_t, 160>(out.data(), 160));
  return out;
}

std::vector<uint8_t> Section42() {
  static constexpr float kValues[] = {10.0f,   0.5f,   1.0f,    2.0f,   5.0f,   10.0f,
                                      20.0f,   50.0f,  100.0f,  200.0f, 500.0f, 1000.0f,
                                      2000.0f, 5000.0f, 10000.0f, 5.0f,  10.0f,  20.0f,
                                      30.0f,   40.0f,  50.0f,   60.0f,  70.0f,  80.0f,
                                      90.0f,   95.0f,  100.0f,  100.0f, 100.0f};
  // Guards the length of the list, as the loop below takes its count from it. 29 floats fill bytes
  // 0 to 115; adding or losing a value would shift or drop those behind it.
  static_assert(std::size(kValues) == 29);
  SectionImage s(42);
  for (size_t i = 0; i < std::size(kValues); ++i) s.Float(4 * i, kValues[i]);
  return s.Take();
}

std::vector<uint8_t> Section43() {
  SectionImage s(43);
  // Three parallel arrays, not eleven records: the words take bytes 0 to 21, the single bytes 22
  // to 32 and the floats 33 to 76. Changing the count moves the start of the second and third
  // arrays.
  for (size_t i = 0; i < 11; ++i) {
    s.Word(2 * i, 1);
    s.Byte(22 + i, 'L');
    s.Float(33 + 4 * i, 45.0f);
  }
  return s.Take();
}

std::vector<uint8_t> Section45() {
  SectionImage s(45);
  s.Float(10, 10.0f);
  s.Float(14, 3.0f);
  s.Float(18, 1.0f);
  s.Float(22, 0.1f);
  s.Float(34, 2.0f);
  s.Float(38, 0.1f);
  s.Float(46, 1.0f);
  s.Float(50, 1.0f);
  s.Float(54, 1.2f);
  s.Float(62, 10.0f);
  s.Float(66, 8.0f);
  s.Float(70, 1.0f);
  s.Byte(331, 1);
  s.Float(332, 1.0f);
  s.Float(340, 2.0f);
  s.Float(344, 90.0f);
  s.Float(352, 0.5f);
  s.Float(360, 1.5f);
  s.Float(364, -90.0f);
  s.Float(372, 1.0f);
  s.Float(380, 2.0f);
  s.Float(388, 90.0f);
  s.Float(396, 90.0f);
  s.Float(400, 1.0f);
  s.Float(416, 90.0f);
  return s.Take();
}

std::vector<uint8_t> Section47() {
  SectionImage s(47);
  s.Bytes(0, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1});
  return s.Take();
}

std::vector<uint8_t> Section48() {
  SectionImage s(48);
  s.Float(0, 2.0f);
  s.Float(4, 1.0f);
  s.Word(8, 1);
  s.Word(10, 2);
  s.Word(12, 1);
  s.Word(14, 1);
  s.Float(16, 0.1f);
  return s.Take();
}

std::vector<uint8_t> Section52() {
  SectionImage s(52);
  s.Byte(516, 4);
  return s.Take();
}

std::vector<uint8_t> Section53() {
  SectionImage s(53);
  s.Byte(260, 4);
  return s.Take();
}

std::vector<uint8_t> Section54() {
  SectionImage s(54);
  s.Float(0, 1.0f);
  s.Byte(9, 4);
  return s.Take();
}

std::vector<uint8_t> Section55() {
  SectionImage s(55);
  s.Word(0, 2);
  s.Word(2, 1);
  s.Float(4, 0.01f);
  return s.Take();
}

std::vector<uint8_t> Section57() {
  SectionImage s(57);
  s.Byte(0, 1);
  s.Float(9, 50.0f);
  s.Float(13, 10.0f);
  s.Float(21, 100.0f);
  s.Byte(25, 1);
  s.Float(26, 90.0f);
  s.Float(30, 30.0f);
  s.Float(34, 105.0f);
  s.Float(38, 75.0f);
  return s.Take();
}

std::vector<uint8_t> Section58() {
  SectionImage s(58);
  s.Float(0, 20.0f);
  s.Bytes(4, {1, 1, 3, 3});
  s.Float(8, 1.0f);
  s.Word(12, 1000);
  s.Word(14, 1);
  s.Word(81, -1);
  s.Word(97, 1);
  s.Bytes(111, {1, 1, 1});
  s.Word(114, 9);
  return s.Take();
}

std::vector<uint8_t> Section59() {
  SectionImage s(59);
  s.Float(0, 50.0f);
  s.Float(4, 30.0f);
  s.Float(8, 5.0f);
  s.Byte(12, 5);
  return s.Take();
}

std::vector<uint8_t> Section60() {
  SectionImage s(60);
  s.Byte(0, 'N');
  s.Float(1, 0.05f);
  s.Bytes(5, {1, 'N', 3});
  s.Float(8, 30.0f);
  s.Float(12, 0.01f);
  s.Word(18, 1);
  return s.Take();
}

std::vector<uint8_t> Section62() {
  SectionImage s(62);
  s.Float(0, 1.0f);
  s.Float(4, 1.0f);
  s.Bytes(12, {2, 1, 4});
  return s.Take();
}

std::vector<uint8_t> Section63() {
  SectionImage s(63);
  s.Float(4, 1.0f);
  s.Float(8, 1.0f);
  s.Bytes(12, {4, 2, 1});
  return s.Take();
}

std::vector<uint8_t> Section65() {
  SectionImage s(65);
  // Ten records of 47 bytes: 6 bytes left at zero, then a length byte and 40 characters, which end
  // exactly at the record's end. "leer" is German for empty, so an unused entry shows a text and
  // is not an empty string.
  for (size_t k = 0; k < 10; ++k) s.String(47 * k + 6, 40, "leer");
  return s.Take();
}

std::vector<uint8_t> Section66() {
  SectionImage s(66);
  for (size_t at = 0; at <= 12; at += 4) s.Float(at, 1.0f);
  s.Byte(24, 4);
  s.Byte(25, 1);
  return s.Take();
}

std::vector<uint8_t> Section68() {
  SectionImage s(68);
  s.Float(0, 100.0f);
  s.Float(4, 100.0f);
  s.Float(8, 10.0f);
  s.Float(12, 11.0f);
  s.Float(16, 10.0f);
  s.Float(20, 9.0f);
  s.String(24, 12, "G1500010.ZZE");
  s.Long(65, 4);
  s.Float(69, 45.0f);
  s.Byte(73, 'Z');
  s.Long(82, 3);
  s.Long(86, 5);
  s.Float(106, 100.0f);
  s.Float(110, 100.0f);
  // Six floats in bytes 114 to 137, the upper bound 134 being the start of the last one.
  for (size_t at = 114; at <= 134; at += 4) s.Float(at, 5.0f);
  s.Word(140, 8);
  s.Long(142, 1);
  s.Word(154, 1);
  s.Word(156, 1);
  s.Word(158, 1);
  s.Word(160, 1);
  return s.Take();
}

// The braces make a list of one element, so this is a single byte of value 1 and not a one-byte
// vector of zero. The size is fixed here and does not come from kSectionSizes.
std::vector<uint8_t> Section69() { return {1}; }

std::vector<uint8_t> Section70() {
  SectionImage s(70);
  s.Word(0, 16);
  s.Float(6, 20.0f);
  s.Word(10, 45);
  s.Float(12, 10.0f);
  s.Word(16, 2);
  // Letters and a plain number share one list; 53 goes to byte 20. Bytes 21 to 61 are not set and
  // stay zero.
  s.Bytes(18, {'N', 'N', 53});
  s.Float(62, 0.1f);
  s.Float(66, 0.5f);
  s.Float(70, 0.05f);
  s.Float(74, 20.0f);
  s.Float(82, 2.0f);
  s.Float(86, 1.0f);
  s.Float(90, 0.5f);
  s.Float(94, 30000.0f);
  s.Word(102, 1);
  s.Word(104, 8);
  return s.Take();
}

std::vector<uint8_t> Section71() {
  SectionImage s(71);
  s.Float(1, 1.0f);
  s.Byte(5, 1);
  return s.Take();
}

std::vector<uint8_t> Section74() {
  SectionImage s(74);
  s.Float(16, 100.0f);
  s.Float(25, 127.0f);
  s.Float(29, 40.0f);
  s.Float(33, -127.0f);
  s.Float(41, 40.0f);
  s.Float(58, 127.0f);
  s.Float(79, 127.0f);
  s.Float(100, 127.0f);
  s.Float(104, -127.0f);
  s.Float(108, -127.0f);
  s.Float(125, 127.0f);
  s.Float(129, 127.0f);
  s.Float(133, -127.0f);
  s.Float(150, -127.0f);
  s.Float(154, 127.0f);
  s.Float(158, 127.0f);
  s.Float(175, 127.0f);
  s.Float(179, -127.0f);
  s.Float(183, 127.0f);
  return s.Take();
}

std::vector<uint8_t> Section75() {
  SectionImage s(75);
  // Empty strings at 0, 256, 768 and 1024.
  s.String(512, 255, WorkFolder + "ZDental/KorvelNC.plt");
  s.Float(1280, 90.4f);
  s.Float(1284, 72.4f);
  s.Float(1288, 20.0f);
  s.Float(1292, 0.8f);
  s.Word(1296, 2);
  s.Float(1298, 1.25f);
  s.Float(1302, 1.25f);
  s.Float(1306, 1.25f);
  s.Word(1310, -1);
  s.Float(1312, 16.0f);
  s.Float(1316, 20.0f);
  // Two rising rows of six floats, at 1328 and at 1352. The last value of each repeats a float set
  // above, 90.4 from 1280 and 72.4 from 1284, so keep the pairs in mind when changing one of them.
  s.Float(1328, 22.6f);
  s.Float(1332, 39.0f);
  s.Float(1336, 53.5f);
  s.Float(1340, 72.5f);
  s.Float(1344, 83.0f);
  s.Float(1348, 90.4f);
  s.Float(1352, 22.6f);
  s.Float(1356, 25.0f);
  s.Float(1360, 28.5f);
  s.Float(1364, 38.5f);
  s.Float(1368, 54.0f);
  s.Float(1372, 72.4f);
  // Six words in bytes 1376 to 1387; the next float starts at 1388.
  for (size_t at = 1376; at <= 1386; at += 2) s.Word(at, 1);
  s.Float(1388, 0.05f);
  s.Float(1392, 0.015f);
  s.Float(1491, 0.5f);
  s.Float(1495, 2.0f);
  s.Word(1500, 2);
  s.Float(1504, 0.1f);
  s.Float(1508, 0.2f);
  s.Float(1512, 0.15f);
  s.Float(1516, 140.0f);
  s.Word(1520, 2);
  s.Float(1524, 20.0f);
  s.Float(1528, 0.5f);
  s.Float(1532, 45.0f);
  s.Word(1540, 3);
  s.Word(1542, 60);
  s.Word(1544, 1);
  s.Float(1546, 30.0f);
  s.Float(1550, 99.0f);
  s.Float(1556, 15.0f);
  s.Float(1560, 40.0f);
  s.Word(1564, 2);
  s.Word(1570, 1);
  s.Word(1572, 2);
  s.Float(1574, 18.0f);
  s.Float(1586, 20.0f);
  s.Word(1590, 6);
  s.Word(1592, 2);
  s.Word(1594, 2);
  s.Float(1596, 18.0f);
  s.Float(1604, 15.0f);
  s.Float(1608, 15.0f);
  s.Float(1612, 0.1f);
  s.Long(1620, 8);
  s.Float(1624, 3.0f);
  s.Float(1632, 0.2f);
  s.Word(1636, 1);
  return s.Take();
}

std::vector<uint8_t> Section76() {
  SectionImage s(76);
  s.Long(0, 16911);
  s.Word(4, 2);
  s.Word(6, 1);
  s.Word(8, 1);
  s.Long(10, 10000);
  s.Float(14, 30.0f);
  return s.Take();
}

std::vector<uint8_t> Section77() {
  SectionImage s(77);
  // The folder is asked for on each build, so the stored text reflects the moment the default is
  // made. It is cut to 255 characters like the other folder fields.
  s.String(0, 255, CurrentFolder());
  s.Byte(321, 50);
  s.Word(322, 2010);
  s.Word(324, 1);
  s.Word(326, 2);
  s.Word(328, 1);
  return s.Take();
}

std::vector<uint8_t> Section78() {
  SectionImage s(78);
  s.Word(2, 1);
  s.Word(4, 1);
  s.Float(6, 1.0f);
  return s.Take();
}

std::vector<uint8_t> Section79() {
  SectionImage s(79);
  s.Byte(2, 'J');
  s.Byte(3, 'N');
  s.Word(4, 16);
  s.Float(6, 25.0f);
  s.Word(10, 2);
  s.Float(16, 45.0f);
  s.Byte(20, 'J');
  s.Word(21, 1);
  s.Float(31, 8.0f);
  s.Byte(35, 1);
  s.Float(36, 2.0f);
  s.Float(40, 1.0f);
  s.Word(44, 1);
  s.Float(48, 1.0f);
  s.Word(52, 1);
  s.Float(54, 1.0f);
  s.Float(58, 1.0f);
  s.Float(62, 1.0f);
  s.Word(66, 6);
  // Seventeen floats in bytes 68 to 135, with the next field directly behind at 136.
  for (size_t at = 68; at <= 132; at += 4) s.Float(at, 1.9f);
  s.Float(136, 3.0f);
  s.Word(140, 1);
  s.Float(142, 10.0f);
  s.Float(146, 10.0f);
  return s.Take();
}

// 51 identical per-layer entries of 44 bytes.
std::vector<uint8_t> Section80() {
  SectionImage s(80);
  for (size_t k = 0; k <= 50; ++k) {
    // The loop bound is inclusive: entry 50 starts at 2200 and the block ends with byte 2243. In
    // each entry bytes 4 to 7, 29 to 32 and 43 are not set and stay zero.
    const size_t r = 44 * k;
    s.Word(r + 0, -1);
    s.Word(r + 2, -1);
    s.Word(r + 8, 1);
    s.Word(r + 10, 1);
    s.Word(r + 12, 1);
    s.Float(r + 14, 20.0f);
    s.Word(r + 18, 1);
    s.Float(r + 20, 20.0f);
    s.Float(r + 24, 20.0f);
    s.Byte(r + 28, 'N');
    s.Float(r + 33, 1.0f);
    s.Float(r + 37, 30.0f);
    s.Byte(r + 41, 'N');
    s.Byte(r + 42, 2);
  }
  return s.Take();
}

// A section whose default is all zero (or an empty string at 0).
std::vector<uint8_t> ZeroSection(int16_t section) {
  return std::vector<uint8_t>(kSectionSizes[size_t(section)], 0);
}

}  // namespace

// Clears the caller's buffer first, so the result does not depend on what it held and unnamed
// bytes are zero. It writes the little-endian layout directly, without SectionImage, so it can
// fill a font record in any 160-byte buffer; Section38 uses it for the start of its section.
void InitFontRecord(std::span<uint8_t, 160> record) {
  std::fill(record.begin(), record.end(), uint8_t(0));
  uint8_t* r = record.data();
  const std::string_view font = "G1500010.ZZE";
  r[8] = uint8_t(font.size());
  // Length in byte 8, text in 9 to 20: the 12 characters end exactly before the field at 21. A
  // longer name would be partly overwritten by the fields written after it.
  std::memcpy(r + 9, font.data(), font.size());
  r[21] = 'K';
  StoreFloatLE(r + 22, 10.0f);
  r[26] = 'V';
  StoreFloatLE(r + 27, 1.0f);
  StoreFloatLE(r + 31, 1.0f);
  StoreFloatLE(r + 39, 2.5f);
  r[43] = 'Z';
  r[52] = 'P';
  StoreFloatLE(r + 53, 15.0f);
}

// Builds a new image on each call and writes nothing to the file. The result depends on the folder
// and work-area globals at that moment. A new section needs a case here, an entry in the size
// table and a place in kOrder below.
std::vector<uint8_t> DefaultSectionImage(int16_t section) {
  switch (section) {
    case 0: return Section0();
    case 1: case 44: return HelpLinesSection(section);
    case 2: return Section2();
    case 3: return Section3();
    case 4: return Section4();
    case 5: return Section5();
    case 6: return Section6();
    case 7: return Section7();
    case 8: return Section8();
    case 9: case 10: case 11: case 12: case 13: case 20: case 26:
      return FolderSection(section, CurrentFolder());
    case 14: return Section14();
    case 15: return Section15();
    case 16: return Section16();
    case 17: return Section17();
    case 18: return Section18();
    case 19: return Section19();
    case 21: return Section21();
    case 22: return Section22();
    case 23: return Section23();
    case 24: return Section24();
    case 25: return Section25();
    case 27: return Section27();
    case 28: return Section28();
    case 29: return Section29();
    case 30: return Section30();
    case 31: return Section31();
    case 32: return Section32();
    case 33: return Section33();
    // Section 34 names the outside text editor; none is preset here.
    case 34: return ZeroSection(section);
    case 35: return Section35();
    case 36: return Section36();
    case 37: case 40: case 41: case 46: case 56: case 64: case 72: return ZeroSection(section);
    case 38: return Section38();
    case 39: case 49: case 50: case 51: case 61: case 67: return ZeroSection(section);
    case 42: return Section42();
    case 43: return Section43();
    case 45: return Section45();
    case 47: return Section47();
    case 48: return Section48();
    case 52: return Section52();
    case 53: return Section53();
    case 54: return Section54();
    case 55: return Section55();
    case 57: return Section57();
    case 58: return Section58();
    case 59: return Section59();
    case 60: return Section60();
    case 62: return Section62();
    case 63: return Section63();
    case 65: return Section65();
    case 66: return Section66();
    case 68: return Section68();
    case 69: return Section69();
    case 70: return Section70();
    case 71: return Section71();
    // The subfolder is joined without adding a separator, since CurrentFolder is expected to end
    // in one.
    case 73: return FolderSection(section, CurrentFolder() + "ZSchild/");
    case 74: return Section74();
    case 75: return Section75();
    case 76: return Section76();
    case 77: return Section77();
    case 78: return Section78();
    case 79: return Section79();
    case 80: return Section80();
    // An unknown number gives an empty vector, which WriteDefaultSection takes as nothing to
    // write.
    default: return {};
  }
}

void WriteDefaultSection(int16_t section) {
  const std::vector<uint8_t> image = DefaultSectionImage(section);
  if (image.empty()) return;
  // The length is passed as 16 bits, so an image must stay below 65536 bytes; a larger one would
  // have its size wrapped by the cast.
  WriteSection(section, image.data(), uint16_t(image.size()));
}

// Writes section 22 alone, for callers that want this one default without running
// WriteDefaultSettings, which would also reset WorkArea and WorkMargins.
void InitMachineSection() { WriteDefaultSection(22); }

void InitFontSection() { WriteDefaultSection(38); }

void InitLayerMachiningSection() { WriteDefaultSection(80); }

// Besides writing the sections this replaces the current WorkArea and WorkMargins in memory.
// ProgramFolder and WorkFolder are read but not set here, so they must be filled in beforehand;
// sections 14, 21 and 75 put them into their paths.
void WriteDefaultSettings() {
  // The work area and its margins first: sections 5, 24 and 33 follow them.
  WorkArea = TBoxRec{{0, 0.0f, 0.0f}, {0, 100.0f, 100.0f}};
  WorkMargins = TBoxRec{};
  static constexpr int16_t kOrder[] = {
      0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 26, 20, 39, 49, 50, 51, 61, 67,
      14, 15, 16, 1,  44, 17, 18, 19, 38, 21, 22, 23, 24, 25, 27, 29, 30, 31, 32, 33, 34,
      35, 36, 37, 40, 41, 42, 43, 45, 46, 28, 47, 48, 52, 53, 54, 55, 56, 57, 58, 59, 60,
      62, 63, 64, 65, 66, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80};
  // Checks only the count. A number entered twice in place of another would still pass, and the
  // section left out would get no default, so each number from 0 to 80 must appear exactly once.
  static_assert(std::size(kOrder) == size_t(kSettingsSectionCount));
  for (int16_t section : kOrder) WriteDefaultSection(section);
}

}  // namespace zarn
