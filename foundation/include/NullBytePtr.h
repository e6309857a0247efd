#pragma once

// An empty shared byte pointer, the "no bytes" value of shared byte blocks.
// One definition for every library: the drawing and response-system
// libraries both hand it out, and one program links them together.

#include <boost/shared_ptr.hpp>

inline const boost::shared_ptr<unsigned char> NULL_BYTEPtr;
