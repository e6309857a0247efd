#pragma once

// The lesson's response metadata and gradebook changed as a whole, as an
// import merges them. A command holds two: the data as it was, first, which
// undo puts back after every other change of the command is undone, and the
// data as the command left it, last, which redo puts back after every other
// change is redone. Each leaves the other direction alone.

#include "CUndoBit.h"

#include <boost/shared_ptr.hpp>

class CResponseDataSnapshot;

class CResponseDataChangedBit : public CUndoBit {
public:
    enum class Side { Before, After };

    CResponseDataChangedBit(
        CScrivletDocument* document, Side side, const boost::shared_ptr<const CResponseDataSnapshot>& data);
    ~CResponseDataChangedBit() override;

    bool Undo() override;
    bool Redo() override;

private:
    CScrivletDocument* m_document;
    Side m_side;
    boost::shared_ptr<const CResponseDataSnapshot> m_data;
};
