// The import and export menus: three recent formats and an entry for the
// full list. The chosen row becomes the command code and goes through
// DispatchImportExport; the recent lists live in settings section 21.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "ui/picture_menus.h"

namespace zarn {

inline constexpr int kImportRows = 20;
inline constexpr int kExportRows = 26;

// A menu row: columns 1-19 the label (padded with blanks), 20-23 the code.
using TMenuRowText = std::string;

// The tables (rows 1..n at index 0..n-1); the labels' words come from the
// language texts.
std::array<TMenuRowText, kImportRows> ImportMenuTable();
std::array<TMenuRowText, kExportRows> ExportMenuTable();

// Columns 20-23 as an integer; 0 when they are not a number.
int16_t MenuRowCode(const std::string& row);
// Columns 1-19 with trailing blanks removed.
std::string MenuRowLabel(const std::string& row);

// Runs a picture menu; RunMenu by default (tests choose rows here).
extern std::function<void(TMenuRec&)> ExchangeMenuRunner;

// The import menu (command 9925); returns the chosen code or 0. With
// dispatch set the import starts at once on the current layer.
int16_t ImportMenu(uint8_t dispatch);
int16_t FullImportList(uint8_t dispatch);
// The export menu for an element file; returns when the user leaves it.
void ExportMenu(const std::string& fileName);
void FullExportList(const std::string& fileName);

// Keep a chosen code among the three recent ones (section 21).
void RememberImport(int16_t code);
void RememberExport(int16_t code);

}  // namespace zarn
