// The V70 plug-in's variant of a shared widget: the work-coordinate table takes its row height
// from the panel's layout, and its cells are asked for by (columns, rows).
#pragma once

#include "CoordinateStatic.h"
#include "V70Layout.h"

class CV70CoordinateStatic : public CCoordinateStatic {
 public:
  // Rows of RowHeight, pages of ten rows, columns of client width / columns.
  void BuildCells(int columns, int rows) { CCoordinateStatic::BuildCells(RowHeight, rows, columns); }
};
