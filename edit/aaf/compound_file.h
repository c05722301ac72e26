// edit/aaf/compound_file.h: the AAF reader's names for the compound-file container, which lives
// in core because the legacy workbook reader checks the same container.
#pragma once
#include "core/compound_file.h"

namespace platewise::edit::aaf {

using platewise::ClassId;
using platewise::CompoundFile;
using platewise::utf16_to_utf8;

} // namespace platewise::edit::aaf
