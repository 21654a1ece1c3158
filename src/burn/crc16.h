// The check sum of ITU-T V.41, which both UDF (ECMA-167 3/7.2.6) and CD-TEXT use.
#pragma once

#include "base/bytes.h"

namespace tolvane {

uint16_t Crc16V41(ByteSpan bytes);

} // namespace tolvane
