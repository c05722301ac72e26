// tracking/workbook_names.h: the names of the workbook library that the list rules are written
// in (typed cells, calendar dates, the opened workbook), taken into this namespace so that a
// rule reads "CellValue", not "workbook::CellValue", on every line.
#pragma once
#include "workbook/cell_value.h"
#include "workbook/number_format.h"
#include "workbook/workbook.h"

namespace platewise::tracking {

using workbook::CalendarDate;
using workbook::cell_text;
using workbook::CellGrid;
using workbook::CellRow;
using workbook::CellValue;
using workbook::civil_from_days;
using workbook::DateLayout;
using workbook::DateTime;
using workbook::days_from_civil;
using workbook::dmy_layout;
using workbook::format_date_dmy;
using workbook::format_date_iso;
using workbook::is_missing;
using workbook::is_valid_date;
using workbook::Missing;
using workbook::parse_date_text;
using workbook::parse_dmy_date;
using workbook::ReadLimits;
using workbook::SheetTable;
using workbook::Workbook;

} // namespace platewise::tracking
