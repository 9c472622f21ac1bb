// Escaping of attribute values in resource markup, shared by every writer and reader of it.
#pragma once

#include <string>
#include <string_view>

namespace varno {

// Attribute value escaping: % " < > become %25 %22 %3c %3e (the percent sign first), and a
// NUL byte becomes %00. Every attribute value any writer puts into markup goes through it,
// so that what is written reads back as the same bytes.
std::string EscapeAttr(std::string_view value);

// Replaces %3c, then %3e, then %22, then %25 (lower-case digits only), each everywhere.
std::string UnescapeAttr(std::string_view value);

}  // namespace varno
