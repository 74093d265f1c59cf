#pragma once
#include "toolkit/shared_text.h"

// Makes a text safe inside a JSON string: every code unit outside printable
// ASCII is escaped, so the report is plain ASCII. Absent or empty gives the
// empty (not absent) text.
CWideString JsonEscape(const CWideString& text);
