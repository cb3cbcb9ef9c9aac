// Placeholder until this routine is written: keeps the standard 25 rows.
#include "screen/charset.hpp"
namespace vz {
void CHANGEFONT(TextAdapter&, std::int16_t& SOLLZEILEN) { SOLLZEILEN = 25; }
}  // namespace vz
