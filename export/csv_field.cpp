/*
 * Appends one spreadsheet field: formula-like text is first given an apostrophe, then the field is
 * quoted only when it holds a comma, quote or line break.
 */
#include "export/csv_field.h"

namespace platewise::exporting {

void append_csv_field(std::string& out, std::string field, bool number)
{
    if (!number && !field.empty() &&
        (field[0] == '=' || field[0] == '+' || field[0] == '-' || field[0] == '@' ||
         field[0] == '\t' || field[0] == '\r')) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        // A quote inside the field is doubled, so a"b is written as "a""b".
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

} // namespace platewise::exporting
