#pragma once

// The results tables' gradebook, submissions and metadata, with what they
// use in front of them.

#include "Voxtal/Namespaces.h"

#include <boost/make_shared.hpp>

#include "CVoxtalUtilsResultsFixture.h"
