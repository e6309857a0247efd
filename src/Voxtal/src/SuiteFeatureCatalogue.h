#pragma once

// The decisions each edition bit puts into a capability table.

#include "Voxtal/SuiteFeatures.h"

namespace Voxtal::SuiteFeatureCatalogue {

// Inserts the block of one mode bit (1, 2, 4, ... 128) into decisions,
// replacing entries it shares; any other value inserts nothing.
void InsertBlock(int bit, std::map<SuiteFeatures::DECISIONID, SuiteFeatures::Decision>& decisions);

} // namespace Voxtal::SuiteFeatureCatalogue
