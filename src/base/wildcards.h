// The wildcard matcher of texts, item lists and file masks: "*" is any run of characters, "?" is one character, and
// all else matches without regard to case.
#pragma once

#include <string_view>

// How many code units the pattern covers from the start of the text; 0 when it does not match there, or when either
// is empty. There is no backtracking: after a "*" the first place where the next literal run fits is final, and "*?"
// acts as "?".
size_t WildMatchLen(std::string_view text, std::string_view pattern);
size_t WildMatchLen(std::wstring_view text, std::wstring_view pattern);
