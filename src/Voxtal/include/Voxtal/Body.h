#pragma once

// The request or the response of a message: a MIME entity that may carry a
// list of parts instead of one payload, and the cookies of its headers.

#include "Voxtal/Cookie.h"
#include "Voxtal/Part.h"

namespace Voxtal {

class Body : public Part {
public:
    Body();
    ~Body() override;

    // Makes Content from Parts, ready to be written: one "multipart/mixed"
    // payload with a fresh boundary, each part sealed with its Content-Type
    // (the guessed one when it has none) and an empty payload given to a
    // part without one. Without parts, only Content is sealed. False, with
    // Content left null, when the whole would reach 2 GiB or a part's
    // headers cannot be written (a line break in a name or value).
    bool FormatMultipartMessage();

    Part::Collection Parts;
    Cookie::Collection Cookies;
};

} // namespace Voxtal
