// Letters compared as the Portuguese collation compares them: case and accents ignored. The
// collation of the database connections, the grids' filters and sorts and the database
// functions of the filters all fold letters by this one rule.
#pragma once

namespace Dobra {

// The base letter of a character, case-folded, for every character up to the end of Latin
// Extended-B ("Á" and "á" give "a"); beyond it the case fold alone.
char32_t letra(char32_t u);

// A combining accent (U+0300 to U+036F), which folding leaves out.
inline bool marcaCombinante(char32_t u)
{
    return u >= 0x0300 && u <= 0x036F;
}

} // namespace Dobra
