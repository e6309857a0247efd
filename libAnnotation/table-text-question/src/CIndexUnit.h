#pragma once

// A node of the walk that tests whether cells hang together. Children are
// owned; the parent link is not, so a finished walk frees every node.

#include "CAtlArray.h"

#include <boost/shared_ptr.hpp>

class CIndexUnit {
public:
    int m_Index = -1;
    CAtlArray<boost::shared_ptr<CIndexUnit>> m_Children;
    CIndexUnit* m_Parent = nullptr;
};
