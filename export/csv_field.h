// export/csv_field.h: one field of a CSV file that a spreadsheet program opens (the change list,
// the pull sheet).
#pragma once
#include <string>

namespace platewise::exporting {

// Appends `field` to `out`, quoted when it holds a comma, a quote or a line break. A text that
// starts like a formula ("=", "+", "-", "@", a tab or a carriage return) gets a leading
// apostrophe, so the spreadsheet shows it as text instead of running it (the usual guard against
// CSV injection); a number (`number`) is written as it is.
void append_csv_field(std::string& out, std::string field, bool number);

} // namespace platewise::exporting
