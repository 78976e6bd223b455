// Included first in every file when building with GCC 12, whose -Wrestrict
// reports false overlaps inside libstdc++'s own string code (GCC bug 105651,
// fixed in GCC 13). The warning stays on for everything outside <string>.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#include <string>
#pragma GCC diagnostic pop
