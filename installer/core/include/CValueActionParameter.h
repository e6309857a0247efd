#pragma once

// Runs a callback with the option's value. Parameters that share one done
// flag can be used only once between them: a later use is an error.

#include "ICmdLineParam.h"

#include <boost/function.hpp>

class CValueActionParameter : public virtual ICmdLineParam {
public:
    typedef boost::function<bool(CAtlString const&)> Callback;

    explicit CValueActionParameter(bool& done);

    void Initialize(Callback callback);

    // False without a callback, else the callback's result.
    bool Parse(CAtlString name, CAtlString value) override;
    CAtlString GetError() override;

private:
    bool& m_done;
    Callback m_callback;
    CAtlString m_error;
};
